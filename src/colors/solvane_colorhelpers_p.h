// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_COLORHELPERS_P_H
#define SOLVANE_COLORHELPERS_P_H

#include <QtGlobal>

// Clamps a to [0, 1]. The upper bound is tested first so that a NaN, which
// fails every comparison, comes out as 1 instead of travelling on.
static inline qreal normalize(qreal a)
{
    return (a < 1.0 ? (a > 0.0 ? a : 0.0) : 1.0);
}

#endif
