// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORTABLES_P_H
#define VELCOLORTABLES_P_H

#include <QtGlobal>

#include <atomic>

namespace VelColorSpaces {

// The exponent that linearises a channel for the luma (its inverse returns).
constexpr qreal gammaExponent = 2.2;

// The tint search mixes by its parameter raised to this power.
constexpr qreal tintMixExponent = 0.3;
// It bisects [0, 1] this many times, so every parameter it tries is k / 2^steps.
constexpr int tintSearchSteps = 12;
constexpr int tintParameterCount = 1 << tintSearchSteps;

/*
 * Exact tables of power functions, filled by the running libm on first use
 * (about 34 KB, well under a millisecond) and shared by all threads.
 *
 * byteGammaTable()[v] is pow(v * 257 / 65535.0, gammaExponent), v = 0..255: the
 * linearised value of a 16-bit channel whose high byte equals its low byte,
 * which is every channel of an 8-bit colour.
 *
 * tintMixTable()[k] is pow(k / double(tintParameterCount), tintMixExponent),
 * k = 0..tintParameterCount - 1: the mixing amount of every parameter the tint
 * search tries.
 *
 * channelGamma(v) is pow(v / 65535.0, gammaExponent) for any 16-bit channel v,
 * from a table of all 65536 values (512 KB) that starts as zeros and is filled
 * entry by entry as values are asked for. It is zero-initialised static
 * storage, so the system gives it pages only as entries on them are read or
 * written: channels of 8-bit colours take the byte table instead, so a
 * program that converts only those pays nothing for it; one that converts
 * 16-bit colours (tint's trial colours are) pays for the pages its channels
 * fall on, 4 KB for 512 channel values. Each entry is an atomic read and
 * written with relaxed order: two threads that fill the same entry store the
 * same value, and nothing else is published through it.
 */
namespace TableDetail {
// Fill the tables; called once each, by the first use.
void fillByteGamma(qreal *values);
void fillTintMix(qreal *values);

// Zero marks an entry not computed yet. Every channel but 0 has a gamma above
// zero, and channel 0 recomputes its exact zero each time.
extern std::atomic<qreal> channelGammaValues[65536];
// Computes the entry of v, stores it and returns it.
qreal fillChannelGamma(quint16 v);

struct ByteGamma
{
    ByteGamma() { fillByteGamma(values); }
    qreal values[256];
};

struct TintMix
{
    TintMix() { fillTintMix(values); }
    qreal values[tintParameterCount];
};
} // namespace TableDetail

// Inline, so that a colour conversion pays one test of the static's guard and
// no call for its table.
inline const qreal *byteGammaTable()
{
    static const TableDetail::ByteGamma table;
    return table.values;
}

inline const qreal *tintMixTable()
{
    static const TableDetail::TintMix table;
    return table.values;
}

inline qreal channelGamma(quint16 v)
{
    const qreal value = TableDetail::channelGammaValues[v].load(std::memory_order_relaxed);
    return value != 0.0 ? value : TableDetail::fillChannelGamma(v);
}

} // namespace VelColorSpaces

#endif
