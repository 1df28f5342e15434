// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velwordwrap.h"
#include "velwordwrap_p.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace {

// How close to the right edge a character may come on a line that offers no
// break opportunity before that line is cut after it.
constexpr int s_cutMargin = 4;

// At most this many characters fade out at the end of a cut line; the k-th of
// them is drawn with the text colour weighted s_fadeStart - k * s_fadeStep.
constexpr int s_fadeChars = 3;
constexpr double s_fadeStart = 0.7;
constexpr double s_fadeStep = 0.25;

bool isOpeningBracket(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

// Opaque colour weighting c1 by p1 against c2, channel by channel.
QColor mixColors(double p1, const QColor &c1, const QColor &c2)
{
    return QColor(int(c1.red() * p1 + c2.red() * (1.0 - p1)), int(c1.green() * p1 + c2.green() * (1.0 - p1)),
                  int(c1.blue() * p1 + c2.blue() * (1.0 - p1)));
}

// Characters of text from start to end inclusive; end == start - 1 (a repeated
// break position) gives an empty line.
QString lineOf(const QString &text, int start, int end)
{
    return text.mid(start, std::max(0, end - start + 1));
}

// Advances of single characters, measured once per layout: the scan asks for
// the same few characters over and over (and again after each rescan), and
// each QFontMetrics query walks the font engine.
class AdvanceCache
{
public:
    explicit AdvanceCache(const QFontMetrics &fm) : m_fm(fm)
    {
        std::fill(std::begin(m_latin1), std::end(m_latin1), -1);
    }

    int operator()(QChar c)
    {
        if (c.unicode() >= 256) {
            return m_fm.horizontalAdvance(c);
        }
        int &advance = m_latin1[c.unicode()];
        if (advance < 0) {
            advance = m_fm.horizontalAdvance(c);
        }
        return advance;
    }

private:
    const QFontMetrics &m_fm;
    int m_latin1[256];
};

// Whether a line may end after a character by its class (a space,
// punctuation or a symbol), from the toolkit's own functions. Latin-1, most
// characters of most texts, comes from a table filled once by those
// functions: each of them is an out-of-line call per character otherwise.
class CharacterClasses
{
public:
    static const CharacterClasses &instance()
    {
        static const CharacterClasses classes;
        return classes;
    }

    bool isSpacePunctOrSymbol(QChar c) const { return c.unicode() < 256 ? m_latin1[c.unicode()] : classify(c); }

private:
    CharacterClasses()
    {
        for (int u = 0; u < 256; ++u) {
            m_latin1[u] = classify(QChar(u));
        }
    }

    static bool classify(QChar c) { return c.isSpace() || c.isPunct() || c.isSymbol(); }

    bool m_latin1[256];
};

} // namespace

bool VelWordWrapPrivate::isSpacePunctOrSymbol(QChar c)
{
    return CharacterClasses::instance().isSpacePunctOrSymbol(c);
}

QString VelWordWrapPrivate::restFrom(int start) const
{
    QString rest;
    int from = start;
    for (const int feed : m_lineFeeds) {
        // Only between two characters of the rest, once per place.
        if (feed > from && feed < m_text.size()) {
            rest += QStringView(m_text).mid(from, feed - from);
            rest += QLatin1Char(' ');
            from = feed;
        }
    }
    if (from == start) {
        return m_text.mid(start);
    }
    rest += QStringView(m_text).mid(from);
    return rest;
}

VelWordWrap::VelWordWrap(const QRect &r) : d(new VelWordWrapPrivate)
{
    d->m_constrainingRect = r;
}

VelWordWrap::VelWordWrap(const VelWordWrap &other) = default;

VelWordWrap &VelWordWrap::operator=(const VelWordWrap &other) = default;

VelWordWrap::~VelWordWrap() = default;

