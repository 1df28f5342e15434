// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorschemewatcherbackend.h"

VelColorSchemeWatcherBackend::~VelColorSchemeWatcherBackend() = default;
