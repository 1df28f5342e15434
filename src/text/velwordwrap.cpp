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
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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

// The grapheme clusters of a text: the characters as the reader sees them. A
// line is broken, and a character faded out, only between two clusters, so
// that a surrogate pair, a letter and its combining marks, an emoji sequence
// or a flag stay whole; each cluster is measured as one.
class GraphemeClusters
{
public:
    // The clusters of chars[0..count). With withoutLineFeeds, they are those
    // of the text without its line feeds, indexed as in it: each line feed
    // stands between two clusters, as it does in the text given.
    GraphemeClusters(const QChar *chars, int count, bool withoutLineFeeds = false)
    {
        const QStringView text(chars, count);
        // A line feed could join a carriage return before it.
        if (singleUnits(text) && (withoutLineFeeds || !text.contains(QLatin1Char('\n')))) {
            return;
        }
        // The text is searched as given, line feeds and all: the toolkit's
        // finder answers for a part of a text otherwise than within the whole
        // (U+FFFF and U+0AFF join only after other characters), and callers
        // check a layout against the finder's answer for their text.
        m_boundaries.assign(std::size_t(count) + 1, false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, chars, count);
        int feeds = 0; // line feeds taken out before the unit at
        int at = 0;
        for (auto boundary = finder.position(); boundary != -1; boundary = finder.toNextBoundary()) {
            for (; at < boundary; ++at) {
                if (withoutLineFeeds && chars[at] == QLatin1Char('\n')) {
                    // The line ends there, whatever the finder says.
                    m_boundaries[std::size_t(at - feeds)] = true;
                    ++feeds;
                }
            }
            m_boundaries[std::size_t(at - feeds)] = true;
        }
    }

    // Whether every code unit of text, a text without line feeds, is a
    // cluster of its own, as in any text of Latin-1 characters. Most texts
    // are of that kind and need no search.
    static bool singleUnits(QStringView text)
    {
        // The high bytes of all units ORed together, four units at a time and
        // without an early exit: this runs over every text laid out.
        const QChar *const units = text.data();
        const auto count = text.size();
        quint64 high = 0;
        decltype(text.size()) i = 0;
        for (; i + 4 <= count; i += 4) {
            quint64 four;
            std::memcpy(&four, units + i, sizeof four);
            high |= four;
        }
        for (; i < count; ++i) {
            high |= units[i].unicode();
        }
        return (high & 0xff00ff00ff00ff00u) == 0;
    }

    // The character (code point) that starts the cluster chars[i..end); a
    // lone surrogate stands for itself.
    static char32_t codePoint(const QChar *chars, int i, int end)
    {
        const QChar c = chars[i];
        if (c.isHighSurrogate() && i + 1 < end && chars[i + 1].isLowSurrogate()) {
            return QChar::surrogateToUcs4(c, chars[i + 1]);
        }
        return c.unicode();
    }

    // The index just after the cluster that starts at i, for i within the text.
    int end(int i) const
    {
        if (m_boundaries.empty()) {
            return i + 1;
        }
        do {
            ++i;
        } while (!m_boundaries[std::size_t(i)]);
        return i;
    }

private:
    // One entry per index of the text and one for its end; empty when every
    // code unit is a cluster.
    std::vector<bool> m_boundaries;
};

// The clusters of a text of which GraphemeClusters::singleUnits() holds, as
// the layout's scan asks for them: a plain per-unit scan is what it compiles
// to then.
struct SingleUnits
{
    static char32_t codePoint(const QChar *chars, int i, int) { return chars[i].unicode(); }
    static int end(int i) { return i + 1; }
};

// The advance of the cluster chars[from..to), measured as a whole: the font
// shapes a character of several code units as one.
int clusterAdvance(const QFontMetrics &fm, const QChar *chars, int from, int to)
{
    return to - from == 1 ? fm.horizontalAdvance(chars[from]) : fm.horizontalAdvance(QString(chars + from, to - from));
}

