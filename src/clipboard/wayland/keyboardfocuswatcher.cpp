// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keyboardfocuswatcher_p.h"

#include "seattracker_p.h"

namespace SolvaneClipboard {

// Relays the seat tracker's keyboardEntered signal as its own and asks the tracker anew on each
// hasFocus() call, so it holds no focus state that could go stale.
KeyboardFocusWatcher::KeyboardFocusWatcher(SolvanePlatform::SeatTracker *tracker) : m_tracker(tracker)
{
    connect(tracker, &SolvanePlatform::SeatTracker::keyboardEntered, this, &KeyboardFocusWatcher::keyboardEntered);
}

KeyboardFocusWatcher::~KeyboardFocusWatcher() = default;

std::unique_ptr<KeyboardFocusWatcher> KeyboardFocusWatcher::watch(struct ::wl_display *display, int timeoutMs,
                                                                  bool *answered)
{
    // The tracker is on the toolkit's connection, which is display.
    Q_UNUSED(display)
    SolvanePlatform::SeatTracker *tracker = SolvanePlatform::SeatTracker::instance(timeoutMs, answered);
    // Without a tracker there is no watcher either, so callers have to test for null.
    return tracker ? std::make_unique<KeyboardFocusWatcher>(tracker) : nullptr;
}

bool KeyboardFocusWatcher::hasFocus() const
{
    // False also once the tracker has been deleted.
    return m_tracker && m_tracker->hasFocus();
}

} // namespace SolvaneClipboard
