#include "velcolorutils.h"

#include "solvane_colorhelpers_p.h"
#include "velcolorspaces_p.h"

#include <QImage>

#include <cmath>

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

// One trial of the tint search: the RGB mix towards color, with its luma
// pulled back towards the base's so that the contrast grows smoothly with
// amount.
static QColor tintHelper(const QColor &base, qreal baseLuma, const QColor &color, qreal amount)
{
    VelHCY result(VelColorUtils::mix(base, color, std::pow(amount, 0.3)));
    result.y = mixQreal(baseLuma, result.y, amount);
    return result.qColor();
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
    // target that grows with the cube of amount.
    const qreal baseLuma = luma(base);
    const qreal ri = contrastRatioForLuma(baseLuma, luma(color));
    const qreal rg = 1.0 + (ri + 1.0) * amount * amount * amount;
    qreal u = 1.0;
    qreal l = 0.0;
    QColor result;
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
    // The last trial, not a colour recomputed from the final bounds.
    return result;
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

    // Each accessor is a call into the toolkit; read every channel once.
    const RgbaF f1 = rgbaF(c1);
    const RgbaF f2 = rgbaF(c2);
    const qreal a1 = f1.a;
    const qreal a2 = f2.a;
    const qreal a = mixQreal(a1, a2, bias);
    if (a <= 0.0) {
        return Qt::transparent;
    }

    // Premultiplied mixing, so that a nearly transparent colour hardly counts.
    // The clamp turns a NaN into 0.
    const auto channel = [bias, a](qreal v1, qreal alpha1, qreal v2, qreal alpha2) {
        qreal v = mixQreal(v1 * alpha1, v2 * alpha2, bias);
        if (1.0 < v) {
            v = 1.0;
        }
        if (!(0.0 < v)) {
            v = 0.0;
        }
        return v / a;
    };
    const qreal r = channel(f1.r, a1, f2.r, a2);
    const qreal g = channel(f1.g, a1, f2.g, a2);
    const qreal b = channel(f1.b, a1, f2.b, a2);
    return colorFromRgbaF(r, g, b, a);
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