// Advances of clusters, those of single Latin-1 characters measured once per
// layout: the scan asks for the same few characters over and over (and again
// after each rescan), and each QFontMetrics query walks the font engine.
class AdvanceCache
{
public:
    explicit AdvanceCache(const QFontMetrics &fm) : m_fm(fm)
    {
        std::fill(std::begin(m_latin1), std::end(m_latin1), -1);
    }

    int operator()(const QChar *chars, int from, int to)
    {
        const ushort u = chars[from].unicode();
        if (to - from != 1 || u >= 256) {
            return clusterAdvance(m_fm, chars, from, to);
        }
        int &advance = m_latin1[u];
        if (advance < 0) {
            advance = m_fm.horizontalAdvance(chars[from]);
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

    bool isSpacePunctOrSymbol(char32_t u) const { return u < 256 ? m_latin1[u] : classify(u); }

private:
    CharacterClasses()
    {
        for (char32_t u = 0; u < 256; ++u) {
            m_latin1[u] = classify(u);
        }
    }

    static bool classify(char32_t u) { return QChar::isSpace(u) || QChar::isPunct(u) || QChar::isSymbol(u); }

    bool m_latin1[256];
};

// The layout's scan of data->m_text, in steps of the clusters given.
template<typename Clusters>
void layOut(VelWordWrapPrivate *data, const QFontMetrics &fm, const Clusters &clusters)
{
    const int height = fm.height();
    const QString &text = data->m_text;
    const QChar *const chars = text.constData();
    const int count = int(text.size());
    const QVector<int> &lineFeeds = data->m_lineFeeds;

    const CharacterClasses &classes = CharacterClasses::instance();
    AdvanceCache advance(fm);
    const QRect &r = data->m_constrainingRect;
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

        // The scan goes by grapheme clusters, text[i..next): each is measured
        // as a whole, classified by its first character and never split, so a
        // line after it ends at its last code unit.
        const int next = clusters.end(i);
        const int last = next - 1;
        const QChar c = chars[i];
        const int ww = advance(chars, i, next);
        const bool isParens = isOpeningBracket(c);
        bool isBreakable = !isParens && classes.isSpacePunctOrSymbol(clusters.codePoint(chars, i, next));
        if (!isBreakable && next < count) {
            // A line may end just before an opening bracket.
            isBreakable = isOpeningBracket(chars[next]);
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
            breakAt = last;
        }
        // Do not leave the last character (cluster) alone on a line, unless
        // a line feed puts it there.
        if (next < count && clusters.end(next) == count && feedAt != next && x + ww + advance(chars, next, count) > w) {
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
            cutBefore = breakAt == last;
        } else if (isBreakable) {
            lastBreak = last;
            lineWidth = x + ww;
        }

        x += ww;
        wasBreakable = isBreakable;
        wasParens = isParens;
        i = next;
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
}

} // namespace

bool VelWordWrapPrivate::isSpacePunctOrSymbol(char32_t codePoint)
{
    return CharacterClasses::instance().isSpacePunctOrSymbol(codePoint);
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

// The layout of an empty text in an empty box: one empty line, which the box
// of height 0 leaves unpainted.
VelWordWrap::VelWordWrap() : VelWordWrap(QRect())
{
    d->m_lineWidths.append(0);
}

VelWordWrap::VelWordWrap(const VelWordWrap &other) = default;

VelWordWrap &VelWordWrap::operator=(const VelWordWrap &other) = default;

VelWordWrap::~VelWordWrap() = default;

VelWordWrap::VelWordWrap(VelWordWrap &&other) noexcept
{
    // Every moved-from layout shares one empty layout: the move allocates
    // nothing, and since no layout changes once made, sharing it is safe.
    static const VelWordWrap empty;
    d = empty.d;
    d.swap(other.d);
}

VelWordWrap &VelWordWrap::operator=(VelWordWrap &&other) noexcept
{
    // Through a temporary, so that other is left empty, and a layout moved
    // onto itself gets its own back.
    VelWordWrap taken(std::move(other));
    swap(taken);
    return *this;
}

VelWordWrap VelWordWrap::formatText(const QFontMetrics &fm, const QRect &r, int flags, const QString &str, int len)
{
    Q_UNUSED(flags)
    return formatText(fm, r, str, len);
}

VelWordWrap VelWordWrap::formatText(const QFontMetrics &fm, const QRect &r, const QString &str, int len)
{
    VelWordWrap result(r);
    VelWordWrapPrivate *const data = result.d.data();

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
    // A text of single-unit characters needs no boundary search, and its scan
    // no lookups of cluster ends.
    if (GraphemeClusters::singleUnits(data->m_text)) {
        layOut(data, fm, SingleUnits());
    } else {
        layOut(data, fm, GraphemeClusters(source, len, true));
    }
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

void VelWordWrap::drawText(QPainter *painter, int textX, int textY, Qt::Alignment alignment, PaintFlags flags) const
{
    const QFontMetrics fm = painter->fontMetrics();
    const int height = fm.height();
    const int ascent = fm.ascent();
    const int maxwidth = d->m_boundingRect.width();
    const int availableHeight = d->m_constrainingRect.height();
    const auto breakCount = d->m_breakPositions.count();

    const auto alignedX = [alignment, textX, maxwidth](int lwidth) {
        if (alignment & Qt::AlignHCenter) {
            return textX + (maxwidth - lwidth) / 2;
        }
        if (alignment & Qt::AlignRight) {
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
    const GraphemeClusters clusters(t.constData(), int(t.size()));
    const int length = int(t.length());

    // A text of one character, a cluster of any number of code units, is
    // drawn whole however narrow maxW is.
    if (fm.boundingRect(t).width() <= maxW || length == 0 || clusters.end(0) == length) {
        p->drawText(QPointF(x, y), t);
        return;
    }

    // tl: index of the first cluster whose end reaches maxW. Only the
    // clusters before it are drawn, the last (at most three) of them fading;
    // lastStarts holds where the latest of them start, round robin.
    int tl = 0;
    int w = 0;
    int before = 0; // clusters before tl
    int lastStarts[s_fadeChars] = {};
    while (tl < length) {
        const int next = clusters.end(tl);
        w += clusterAdvance(fm, t.constData(), tl, next);
        if (w >= maxW) {
            break;
        }
        lastStarts[before % s_fadeChars] = tl;
        ++before;
        tl = next;
    }
    const int n = std::min(before, s_fadeChars);
    // The k-th fading cluster is t[fade[k]..fade[k + 1]).
    int fade[s_fadeChars + 1];
    for (int k = 0; k < n; ++k) {
        fade[k] = lastStarts[(before - n + k) % s_fadeChars];
    }
    fade[n] = tl;
    const QString plain = t.left(fade[0]);
    const auto fadeText = [&](int k) {
        return t.mid(fade[k], fade[k + 1] - fade[k]);
    };
    const auto fadeAdvance = [&](int k) {
        return clusterAdvance(fm, t.constData(), fade[k], fade[k + 1]);
    };

    if (!t.isRightToLeft()) {
        if (!plain.isEmpty()) {
            p->drawText(QPointF(x, y), plain);
            x += fm.horizontalAdvance(plain);
        }
        for (int k = 0; k < n; ++k) {
            p->setPen(mixColors(s_fadeStart - k * s_fadeStep, textColor, bgColor));
            p->drawText(QPointF(x, y), fadeText(k));
            x += fadeAdvance(k);
        }
    } else {
        x += maxW;
        if (!plain.isEmpty()) {
            x -= fm.horizontalAdvance(plain);
            p->drawText(QPointF(x, y), plain);
        }
        for (int k = 0; k < n; ++k) {
            p->setPen(mixColors(s_fadeStart - k * s_fadeStep, textColor, bgColor));
            x -= fadeAdvance(k);
            p->drawText(QPointF(x, y), fadeText(k));
        }
    }
}

void VelWordWrap::drawTruncateText(QPainter *p, int x, int y, int maxW, const QString &t)
{
    p->drawText(QPointF(x, y), p->fontMetrics().elidedText(t, Qt::ElideRight, maxW, 0));
}
