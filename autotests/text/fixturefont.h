// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef FIXTUREFONT_H
#define FIXTUREFONT_H

#include <QFont>

// The generated test font at pixel size 10: every character advances 7 px,
// height 10, ascent 8, descent 2; printable characters are solid 7 x 10
// boxes, blanks have no ink. Returns a font of another family when the font
// file cannot be loaded; FixtureFont::isExact() checks the metrics.
namespace FixtureFont {

QFont font();

// True when font() has exactly the metrics described above.
bool isExact();

constexpr int advance = 7;
constexpr int height = 10;
constexpr int ascent = 8;

} // namespace FixtureFont

#endif
