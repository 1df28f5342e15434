// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDCLIPBOARDFACTORY_P_H
#define WAYLANDCLIPBOARDFACTORY_P_H

#include <memory>

namespace SolvaneClipboard {

class ClipboardBackend;

// The Wayland backend, or null when the compositor offers no data-control
// protocol this library speaks.
std::unique_ptr<ClipboardBackend> createWaylandClipboard();

} // namespace SolvaneClipboard

#endif
