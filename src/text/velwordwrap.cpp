#include "velwordwrap.h"
#include "velwordwrap_p.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPointF>

#include <algorithm>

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
QColor mixColors(double p1, QColor c1, QColor c2)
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

} // namespace

VelWordWrap::VelWordWrap(const QRect &r) : d(new VelWordWrapPrivate)
{
    d->m_constrainingRect = r;
}

VelWordWrap::VelWordWrap(const VelWordWrap &other) = default;

VelWordWrap &VelWordWrap::operator=(const VelWordWrap &other) = default;

VelWordWrap::~VelWordWrap() = default;

VelWordWrap VelWordWrap::formatText(QFontMetrics &fm, const QRect &r, int flags, const QString &str, int len)
{
    Q_UNUSED(flags)

    VelWordWrap result(r);
    VelWordWrapPrivate *const data = result.d.data();
    const int height = fm.height();

    // A length beyond the string would make the scan read past its end: lay
    // out the whole string instead.
    if (len == -1 || len > str.length()) {
        data->m_text = str;
        len = str.length();
    } else {
        data->m_text = str.left(len);
    }
    // Line feeds are removed from both the result and this copy as they are
    // met, so indices into both stay in step.
    QString input = str;

    AdvanceCache advance(fm);
    const int w = r.width();
    int x = 0;
    int y = 0;
    int textwidth = 0;
    int lastBreak = -1; // last break opportunity on the current line
    int lineWidth = 0; // width of the current line up to and including lastBreak
    bool wasBreakable = false;
    bool wasParens = false;

    for (int i = 0; i < len;) {
        const QChar c = input.at(i);
        const int ww = advance(c);
        const bool isParens = isOpeningBracket(c);
        bool isBreakable = !isParens && (c.isSpace() || c.isPunct() || c.isSymbol());
        if (!isBreakable && i < len - 1) {
            // A line may end just before an opening bracket.
            isBreakable = isOpeningBracket(input.at(i + 1));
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
        if (i == len - 2 && x + ww + advance(input.at(i + 1)) > w) {
            // Do not leave the last character alone on a line.
            breakAt = lastBreak == -1 ? i - 1 : lastBreak;
        }

        if (c == QLatin1Char('\n')) {
            if (breakAt == -1 && lastBreak != -1) {
                breakAt = i - 1;
                lastBreak = -1;
            }
            data->m_text.remove(i, 1);
            input.remove(i, 1);
            --len;
        }

        if (breakAt != -1) {
            const int thisLineWidth = lastBreak == -1 ? x + ww : lineWidth;
            data->m_breakPositions.append(breakAt);
            data->m_lineWidths.append(thisLineWidth);
            textwidth = std::max(textwidth, thisLineWidth);
            x = 0;
            y += height;
            wasBreakable = true;
            wasParens = false;
            if (lastBreak != -1) {
                // Measure the characters after the break opportunity again,
                // on the new line.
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
    const int breakCount = d->m_breakPositions.count();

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
    const QString rest = d->m_text.mid(start);
    if (i == breakCount) {
        painter->drawText(QPointF(x, baseline), rest);
    } else if (flags & FadeOut) {
        drawFadeoutText(painter, textX, baseline, d->m_constrainingRect.width(), rest);
    } else if (flags & Truncate) {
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
