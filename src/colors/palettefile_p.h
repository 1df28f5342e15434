// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef PALETTEFILE_P_H
#define PALETTEFILE_P_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// How the text of a palette file maps to the text of a collection and back.
// Kept apart from the file handling, so the same rules serve checks that run
// on bytes alone.
namespace PaletteFile {

// Files larger than this load as an empty collection. Real palettes hold a
// few hundred colours in a few kilobytes; a mebibyte is tens of thousands of
// colours, and still cheap to hold in memory while reading.
constexpr qint64 maximumFileSize = qint64(1024) * 1024;

// The text of one line of a file (without its line feed). NUL bytes are
// dropped; the rest is read as UTF-8 when it is valid UTF-8, and as Latin-1
// otherwise, so that no byte turns into a replacement character.
QString decodeLine(QByteArray line);

// The bytes written for text that decodeLine() is to read back: UTF-8,
// without NUL characters.
QByteArray encodeText(QString text);

} // namespace PaletteFile

#endif
