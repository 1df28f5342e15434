// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorutils.h"

#include "solvane_colorhelpers_p.h"
#include "velcolorspaces_p.h"
#include "velcolortables_p.h"

#include <QImage>

#include <cmath>

using VelColorSpaces::BuiltColor;
using VelColorSpaces::ColorChannels;
using VelColorSpaces::VelHCY;

// The formulas below are kept in this exact form and order: callers and tests
// compare their results exactly.

static inline qreal mixQreal(qreal a, qreal b, qreal bias)
{
    return a + (b - a) * bias;
}

static qreal contrastRatioForLuma(qreal y1, qreal y2)
{
    if (y1 > y2) {
        return (y1 + 0.05) / (y2 + 0.05);
    }
    return (y2 + 0.05) / (y1 + 0.05);
}

namespace {

// The two colours of a mix premultiplied by their alphas, with the
// differences the mix scales by the bias. None of it depends on the bias, so
// tint's trials share one. Each value is the very double the plain formula
// a + (b - a) * bias computes on its way.
struct MixOperands
{
    MixOperands(const ColorChannels &c1, const ColorChannels &c2)
        : a1(c1.alpha()),
          alphaStep(c2.alpha() - a1),
          r1(c1.red() * a1),
          g1(c1.green() * a1),
          b1(c1.blue() * a1),
          redStep(c2.red() * c2.alpha() - r1),
          greenStep(c2.green() * c2.alpha() - g1),
          blueStep(c2.blue() * c2.alpha() - b1)
    { }

    qreal a1;
    qreal alphaStep;
    qreal r1;
    qreal g1;
    qreal b1;
    qreal redStep;
    qreal greenStep;
    qreal blueStep;
};

} // namespace

// The premultiplied mix of mix() past its early returns, so for a bias
// strictly between 0 and 1.
static BuiltColor mixChannels(const MixOperands &m, qreal bias)
{
    const qreal a = m.a1 + m.alphaStep * bias;
    if (a <= 0.0) {
        return BuiltColor(QColor(Qt::transparent));
    }

    // Premultiplied mixing, so that a nearly transparent colour hardly counts.
    // The clamp turns a NaN into 0.
    const auto channel = [bias, a](qreal premultiplied1, qreal step) {
        qreal v = premultiplied1 + step * bias;
        if (1.0 < v) {
            v = 1.0;
        }
        if (!(0.0 < v)) {
            v = 0.0;
        }
        // v / 1.0 is v itself: opaque mixes skip the division.
        return a == 1.0 ? v : v / a;
    };
    return BuiltColor(channel(m.r1, m.redStep), channel(m.g1, m.greenStep), channel(m.b1, m.blueStep), a);
}

// One trial of the tint search: the RGB mix towards color, with its luma
// pulled back towards the base's so that the contrast grows smoothly with
// the parameter k / tintParameterCount.
static BuiltColor tintTrial(const MixOperands &towardsColor, qreal baseLuma, int k)
{
    // Every table entry lies strictly between 0 and 1 for k >= 1, where mix()
    // would take none of its early returns.
    VelHCY result(mixChannels(towardsColor, VelColorSpaces::tintMixTable()[k]).channels());
    result.y = mixQreal(baseLuma, result.y, k / double(VelColorSpaces::tintParameterCount));
    return result.builtColor();
}

qreal VelColorUtils::hue(const QColor &color)
{
    return VelHCY::hue(color);
}

qreal VelColorUtils::chroma(const QColor &color)
{
    return VelHCY::chroma(color);
}

qreal VelColorUtils::luma(const QColor &color)
{
    return VelHCY::luma(color);
}

void VelColorUtils::getHcy(const QColor &color, qreal *h, qreal *c, qreal *y, qreal *a)
{
    if (!c || !h || !y) {
        return;
    }
    const VelHCY khcy(color);
    *c = khcy.c;
    // The model stores magenta-side hues as negative values; report [0, 1).
    *h = khcy.h + (khcy.h < 0.0 ? 1.0 : 0.0);
    *y = khcy.y;
    if (a) {
        *a = khcy.a;
    }
}

