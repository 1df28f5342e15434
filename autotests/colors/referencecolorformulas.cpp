// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "referencecolorformulas.h"

#include <QRgba64>

#include <climits>
#include <cmath>

namespace Reference {

// Computes hue, chroma, luma, contrast and colour blends from QColor values in double precision.
// The four channel readers feed gamma(), whose linear values become an HCY; lighten(), darken()
// and shade() change its fields and return through qColor(), which ends in fromRgbF(). mix()
// blends the stored channels without gamma(), and tint() searches over tintHelper(), which uses
// both ways. The functions keep no state between calls.
qreal redF(const QColor &color)
{
    return color.spec() == QColor::ExtendedRgb ? qreal(color.redF()) : color.rgba64().red() / qreal(USHRT_MAX);
}

qreal greenF(const QColor &color)
{
    return color.spec() == QColor::ExtendedRgb ? qreal(color.greenF()) : color.rgba64().green() / qreal(USHRT_MAX);
}

qreal blueF(const QColor &color)
{
    return color.spec() == QColor::ExtendedRgb ? qreal(color.blueF()) : color.rgba64().blue() / qreal(USHRT_MAX);
}

qreal alphaF(const QColor &color)
{
    return color.spec() == QColor::ExtendedRgb ? qreal(color.alphaF()) : color.rgba64().alpha() / qreal(USHRT_MAX);
}

// The cast cuts towards zero, so this rounds properly only for non-negative input: 0.5 * 65535 =
// 32767.5 becomes 32768.
static int roundHalfUp(double d)
{
    return int(d + 0.5);
}

QColor fromRgbF(qreal r, qreal g, qreal b, qreal a)
{
    // One channel out of range, or NaN, which fails every comparison, sends the whole colour to
    // the toolkit.
    if (r >= 0.0 && r <= 1.0 && g >= 0.0 && g <= 1.0 && b >= 0.0 && b <= 1.0 && a >= 0.0 && a <= 1.0) {
        return QColor::fromRgba64(ushort(roundHalfUp(r * USHRT_MAX)), ushort(roundHalfUp(g * USHRT_MAX)),
                                  ushort(roundHalfUp(b * USHRT_MAX)), ushort(roundHalfUp(a * USHRT_MAX)));
    }
    return QColor::fromRgbF(r, g, b, a);
}

// NaN fails a < 1.0 and so comes out as 1.0.
qreal normalize(qreal a)
{
    return (a < 1.0 ? (a > 0.0 ? a : 0.0) : 1.0);
}

// The weights add up to 1, so white has luma 1.
static const qreal yc[3] = {0.2126, 0.7152, 0.0722};

// fmod keeps the sign of a, hence the added d: -0.25 gives 0.75 and 1.25 gives 0.25. NaN gives 0.
static qreal wrap(qreal a, qreal d = 1.0)
{
    const qreal r = std::fmod(a, d);
    return (r < 0.0 ? d + r : (r > 0.0 ? r : 0.0));
}

static qreal maxOf(qreal x, qreal z)
{
    return x < z ? z : x;
}

static qreal minOf(qreal x, qreal z)
{
    return x < z ? x : z;
}

// Clamping first keeps pow() from a negative base, which would give NaN; extended-range channels
// are cut to [0, 1].
static qreal gamma(qreal n)
{
    return std::pow(normalize(n), 2.2);
}

static qreal igamma(qreal n)
{
    return std::pow(normalize(n), 1.0 / 2.2);
}

static qreal lumag(qreal r, qreal g, qreal b)
{
    return r * yc[0] + g * yc[1] + b * yc[2];
}

HCY::HCY(const QColor &color)
{
    const qreal r = gamma(redF(color));
    const qreal g = gamma(greenF(color));
    const qreal b = gamma(blueF(color));
    a = alphaF(color);

    y = lumag(r, g, b);

    const qreal p = maxOf(maxOf(r, g), b);
    const qreal n = minOf(minOf(r, g), b);
    // Six times the spread makes each sector a sixth of a turn. With red highest, h can be
    // negative: linear (1, 0, 0.5) gives -0.5 / 6, about -0.083, which hue() and getHcy() bring
    // back into range.
    const qreal d = 6.0 * (p - n);
    if (n == p) {
        h = 0.0;
    } else if (r == p) {
        h = ((g - b) / d);
    } else if (g == p) {
        h = ((b - r) / d) + (1.0 / 3.0);
    } else {
        h = ((r - g) / d) + (2.0 / 3.0);
    }

    // Greys must skip the division: black has y = 0 and white 1 - y = 0.
    if (r == g && g == b) {
        c = 0.0;
    } else {
        c = maxOf((y - n) / y, (p - y) / (1.0 - y));
    }
}

QColor HCY::qColor() const
{
    const qreal _h = wrap(h);
    const qreal _c = normalize(c);
    const qreal _y = normalize(y);

    // In each of the six sectors, th is the middle channel of the fully saturated hue, whose
    // highest channel is 1 and lowest 0, and tm is that hue's luma. For _h = 1/12, _hs and th are
    // 0.5 and tm is 0.2126 + 0.3576 = 0.5702.
    const qreal _hs = _h * 6.0;
    qreal th;
    qreal tm;
    if (_hs < 1.0) {
        th = _hs;
        tm = yc[0] + yc[1] * th;
    } else if (_hs < 2.0) {
        th = 2.0 - _hs;
        tm = yc[1] + yc[0] * th;
    } else if (_hs < 3.0) {
        th = _hs - 2.0;
        tm = yc[1] + yc[2] * th;
    } else if (_hs < 4.0) {
        th = 4.0 - _hs;
        tm = yc[2] + yc[1] * th;
    } else if (_hs < 5.0) {
        th = _hs - 4.0;
        tm = yc[2] + yc[0] * th;
    } else {
        th = 6.0 - _hs;
        tm = yc[0] + yc[2] * th;
    }

    qreal tp;
    qreal to;
    qreal tn;
    // Both branches keep the luma at _y while _c spreads the channels. At _c = 1 a dark colour has
    // its lowest channel at 0, a light one its highest at 1. The split also keeps the divisors
    // above zero: tm is at least 0.0722, and below _y in the second branch.
    if (tm >= _y) {
        tp = _y + _y * _c * (1.0 - tm) / tm;
        to = _y + _y * _c * (th - tm) / tm;
        tn = _y - (_y * _c);
    } else {
        tp = _y + (1.0 - _y) * _c;
        to = _y + (1.0 - _y) * _c * (th - tm) / (1.0 - tm);
        tn = _y - (1.0 - _y) * _c * tm / (1.0 - tm);
    }

    // The sectors must match those above, since they decide which of red, green and blue is
    // highest, middle and lowest.
    if (_hs < 1.0) {
        return fromRgbF(igamma(tp), igamma(to), igamma(tn), a);
    } else if (_hs < 2.0) {
        return fromRgbF(igamma(to), igamma(tp), igamma(tn), a);
    } else if (_hs < 3.0) {
        return fromRgbF(igamma(tn), igamma(tp), igamma(to), a);
    } else if (_hs < 4.0) {
        return fromRgbF(igamma(tn), igamma(to), igamma(tp), a);
    } else if (_hs < 5.0) {
        return fromRgbF(igamma(to), igamma(tn), igamma(tp), a);
    } else {
        return fromRgbF(igamma(tp), igamma(tn), igamma(to), a);
    }
}

qreal HCY::hue(const QColor &color)
{
    return wrap(HCY(color).h);
}

qreal HCY::chroma(const QColor &color)
{
    return HCY(color).c;
}

qreal HCY::luma(const QColor &color)
{
    return lumag(gamma(redF(color)), gamma(greenF(color)), gamma(blueF(color)));
}

static qreal mixQreal(qreal a, qreal b, qreal bias)
{
    return a + (b - a) * bias;
}

// The order of the arguments doesn't matter; white against black gives 1.05 / 0.05 = 21.
static qreal contrastRatioForLuma(qreal y1, qreal y2)
{
    if (y1 > y2) {
        return (y1 + 0.05) / (y2 + 0.05);
    }
    return (y2 + 0.05) / (y1 + 0.05);
}

static QColor tintHelper(const QColor &base, qreal baseLuma, const QColor &color, qreal amount)
{
    // The power moves hue and chroma ahead of luma: amount 0.1 mixes in about half of color, yet
    // luma goes only a tenth of the way.
    HCY result(mix(base, color, std::pow(amount, 0.3)));
    result.y = mixQreal(baseLuma, result.y, amount);
    return result.qColor();
}

qreal hue(const QColor &color)
{
    return HCY::hue(color);
}

qreal chroma(const QColor &color)
{
    return HCY::chroma(color);
}

qreal luma(const QColor &color)
{
    return HCY::luma(color);
}

void getHcy(const QColor &color, qreal *h, qreal *c, qreal *y, qreal *a)
{
    // Nothing is written if h, c or y is null; only a is optional.
    if (!c || !h || !y) {
        return;
    }
    const HCY khcy(color);
    *c = khcy.c;
    *h = khcy.h + (khcy.h < 0.0 ? 1.0 : 0.0);
    *y = khcy.y;
    if (a) {
        *a = khcy.a;
    }
}

QColor hcyColor(qreal h, qreal c, qreal y, qreal a)
{
    return HCY(h, c, y, a).qColor();
}

qreal contrastRatio(const QColor &c1, const QColor &c2)
{
    return contrastRatioForLuma(luma(c1), luma(c2));
}

QColor lighten(const QColor &color, qreal ky, qreal kc)
{
    HCY c(color);
    // ky shrinks the distance to full luma: y = 0.4 with ky = 0.5 gives 1 - 0.6 * 0.5 = 0.7. A kc
    // of 1 keeps the chroma.
    c.y = 1.0 - normalize((1.0 - c.y) * (1.0 - ky));
    c.c = 1.0 - normalize((1.0 - c.c) * kc);
    return c.qColor();
}

QColor darken(const QColor &color, qreal ky, qreal kc)
{
    HCY c(color);
    c.y = normalize(c.y * (1.0 - ky));
    c.c = normalize(c.c * kc);
    return c.qColor();
}

QColor shade(const QColor &color, qreal ky, qreal kc)
{
    HCY c(color);
    c.y = normalize(c.y + ky);
    c.c = normalize(c.c + kc);
    return c.qColor();
}

QColor tint(const QColor &base, const QColor &color, qreal amount)
{
    if (amount <= 0.0) {
        return base;
    }
    if (amount >= 1.0) {
        return color;
    }
    // NaN passes both tests above, so it needs its own.
    if (std::isnan(amount)) {
        return base;
    }

    const qreal baseLuma = luma(base);
    const qreal ri = contrastRatioForLuma(baseLuma, luma(color));
    // The contrast to reach against base: ri = 21 and amount = 0.5 give 1 + 22 * 0.125 = 3.75.
    const qreal rg = 1.0 + (ri + 1.0) * amount * amount * amount;
    qreal u = 1.0;
    qreal l = 0.0;
    QColor result;
    // Bisection that takes contrast to grow with a; twelve halvings narrow the interval to 1/4096.
    // The last colour tried is returned, on either side of rg.
    for (int i = 12; i; --i) {
        const qreal a = 0.5 * (l + u);
        result = tintHelper(base, baseLuma, color, a);
        const qreal ra = contrastRatioForLuma(baseLuma, luma(result));
        if (ra > rg) {
            u = a;
        } else {
            l = a;
        }
    }
    return result;
}

QColor mix(const QColor &c1, const QColor &c2, qreal bias)
{
    if (bias <= 0.0) {
        return c1;
    }
    if (bias >= 1.0) {
        return c2;
    }
    if (std::isnan(bias)) {
        return c1;
    }

    const qreal a1 = alphaF(c1);
    const qreal a2 = alphaF(c2);
    const qreal a = mixQreal(a1, a2, bias);
    // Also keeps channel() from dividing by zero.
    if (a <= 0.0) {
        return Qt::transparent;
    }

    // Channels are weighted by alpha, then divided by the mixed alpha, so a transparent colour
    // adds no tint: opaque red and fully transparent blue at bias 0.5 give red at alpha 0.5.
    const auto channel = [bias, a](qreal v1, qreal alpha1, qreal v2, qreal alpha2) {
        qreal v = mixQreal(v1 * alpha1, v2 * alpha2, bias);
        if (1.0 < v) {
            v = 1.0;
        }
        // Written as a negation so that NaN becomes 0 too.
        if (!(0.0 < v)) {
            v = 0.0;
        }
        return v / a;
    };
    const qreal r = channel(redF(c1), a1, redF(c2), a2);
    const qreal g = channel(greenF(c1), a1, greenF(c2), a2);
    const qreal b = channel(blueF(c1), a1, blueF(c2), a2);
    return fromRgbF(r, g, b, a);
}

} // namespace Reference
