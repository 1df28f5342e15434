// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORCHANNELS_P_H
#define VELCOLORCHANNELS_P_H

#include "solvane_qtcompat_p.h"

#include <QColor>
#include <QRgba64>

namespace VelColorSpaces {

/*
 * A colour's red, green, blue and alpha as the colour formulas take them:
 * either the 16-bit channels of a colour stored so, each read as the channel
 * over 65535 in double exactly as the double accessors of Qt 5 divide it, or
 * the four values of an extended-range colour.
 *
 * The division happens where a value is used, so that formulas which need
 * only some of them (the gamma table needs none) do not pay for the others.
 */
class ColorChannels
{
public:
    static ColorChannels fromRgba64(QRgba64 v) { return ColorChannels(v, 0.0, 0.0, 0.0, 0.0, true); }
    static ColorChannels fromF(qreal r, qreal g, qreal b, qreal a)
    {
        return ColorChannels(QRgba64::fromRgba64(0), r, g, b, a, false);
    }

    // The values are the 16-bit channels of rgba64() over 65535.
    bool is16Bit() const { return m_is16Bit; }
    // Meaningful only when is16Bit().
    QRgba64 rgba64() const { return m_rgba64; }

    qreal red() const { return m_is16Bit ? unit(m_rgba64.red()) : m_r; }
    qreal green() const { return m_is16Bit ? unit(m_rgba64.green()) : m_g; }
    qreal blue() const { return m_is16Bit ? unit(m_rgba64.blue()) : m_b; }
    qreal alpha() const { return m_is16Bit ? unit(m_rgba64.alpha()) : m_a; }

    static qreal unit(quint16 v) { return v / 65535.0; }

private:
    ColorChannels(QRgba64 v, qreal r, qreal g, qreal b, qreal a, bool is16Bit)
        : m_rgba64(v), m_r(r), m_g(g), m_b(b), m_a(a), m_is16Bit(is16Bit)
    { }

    QRgba64 m_rgba64;
    qreal m_r;
    qreal m_g;
    qreal m_b;
    qreal m_a;
    bool m_is16Bit;
};

/*
 * The one place where the colour formulas read a colour.
 *
 * rgba64() is one call for all four channels, and for every spec but
 * ExtendedRgb (Rgb, Hsv, Hsl, Cmyk and Invalid, which reads as opaque black)
 * its channels over 65535.0 are exactly what Qt 5's redF() ... alphaF()
 * return, since those divide the same 16-bit values in double. Qt 6's
 * accessors return float instead; reading this way keeps every result of the
 * formulas the same on both. Extended-range colours store half floats, which
 * the accessors return exactly on both, so they keep the accessors.
 */
inline ColorChannels readChannels(const QColor &color)
{
    if (color.spec() != QColor::ExtendedRgb) {
        return ColorChannels::fromRgba64(color.rgba64());
    }
    return ColorChannels::fromF(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

/*
 * A colour built from four values in the toolkit's [0, 1] scale, exactly as
 * Qt 5's fromRgbF builds it: while all four lie in [0, 1] (a NaN does not),
 * it stores qRound(x * 65535) per channel, and this keeps those four 16-bit
 * channels without making a QColor at all. Everything else (NaN, values
 * outside, an alpha that the toolkit refuses with its warning) goes to the
 * toolkit's fromRgbF, so extended-range and invalid results stay its own.
 */
class BuiltColor
{
public:
    BuiltColor(qreal r, qreal g, qreal b, qreal a)
    {
        m_inRange = inUnitRange(r) && inUnitRange(g) && inUnitRange(b) && inUnitRange(a);
        if (m_inRange) {
            m_rgba64 =
                QRgba64::fromRgba64(channelFromUnit(r), channelFromUnit(g), channelFromUnit(b), channelFromUnit(a));
        } else {
            using Component = SolvaneQt::ColorComponent;
            m_color = QColor::fromRgbF(Component(r), Component(g), Component(b), Component(a));
        }
    }
    explicit BuiltColor(const QColor &color) : m_inRange(false), m_color(color) { }

    QColor toQColor() const
    {
        if (!m_inRange) {
            return m_color;
        }
        // One call into the toolkit; QColor(QRgba64) and fromRgba64() make two.
        QColor color;
        color.setRgba64(m_rgba64);
        return color;
    }
    ColorChannels channels() const { return m_inRange ? ColorChannels::fromRgba64(m_rgba64) : readChannels(m_color); }

private:
    static bool inUnitRange(qreal x) { return x >= 0.0 && x <= 1.0; }

    // Qt 5's fromRgbF stores qRound(x * 65535) with qRound(d) = int(d + 0.5)
    // for d >= 0, all in double. Qt 6's fromRgbF converts to float first and
    // then rounds in float, which changes about one channel in a thousand;
    // this keeps Qt 5's result on every toolkit. The build must not contract
    // the multiply-add into one fused operation (solvane_exact_float).
    static quint16 channelFromUnit(qreal x) { return quint16(int(x * 65535.0 + 0.5)); }

    bool m_inRange;
    QRgba64 m_rgba64 = QRgba64();
    QColor m_color;
};

} // namespace VelColorSpaces

#endif
