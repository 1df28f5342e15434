// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolortables_p.h"

#include <cmath>

namespace VelColorSpaces {

// Each entry must be the very value the formula's own pow call returns at run
// time. A compiler may fold pow of constants itself (GCC does, correctly
// rounded), and that can differ from libm in the last bit; reading the
// argument through a volatile keeps every entry a call into libm.
static qreal libmPow(qreal x, qreal y)
{
    volatile qreal argument = x;
    return std::pow(argument, y);
}

void TableDetail::fillByteGamma(qreal *values)
{
    for (int v = 0; v < 256; ++v) {
        values[v] = libmPow((v * 257) / 65535.0, gammaExponent);
    }
}

void TableDetail::fillTintMix(qreal *values)
{
    for (int k = 0; k < tintParameterCount; ++k) {
        values[k] = libmPow(k / double(tintParameterCount), tintMixExponent);
    }
}

} // namespace VelColorSpaces
