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

static_assert(std::atomic<qreal>::is_always_lock_free, "the channel gamma table reads its entries without locks");

// No initialiser: zero-initialised static storage, which takes no pages until
// an entry on them is written.
std::atomic<qreal> TableDetail::channelGammaValues[65536];

qreal TableDetail::fillChannelGamma(quint16 v)
{
    const qreal value = libmPow(v / 65535.0, gammaExponent);
    channelGammaValues[v].store(value, std::memory_order_relaxed);
    return value;
}

} // namespace VelColorSpaces
