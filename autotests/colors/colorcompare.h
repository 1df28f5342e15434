// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COLORCOMPARE_H
#define COLORCOMPARE_H

#include <QByteArray>
#include <QColor>

#include <limits>

static const qreal notANumber = std::numeric_limits<qreal>::quiet_NaN();

// Exact equality: the same spec and the same 16-bit channels.
inline bool sameColor(const QColor &a, const QColor &b)
{
    return a.spec() == b.spec() && a.rgba64() == b.rgba64();
}

// "spec (r, g, b, a)" with 16-bit channels, for failure messages.
inline QByteArray describe(const QColor &c)
{
    const QRgba64 v = c.rgba64();
    return QByteArray::number(c.spec()) + " (" + QByteArray::number(v.red()) + ", " + QByteArray::number(v.green()) +
        ", " + QByteArray::number(v.blue()) + ", " + QByteArray::number(v.alpha()) + ")";
}

#endif
