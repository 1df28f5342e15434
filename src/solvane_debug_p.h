// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_DEBUG_P_H
#define SOLVANE_DEBUG_P_H

#include <QLoggingCategory>

// The library's logging category, "solvane". Warnings are shown by default;
// enable debug output with QT_LOGGING_RULES="solvane.debug=true".
Q_DECLARE_LOGGING_CATEGORY(SOLVANE_LOG)

#endif
