#ifndef SOLVANE_COLORHELPERS_P_H
#define SOLVANE_COLORHELPERS_P_H

#include <QColor>
#include <QRgba64>
#include <QtGlobal>

// Clamps a to [0, 1]. The upper bound is tested first so that a NaN, which
// fails every comparison, comes out as 1 instead of travelling on.
static inline qreal normalize(qreal a)
{
    return (a < 1.0 ? (a > 0.0 ? a : 0.0) : 1.0);
}

// The channels of a colour in [0, 1], in double precision. Qt 6's F accessors
// return float; reading the 16-bit storage and dividing in double gives the
// values Qt 5's accessors give, so every formula fed from here computes the
// same result, bit for bit, on both Qt majors. Extended RGB has no 16-bit
// storage and keeps the toolkit's own accessors.
struct RgbaF
{
    qreal r;
    qreal g;
    qreal b;
    qreal a;
};

static inline RgbaF rgbaF(const QColor &color)
{
    if (color.spec() == QColor::ExtendedRgb) {
        return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    }
    const QRgba64 c = color.rgba64();
    return {c.red() / 65535.0, c.green() / 65535.0, c.blue() / 65535.0, c.alpha() / 65535.0};
}

// The colour of channels in [0, 1], rounded to the 16-bit storage in double
// precision as Qt 5's fromRgbF does (Qt 6 rounds in float). Channels out of
// range are the toolkit's business (an extended or an invalid colour).
static inline QColor colorFromRgbaF(qreal r, qreal g, qreal b, qreal a = 1.0)
{
    const auto inRange = [](qreal v) {
        return v >= 0.0 && v <= 1.0;
    };
    if (!inRange(r) || !inRange(g) || !inRange(b) || !inRange(a)) {
        return QColor::fromRgbF(r, g, b, a);
    }
    return QColor::fromRgba64(quint16(qRound(r * 65535.0)), quint16(qRound(g * 65535.0)), quint16(qRound(b * 65535.0)),
                              quint16(qRound(a * 65535.0)));
}

#endif