QColor VelColorUtils::hcyColor(qreal h, qreal c, qreal y, qreal a)
{
    return VelHCY(h, c, y, a).qColor();
}

qreal VelColorUtils::contrastRatio(const QColor &c1, const QColor &c2)
{
    return contrastRatioForLuma(luma(c1), luma(c2));
}

QColor VelColorUtils::lighten(const QColor &color, qreal ky, qreal kc)
{
    VelHCY c(color);
    c.y = 1.0 - normalize((1.0 - c.y) * (1.0 - ky));
    c.c = 1.0 - normalize((1.0 - c.c) * kc);
    return c.qColor();
}

QColor VelColorUtils::darken(const QColor &color, qreal ky, qreal kc)
{
    VelHCY c(color);
    c.y = normalize(c.y * (1.0 - ky));
    c.c = normalize(c.c * kc);
    return c.qColor();
}

QColor VelColorUtils::shade(const QColor &color, qreal ky, qreal kc)
{
    VelHCY c(color);
    c.y = normalize(c.y + ky);
    c.c = normalize(c.c + kc);
    return c.qColor();
}

QColor VelColorUtils::tint(const QColor &base, const QColor &color, qreal amount)
{
    if (amount <= 0.0) {
        return base;
    }
    if (amount >= 1.0) {
        return color;
    }
    if (std::isnan(amount)) {
        return base;
    }

    // Bisect for the trial colour whose contrast against the base matches a
    // target that grows with the cube of amount. Both colours are read once.
    const ColorChannels baseChannels = VelColorSpaces::readChannels(base);
    const ColorChannels colorChannels = VelColorSpaces::readChannels(color);
    const qreal baseLuma = VelHCY::luma(baseChannels);
    const qreal ri = contrastRatioForLuma(baseLuma, VelHCY::luma(colorChannels));
    const qreal rg = 1.0 + (ri + 1.0) * amount * amount * amount;
    // The bounds count in steps of 1 / tintParameterCount: the midpoint of
    // two such bounds after fewer than tintSearchSteps halvings is again one,
    // so k / tintParameterCount is exactly 0.5 * (lower + upper) as doubles.
    int upper = VelColorSpaces::tintParameterCount;
    int lower = 0;
    const MixOperands towardsColor(baseChannels, colorChannels);
    for (int i = VelColorSpaces::tintSearchSteps;; --i) {
        const int k = (lower + upper) / 2;
        const BuiltColor result = tintTrial(towardsColor, baseLuma, k);
        if (i == 1) {
            // The last trial, not a colour recomputed from the final bounds.
            // Its contrast would only move bounds that are no longer used,
            // so its luma is not computed.
            return result.toQColor();
        }
        const qreal ra = contrastRatioForLuma(baseLuma, VelHCY::luma(result.channels()));
        if (ra > rg) {
            upper = k;
        } else {
            lower = k;
        }
    }
}

QColor VelColorUtils::mix(const QColor &c1, const QColor &c2, qreal bias)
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

    return mixChannels(MixOperands(VelColorSpaces::readChannels(c1), VelColorSpaces::readChannels(c2)), bias)
        .toQColor();
}

QColor VelColorUtils::overlayColors(const QColor &base, const QColor &paint, QPainter::CompositionMode comp)
{
    // The base is always treated as opaque.
    QColor start = base;
    start.setAlpha(255);

    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.fillRect(0, 0, 1, 1, start);
    p.setCompositionMode(comp);
    p.fillRect(0, 0, 1, 1, paint);
    p.end();

    // QColor(QRgb) ignores the pixel's alpha: the result is opaque.
    return QColor(img.pixel(0, 0));
}