VelWordWrap VelWordWrap::formatText(const QFontMetrics &fm, const QRect &r, int flags, const QString &str, int len)
{
    Q_UNUSED(flags)

    VelWordWrap result(r);
    VelWordWrapPrivate *const data = result.d.data();
    const int height = fm.height();

    // A length beyond the string would make the scan read past its end: lay
    // out the whole string instead.
    if (len < 0 || len > str.length()) {
        // The API takes lengths as int on both Qt majors.
        len = int(str.length());
    }
    // The text is laid out without its line feeds; each one ends its line
    // where it stood. Most texts have none and are shared as they are.
    const QChar *const source = str.constData();
    // The toolkit's search is vectorised, a plain loop is not.
    const int firstFeed = int(QStringView(source, len).indexOf(QLatin1Char('\n')));
    if (firstFeed < 0) {
        data->m_text = len == str.length() ? str : str.left(len);
    } else {
        data->m_text.reserve(len);
        data->m_text.append(source, firstFeed);
        for (const QChar *c = source + firstFeed; c != source + len; ++c) {
            if (*c == QLatin1Char('\n')) {
                data->m_lineFeeds.append(int(data->m_text.size()));
            } else {
                data->m_text.append(*c);
            }
        }
    }
    const QString &text = data->m_text;
    const QChar *const chars = text.constData();
    const int count = int(text.size());
    const QVector<int> &lineFeeds = data->m_lineFeeds;

    const CharacterClasses &classes = CharacterClasses::instance();
    AdvanceCache advance(fm);
    const int w = r.width();
    int x = 0;
    int y = 0;
    int textwidth = 0;
    int lastBreak = -1; // last break opportunity on the current line
    int lineWidth = 0; // width of the current line up to and including lastBreak
    bool wasBreakable = false;
    bool wasParens = false;
    // The first line feed not reached yet, and the index of the character it
    // precedes (beyond every index when there is none).
    int nextFeed = 0;
    const auto feedPosition = [&lineFeeds](int feed) {
        return feed < lineFeeds.size() ? lineFeeds.at(feed) : std::numeric_limits<int>::max();
    };
    int feedAt = feedPosition(0);
    // The line was cut right after the previous character and holds nothing yet.
    bool cutBefore = false;

    const auto endLine = [&](int breakAt, int width) {
        data->m_breakPositions.append(breakAt);
        data->m_lineWidths.append(width);
        textwidth = std::max(textwidth, width);
        x = 0;
        y += height;
        wasBreakable = true;
        wasParens = false;
    };

    for (int i = 0;;) {
        // A line feed ends its line after the character before it and takes
        // no room. A cut at the right edge may already have ended the line
        // there: the line feed then adds no empty line, it only starts the
        // next one afresh.
        while (feedAt == i) {
            feedAt = feedPosition(++nextFeed);
            if (cutBefore) {
                x = 0;
                cutBefore = false;
            } else {
                endLine(i - 1, x);
            }
            lastBreak = -1;
        }
        if (i == count) {
            break;
        }

        const QChar c = chars[i];
        const int ww = advance(c);
        const bool isParens = isOpeningBracket(c);
        bool isBreakable = !isParens && classes.isSpacePunctOrSymbol(c);
        if (!isBreakable && i < count - 1) {
            // A line may end just before an opening bracket.
            isBreakable = isOpeningBracket(chars[i + 1]);
        }
        if (c == QLatin1Char('/') && (wasBreakable || wasParens)) {
            // Only a slash inside a path, after ordinary characters, is a
            // break opportunity.
            isBreakable = false;
        }

        int breakAt = -1;
        if (x + ww > w && lastBreak != -1) {
            breakAt = lastBreak;
        }
        if (x + ww > w - s_cutMargin && lastBreak == -1) {
            breakAt = i;
        }
        // Do not leave the last character alone on a line, unless a line
        // feed puts it there.
        if (i == count - 2 && feedAt != i + 1 && x + ww + advance(chars[i + 1]) > w) {
            breakAt = lastBreak == -1 ? i - 1 : lastBreak;
        }

        cutBefore = false;
        if (breakAt != -1) {
            const bool atOpportunity = lastBreak != -1;
            endLine(breakAt, atOpportunity ? lineWidth : x + ww);
            if (atOpportunity) {
                // Measure the characters after the break opportunity again,
                // on the new line.
                i = lastBreak + 1;
                lastBreak = -1;
                continue;
            }
            cutBefore = breakAt == i;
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
    data->m_lineWidths.append(x);
    y += height;

    const int availableHeight = r.height();
    if (availableHeight >= 0 && y > availableHeight) {
        textwidth = w;
    }
    int realY = y;
    if (availableHeight >= 0) {
        while (realY > availableHeight) {
            realY -= height;
        }
        realY = std::max(realY, 0);
    }
    data->m_boundingRect.setRect(0, 0, textwidth, realY);

    return result;
}

QRect VelWordWrap::boundingRect() const
{
    return d->m_boundingRect;
}

QString VelWordWrap::truncatedString(bool dots) const
{
    if (d->m_breakPositions.isEmpty()) {
        return d->m_text;
    }
    QString ts = d->m_text.left(d->m_breakPositions.first() + 1);
    if (dots) {
        ts += QLatin1String("...");
    }
    return ts;
}

QString VelWordWrap::wrappedString() const
{
    QString ws;
    int start = 0;
    for (const int end : qAsConst(d->m_breakPositions)) {
        ws += lineOf(d->m_text, start, end);
        ws += QLatin1Char('\n');
        start = end + 1;
    }
    ws += d->m_text.mid(start);
    return ws;
}

void VelWordWrap::drawText(QPainter *painter, int textX, int textY, int flags) const
{
    const QFontMetrics fm = painter->fontMetrics();
    const int height = fm.height();
    const int ascent = fm.ascent();
    const int maxwidth = d->m_boundingRect.width();
    const int availableHeight = d->m_constrainingRect.height();
    const auto breakCount = d->m_breakPositions.count();

    const auto alignedX = [flags, textX, maxwidth](int lwidth) {
        if (flags & Qt::AlignHCenter) {
            return textX + (maxwidth - lwidth) / 2;
        }
        if (flags & Qt::AlignRight) {
            return textX + maxwidth - lwidth;
        }
        return textX;
    };

    int start = 0;
    int y = 0;
    int i = 0;
    for (; i < breakCount; ++i) {
        // The last line that fits is drawn below with all the remaining text.
        if (availableHeight >= 0 && y + 2 * height > availableHeight) {
            break;
        }
        const int end = d->m_breakPositions.at(i);
        painter->drawText(QPointF(alignedX(d->m_lineWidths.at(i)), textY + y + ascent), lineOf(d->m_text, start, end));
        y += height;
        start = end + 1;
    }

    if (availableHeight >= 0 && y + height > availableHeight) {
        return;
    }
    const int baseline = textY + y + ascent;
    const int x = alignedX(d->m_lineWidths.last());
    const QString rest = d->restFrom(start);
    // Only a last line that does not hold the rest of the text is faded out
    // or truncated.
    const bool cutOff = i != breakCount;
    if (cutOff && (flags & FadeOut)) {
        drawFadeoutText(painter, textX, baseline, d->m_constrainingRect.width(), rest);
    } else if (cutOff && (flags & Truncate)) {
        drawTruncateText(painter, textX, baseline, d->m_constrainingRect.width(), rest);
    } else {
        painter->drawText(QPointF(x, baseline), rest);
    }
}

void VelWordWrap::drawFadeoutText(QPainter *p, int x, int y, int maxW, const QString &t)
{
    const QFontMetrics fm = p->fontMetrics();
    const QColor bgColor = p->background().color();
    const QColor textColor = p->pen().color();

    if (fm.boundingRect(t).width() <= maxW || t.length() <= 1) {
        p->drawText(QPointF(x, y), t);
        return;
    }

    // tl: index of the first character whose end reaches maxW. Only the
    // characters before it are drawn, the last (at most three) of them fading.
    int tl = 0;
    int w = 0;
    while (tl < t.length()) {
        w += fm.horizontalAdvance(t.at(tl));
        if (w >= maxW) {
            break;
        }
        ++tl;
    }
    const int n = std::min(tl, s_fadeChars);
    const QString plain = tl > s_fadeChars ? t.left(tl - s_fadeChars) : QString();

    if (!t.isRightToLeft()) {
        if (!plain.isEmpty()) {
            p->drawText(QPointF(x, y), plain);
            x += fm.horizontalAdvance(plain);
        }
        for (int k = 0; k < n; ++k) {
            const QChar c = t.at(tl - n + k);
            p->setPen(mixColors(s_fadeStart - k * s_fadeStep, textColor, bgColor));
            p->drawText(QPointF(x, y), QString(c));
            x += fm.horizontalAdvance(c);
        }
    } else {
        x += maxW;
        if (!plain.isEmpty()) {
            x -= fm.horizontalAdvance(plain);
            p->drawText(QPointF(x, y), plain);
        }
        for (int k = 0; k < n; ++k) {
            const QChar c = t.at(tl - n + k);
            p->setPen(mixColors(s_fadeStart - k * s_fadeStep, textColor, bgColor));
            x -= fm.horizontalAdvance(c);
            p->drawText(QPointF(x, y), QString(c));
        }
    }
}

void VelWordWrap::drawTruncateText(QPainter *p, int x, int y, int maxW, const QString &t)
{
    p->drawText(QPointF(x, y), p->fontMetrics().elidedText(t, Qt::ElideRight, maxW, 0));
}
