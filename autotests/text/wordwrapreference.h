// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WORDWRAPREFERENCE_H
#define WORDWRAPREFERENCE_H

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QVector>

#include <algorithm>

// The word-wrap layout written plainly, one QChar class query and one advance
// query per character, as the library laid text out before it cached
// advances and character classes. Texts without line feeds must lay out
// exactly the same with the library; the line-feed handling of this copy is
// the old one, which dropped line feeds, and is not compared.
namespace WordWrapReference {

struct Layout
{
    // Index into text of the last character of a line. The final line has no entry, so lineWidths
    // is one longer.
    QVector<int> breakPositions;
    QVector<int> lineWidths;
    QRect boundingRect;
    QString text;
};

inline bool isOpeningBracket(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

inline Layout formatText(const QFontMetrics &fm, const QRect &r, const QString &str, int len = -1)
{
    Layout result;
    const int height = fm.height();
    if (len == -1 || len > str.length()) {
        result.text = str;
        len = str.length();
    } else {
        result.text = str.left(len);
    }
    QString input = str;

    const int w = r.width();
    int x = 0;
    int y = 0;
    int textwidth = 0;
    int lastBreak = -1;
    int lineWidth = 0;
    bool wasBreakable = false;
    bool wasParens = false;

    for (int i = 0; i < len;) {
        const QChar c = input.at(i);
        const int ww = fm.horizontalAdvance(c);
        const bool isParens = isOpeningBracket(c);
        bool isBreakable = !isParens && (c.isSpace() || c.isPunct() || c.isSymbol());
        // A line may end just before an opening bracket: in "f(x)" the break can fall after "f".
        if (!isBreakable && i < len - 1) {
            isBreakable = isOpeningBracket(input.at(i + 1));
        }
        // Keeps a run such as "//" together: the first slash may end a line, the second may not.
        if (c == QLatin1Char('/') && (wasBreakable || wasParens)) {
            isBreakable = false;
        }

        int breakAt = -1;
        if (x + ww > w && lastBreak != -1) {
            breakAt = lastBreak;
        }
        // With no break opportunity the limit is 4 pixels tighter: for w 100 and x 90, a 7 pixel
        // character reaches 97 and forces a break, which it would not do if lastBreak were set.
        if (x + ww > w - 4 && lastBreak == -1) {
            breakAt = i;
        }
        if (i == len - 2 && x + ww + fm.horizontalAdvance(input.at(i + 1)) > w) {
            breakAt = lastBreak == -1 ? i - 1 : lastBreak;
        }

        if (c == QLatin1Char('\n')) {
            if (breakAt == -1 && lastBreak != -1) {
                breakAt = i - 1;
                lastBreak = -1;
            }
            result.text.remove(i, 1);
            input.remove(i, 1);
            --len;
        }

        if (breakAt != -1) {
            const int thisLineWidth = lastBreak == -1 ? x + ww : lineWidth;
            result.breakPositions.append(breakAt);
            result.lineWidths.append(thisLineWidth);
            textwidth = std::max(textwidth, thisLineWidth);
            x = 0;
            y += height;
            wasBreakable = true;
            wasParens = false;
            if (lastBreak != -1) {
                // Characters after the break were measured on the old line, so they are visited
                // again: overflow at 9 with lastBreak 5 resumes at 6.
                i = lastBreak + 1;
                lastBreak = -1;
                continue;
            }
        } else if (isBreakable) {
            lastBreak = i;
            lineWidth = x + ww;
        }

        x += ww;
        wasBreakable = isBreakable;
        wasParens = isParens;
        ++i;
    }

    textwidth = std::max(textwidth, x);
    result.lineWidths.append(x);
    y += height;

    if (r.height() >= 0 && y > r.height()) {
        textwidth = w;
    }
    int realY = y;
    // A negative height means no limit. Otherwise whole lines are dropped until the rest fits:
    // four lines of 16 in a height of 40 give 64, 48, then 32.
    if (r.height() >= 0) {
        while (realY > r.height()) {
            realY -= height;
        }
        realY = std::max(realY, 0);
    }
    result.boundingRect = QRect(0, 0, textwidth, realY);
    return result;
}

} // namespace WordWrapReference

#endif
