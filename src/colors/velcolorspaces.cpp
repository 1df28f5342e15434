// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorspaces_p.h"

#include "solvane_colorhelpers_p.h"
#include "velcolortables_p.h"

#include <cmath>

using namespace VelColorSpaces;

// Luma weights of linear red, green and blue.
static const qreal yc[3] = {0.2126, 0.7152, 0.0722};

// Reduces a modulo d into [0, d]. fmod of a NaN or infinity is NaN, which
// fails both tests and gives 0; so does a negative zero.
static inline qreal wrap(qreal a, qreal d = 1.0)
{
    // fmod returns its argument exactly (a negative zero included) whenever
    // |a| < d, which holds for every hue a conversion from a colour gives;
    // the call is skipped there. NaN and the infinities fail the test.
    const qreal r = (a > -d && a < d) ? a : std::fmod(a, d);
    return (r < 0.0 ? d + r : (r > 0.0 ? r : 0.0));
}

// max keeps its first operand on a tie, min its second; which one wins
// matters for the hue branch taken below.
static inline qreal maxOf(qreal x, qreal z)
{
    return x < z ? z : x;
}

static inline qreal minOf(qreal x, qreal z)
{
    return x < z ? x : z;
}

// The round trip colour -> HCY -> colour is exact for every 8-bit colour only
// with the operations below in exactly this order; do not rearrange them.

qreal VelHCY::gamma(qreal n)
{
    return std::pow(normalize(n), gammaExponent);
}

qreal VelHCY::igamma(qreal n)
{
    return std::pow(normalize(n), 1.0 / gammaExponent);
}

qreal VelHCY::lumag(qreal r, qreal g, qreal b)
{
    return r * yc[0] + g * yc[1] + b * yc[2];
}

VelHCY::VelHCY(qreal h_, qreal c_, qreal y_, qreal a_) : h(h_), c(c_), y(y_), a(a_) { }

// Always inlined: it is most of a luma, and a conversion pays a call for it
// otherwise.
Q_ALWAYS_INLINE void VelHCY::linearise(const ColorChannels &channels, qreal *r, qreal *g, qreal *b)
{
    if (!channels.is16Bit()) {
        *r = gamma(channels.red());
        *g = gamma(channels.green());
        *b = gamma(channels.blue());
        return;
    }
    // Both tables hold the same pow result as gamma(unit(v)). A channel whose
    // two bytes are equal (every channel of an 8-bit colour) takes the small
    // table: its 256 values lie 257 entries apart in the large one, one to a
    // page, and would make the whole of it resident.
    const qreal *byteGamma = byteGammaTable();
    const auto tableGamma = [byteGamma](quint16 v) {
        return (v >> 8) == (v & 0xff) ? byteGamma[v & 0xff] : channelGamma(v);
    };
    const QRgba64 v = channels.rgba64();
    *r = tableGamma(v.red());
    *g = tableGamma(v.green());
    *b = tableGamma(v.blue());
}

VelHCY::VelHCY(const QColor &color) : VelHCY(readChannels(color)) { }

VelHCY::VelHCY(const ColorChannels &channels)
{
    qreal r;
    qreal g;
    qreal b;
    linearise(channels, &r, &g, &b);
    a = channels.alpha();

    y = lumag(r, g, b);

    const qreal p = maxOf(maxOf(r, g), b);
    const qreal n = minOf(minOf(r, g), b);
    const qreal d = 6.0 * (p - n);

    // A tie for the maximum goes to the earlier channel: yellow is computed
    // as red, cyan as green.
    if (n == p) {
        h = 0.0;
    } else if (r == p) {
        h = ((g - b) / d);
    } else if (g == p) {
        h = ((b - r) / d) + (1.0 / 3.0);
    } else {
        h = ((r - g) / d) + (2.0 / 3.0);
    }

    // Only black has y == 0 and only white y == 1, both greys, so the
    // divisions below never divide by zero.
    if (r == g && g == b) {
        c = 0.0;
    } else {
        const qreal towardsBlack = (y - n) / y;
        const qreal towardsWhite = (p - y) / (1.0 - y);
        c = maxOf(towardsBlack, towardsWhite);
    }
}

QColor VelHCY::qColor() const
{
    return builtColor().toQColor();
}

BuiltColor VelHCY::builtColor() const
{
    const qreal _h = wrap(h);
    const qreal _c = normalize(c);
    const qreal _y = normalize(y);

    // th is the position of the hue within its sixth of the circle, tm the
    // luma of the fully saturated colour at that hue.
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

    // The largest (tp), middle (to) and smallest (tn) linear channel.
    qreal tp;
    qreal to;
    qreal tn;
    if (tm >= _y) {
        tp = _y + _y * _c * (1.0 - tm) / tm;
        to = _y + _y * _c * (th - tm) / tm;
        tn = _y - (_y * _c);
    } else {
        tp = _y + (1.0 - _y) * _c;
        to = _y + (1.0 - _y) * _c * (th - tm) / (1.0 - tm);
        tn = _y - (1.0 - _y) * _c * tm / (1.0 - tm);
    }

    if (_hs < 1.0) {
        return BuiltColor(igamma(tp), igamma(to), igamma(tn), a);
    } else if (_hs < 2.0) {
        return BuiltColor(igamma(to), igamma(tp), igamma(tn), a);
    } else if (_hs < 3.0) {
        return BuiltColor(igamma(tn), igamma(tp), igamma(to), a);
    } else if (_hs < 4.0) {
        return BuiltColor(igamma(tn), igamma(to), igamma(tp), a);
    } else if (_hs < 5.0) {
        return BuiltColor(igamma(to), igamma(tn), igamma(tp), a);
    } else {
        return BuiltColor(igamma(tp), igamma(tn), igamma(to), a);
    }
}

qreal VelHCY::hue(const QColor &color)
{
    return wrap(VelHCY(color).h);
}

qreal VelHCY::chroma(const QColor &color)
{
    return VelHCY(color).c;
}

qreal VelHCY::luma(const QColor &color)
{
    return luma(readChannels(color));
}

qreal VelHCY::luma(const ColorChannels &channels)
{
    qreal r;
    qreal g;
    qreal b;
    linearise(channels, &r, &g, &b);
    return lumag(r, g, b);
}
