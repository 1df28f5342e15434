// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORUTILS_H
#define VELCOLORUTILS_H

#include "solvane_export.h"

#include <QColor>
#include <QPainter>

/**
 * @namespace VelColorUtils
 * Colour arithmetic on QColor values.
 *
 * Luma, chroma and hue are those of a perceptual hue/chroma/luma model whose
 * luma weighs gamma-2.2 linearised red, green and blue by 0.2126, 0.7152 and
 * 0.0722. Lightening, darkening and shading work in that model and keep hue
 * and alpha; mixing works in premultiplied RGB. All functions are reentrant.
 *
 * In a widget:
 * <!-- example: in a QWidget member function -->
 * @code
 * const QColor base = palette().color(QPalette::Window);
 * // A text colour that stands out against the window, whatever its luma.
 * QColor text = VelColorUtils::luma(base) > 0.5 ? VelColorUtils::darken(base, 0.8)
 *                                               : VelColorUtils::lighten(base, 0.8);
 * if (VelColorUtils::contrastRatio(text, base) < 4.5) {
 *     text = VelColorUtils::tint(base, Qt::black, 1.0);
 * }
 * @endcode
 */
namespace VelColorUtils {

/**
 * Hue of @p color in [0, 1]: 0 red, 1/6 yellow, 1/3 green, 1/2 cyan,
 * 2/3 blue, 5/6 magenta. Greys have hue 0.
 */
SOLVANE_EXPORT qreal hue(const QColor &color);

/** Chroma of @p color: 0 for a grey, 1 for the most saturated colour of its hue and luma. */
SOLVANE_EXPORT qreal chroma(const QColor &color);

/** Perceptual luma of @p color, 0 for black to 1 for white. */
SOLVANE_EXPORT qreal luma(const QColor &color);

/**
 * Writes the hue (in [0, 1]), chroma, luma and, when @p a is not null, the
 * alpha of @p color. Writes nothing when @p h, @p c or @p y is null.
 */
SOLVANE_EXPORT void getHcy(const QColor &color, qreal *h, qreal *c, qreal *y, qreal *a = nullptr);

/**
 * The colour of hue @p h, chroma @p c, luma @p y and alpha @p a. The hue is
 * taken modulo 1 (a NaN or infinite hue counts as 0); chroma and luma are
 * clamped to [0, 1], a NaN counting as 1. The alpha is used as given and
 * must lie in [0, 1] for the result to be valid.
 */
SOLVANE_EXPORT QColor hcyColor(qreal h, qreal c, qreal y, qreal a = 1.0);

/**
 * Contrast ratio of two colours, (lighter luma + 0.05) / (darker luma + 0.05):
 * 1 for equal lumas up to 21 for black against white.
 */
SOLVANE_EXPORT qreal contrastRatio(const QColor &c1, const QColor &c2);

/**
 * Moves the luma of @p color towards white by the fraction @p ky of the
 * remaining distance and scales the distance of its chroma from 1 by @p kc
 * (1 keeps the chroma). A negative @p ky darkens.
 */
SOLVANE_EXPORT QColor lighten(const QColor &color, qreal ky = 0.5, qreal kc = 1.0);

/**
 * Moves the luma of @p color towards black by the fraction @p ky and scales
 * its chroma by @p kc (1 keeps the chroma). A negative @p ky lightens.
 */
SOLVANE_EXPORT QColor darken(const QColor &color, qreal ky = 0.5, qreal kc = 1.0);

/**
 * Adds @p ky to the luma and @p kc to the chroma of @p color, both clamped
 * to [0, 1].
 */
SOLVANE_EXPORT QColor shade(const QColor &color, qreal ky, qreal kc = 0.0);

/**
 * A colour between @p base and @p color whose contrast against @p base grows
 * with @p amount: @p base at 0 or below (and for NaN), @p color at 1 or above.
 */
SOLVANE_EXPORT QColor tint(const QColor &base, const QColor &color, qreal amount);

/**
 * Mixes @p c1 and @p c2 in premultiplied RGB: @p bias 0 (or below, or NaN)
 * gives @p c1, 1 (or above) gives @p c2. A nearly transparent colour
 * contributes almost nothing to the mixed red, green and blue. The mix of two
 * fully transparent colours is Qt::transparent.
 */
SOLVANE_EXPORT QColor mix(const QColor &c1, const QColor &c2, qreal bias);

/**
 * Paints @p paint over @p base, taken as opaque, with the composition mode
 * @p comp, and returns the opaque colour of the resulting pixel.
 */
SOLVANE_EXPORT QColor overlayColors(const QColor &base, const QColor &paint,
                                    QPainter::CompositionMode comp = QPainter::CompositionMode_SourceOver);

} // namespace VelColorUtils

#endif
