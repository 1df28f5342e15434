// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velfontutils.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cmath>

namespace {

// Pixel sizes from here on are not measured: the toolkit loads no font
// engine for them and measures with a 32-pixel box engine instead, so "abc"
// at 10^9 points would seem to fit a 100 x 100 box.
constexpr qreal s_firstUnmeasurablePixelSize = 0xffff;

// Sets the painter's font to size and tells whether string, laid out as
// adaptFontSize() lays it out, fits width x height. The painter keeps the
// size tested.
bool checkFits(QPainter &painter, const QString &string, qreal width, qreal height, qreal size,
               VelFontUtils::AdaptFontSizeOptions flags)
{
    QFont font = painter.font();
    font.setPointSizeF(size);
    painter.setFont(font);

    // painter.device() is set while the painter is active, as any painter
    // that measures text is.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    if (!(size * dpi / 72 < s_firstUnmeasurablePixelSize)) {
        return false;
    }

    int qtFlags = Qt::AlignCenter;
    if (!(flags & VelFontUtils::DoNotAllowWordWrap)) {
        qtFlags |= Qt::TextWordWrap;
    }
    const QRectF boundingRect = painter.boundingRect(QRectF(0, 0, width, height), qtFlags, string);
    // An empty rectangle means nothing was laid out: that does not fit. A
    // negative one can only be a measurement that overflowed.
    if (!(boundingRect.width() > 0.0) || !(boundingRect.height() > 0.0)) {
        return false;
    }
    return boundingRect.width() <= width && boundingRect.height() <= height;
}

// Whether a search over [minFontSize, maxFontSize] in width x height can
// run at all: finite bounds with 0 < minimum <= maximum (a NaN fails every
// comparison and the bisection would never end), and a finite area.
bool searchable(qreal width, qreal height, qreal maxFontSize, qreal minFontSize)
{
    return std::isfinite(width) && std::isfinite(height) && std::isfinite(maxFontSize) && std::isfinite(minFontSize) &&
        minFontSize > 0 && maxFontSize >= minFontSize;
}

} // namespace

qreal VelFontUtils::adaptFontSize(QPainter &painter, const QString &string, qreal width, qreal height,
                                  qreal maxFontSize, qreal minFontSize, AdaptFontSizeOptions flags)
{
    if (!searchable(width, height, maxFontSize, minFontSize)) {
        return -1;
    }
    if (checkFits(painter, string, width, height, maxFontSize, flags)) {
        return maxFontSize;
    }

    qreal fontSizeDoesNotFit = maxFontSize;
    if (!checkFits(painter, string, width, height, minFontSize, flags)) {
        // Only a size below the minimum can fit: search down to 1 point.
        fontSizeDoesNotFit = minFontSize;
        minFontSize = 1;
        if (!checkFits(painter, string, width, height, minFontSize, flags)) {
            return -1;
        }
    }

    // Bisection to whole-point precision: stop once the next size to try has
    // the same integer part as the largest size known to fit.
    qreal fontSizeFits = minFontSize;
    qreal nextFontSizeToTry = (fontSizeDoesNotFit + fontSizeFits) / 2;
    while (std::floor(fontSizeFits) != std::floor(nextFontSizeToTry)) {
        // Once the bounds are adjacent floating-point values, the midpoint is
        // one of them and trying it again changes nothing.
        if (nextFontSizeToTry <= fontSizeFits || nextFontSizeToTry >= fontSizeDoesNotFit) {
            break;
        }
        if (checkFits(painter, string, width, height, nextFontSizeToTry, flags)) {
            fontSizeFits = nextFontSizeToTry;
            nextFontSizeToTry = (fontSizeDoesNotFit + fontSizeFits) / 2;
        } else {
            fontSizeDoesNotFit = nextFontSizeToTry;
            nextFontSizeToTry = (nextFontSizeToTry + fontSizeFits) / 2;
        }
    }

    QFont font = painter.font();
    font.setPointSizeF(fontSizeFits);
    painter.setFont(font);
    return fontSizeFits;
}

qreal VelFontUtils::adaptFontSize(QPainter &painter, const QString &text, const QSizeF &availableSize,
                                  qreal maxFontSize, qreal minFontSize, AdaptFontSizeOptions flags)
{
    return adaptFontSize(painter, text, availableSize.width(), availableSize.height(), maxFontSize, minFontSize, flags);
}
