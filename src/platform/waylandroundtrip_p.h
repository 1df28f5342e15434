// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#pragma once

struct wl_display;
struct wl_event_queue;

namespace SolvanePlatform {

// The longest a set-up round trip on the toolkit's connection may wait: a
// compositor that stops answering must not hold the GUI thread for ever.
constexpr int toolkitRoundTripMs = 5000;

// A round trip on queue (null: the display's default queue) that waits at
// most timeoutMs: true once the compositor has answered everything sent
// before, with the events it sent meanwhile dispatched from queue; false if
// the connection broke or the answer did not come in time. Safe beside
// other threads that read the display, as libwayland's own round trip is.
// A compositor that stops answering holds the caller no longer than that.
bool roundTripWithin(wl_display *display, wl_event_queue *queue, int timeoutMs);

} // namespace SolvanePlatform
