// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "solvane_debug_p.h"

Q_LOGGING_CATEGORY(SOLVANE_LOG, "solvane", QtWarningMsg)
