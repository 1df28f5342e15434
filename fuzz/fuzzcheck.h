// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef FUZZCHECK_H
#define FUZZCHECK_H

#include <cstdlib>

// A property every result must have; a violation stops the fuzzer with a
// finding, like a crash.
inline void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

#endif
