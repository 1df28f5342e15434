// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "fixturefont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

QFont FixtureFont::font()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(SOLVANE_FIXTURE_FONT));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont f(family);
    f.setPixelSize(height);
    // Without these, glyphs land a fraction of a pixel off and characters the
    // font lacks come from a system font with other metrics.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool FixtureFont::isExact()
{
    const QFont f = font();
    const QFontMetrics fm(f);
    return f.family() == QLatin1String("Solvane Fixture") && fm.height() == height && fm.ascent() == ascent &&
        fm.descent() == height - ascent && fm.leading() == 0 && fm.horizontalAdvance(QLatin1Char('a')) == advance &&
        fm.horizontalAdvance(QLatin1Char('\n')) == advance && fm.horizontalAdvance(QLatin1Char(' ')) == advance;
}
