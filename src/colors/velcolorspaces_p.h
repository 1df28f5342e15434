// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORSPACES_P_H
#define VELCOLORSPACES_P_H

#include "velcolorchannels_p.h"

#include <QColor>

namespace VelColorSpaces {

/*
 * One colour as hue, chroma, luma and alpha. Luma weighs gamma-2.2 linearised
 * red, green and blue by 0.2126 / 0.7152 / 0.0722; chroma is relative to the
 * most saturated colour of the same hue and luma, so every (h, c, y) inside
 * the unit cube maps to a displayable colour.
 *
 * After construction from a colour, h lies in [-1/6, 5/6] (magenta-side hues
 * are negative); qColor() accepts any hue and reduces it modulo 1, and clamps
 * c and y to [0, 1]. The fields may be assigned freely in between.
 */
class VelHCY
{
public:
    explicit VelHCY(const QColor &color);
    explicit VelHCY(const ColorChannels &channels);
    explicit VelHCY(qreal h_, qreal c_, qreal y_, qreal a_ = 1.0);

    QColor qColor() const;
    // The colour of qColor(), kept as 16-bit channels while it is in range.
    BuiltColor builtColor() const;

    qreal h;
    qreal c;
    qreal y;
    qreal a;

    // Hue in [0, 1] of color; unlike the h field never negative.
    static qreal hue(const QColor &color);
    static qreal chroma(const QColor &color);
    // Luma only, without the hue and chroma work of a full conversion.
    static qreal luma(const QColor &color);
    static qreal luma(const ColorChannels &channels);

private:
    static qreal gamma(qreal n);
    static qreal igamma(qreal n);
    static qreal lumag(qreal r, qreal g, qreal b);
    static void linearise(const ColorChannels &channels, qreal *r, qreal *g, qreal *b);
};

} // namespace VelColorSpaces

#endif
