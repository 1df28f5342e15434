// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDTIMEOUTS_P_H
#define CLIPBOARDTIMEOUTS_P_H

#include "waylandroundtrip_p.h"

// Every time limit of the clipboard in one place: how long a peer may keep
// silent, how long a blocking read may take, how long the data-control
// connection waits for the compositor, and how it backs off when the
// compositor drops it. The values below are the library's; tests set their
// own, so that a test of a silent owner does not wait a real second and a
// test of a good owner does not fail when a busy machine makes it slow.
namespace SolvaneClipboard {

struct ClipboardTimeouts
{
    // An owner that sends nothing for this long when asked is silent, and
    // its read ends: on Wayland, no data through the pipe (the blocking read
    // of mimeData() and PipeReader alike); on X11, no answer to a
    // conversion, and nothing between two INCR chunks.
    int ownerSilenceMs = 1000;
    // One second in which the reader took nothing ends a write (PipeWriter),
    // and an X11 owner's INCR transfer to a requestor that deleted no chunk
    // (X11SelectionOwner).
    int pipeWriteSilenceMs = 1000;
    // No blocking read takes longer than this, however steadily the owner
    // trickles.
    int blockingReadDeadlineMs = 5000;
    // A window whose read ended before its owner was done is destroyed once
    // nothing came to it for this long: twice the silence limit.
    int x11DrainQuietMs = 2000;
    // How long the data-control set-up (and a blocking read that must learn
    // the current selection) waits for the compositor's answers, and how
    // long the teardown waits for it to take the last requests.
    int setupMs = 5000;
    int teardownMs = 1000;
    // How long a round trip on the toolkit's connection (for the keyboard
    // focus) waits for the compositor.
    int toolkitRoundTripMs = SolvanePlatform::toolkitRoundTripMs;
    // How long an application that exits waits for the clipboard keeper to
    // take its content over before it gives up on keeping it.
    int keeperHandOverMs = 5000;
    // How soon after events a probe of the compositor follows.
    int probeDelayMs = 200;
    // Connecting again after the compositor dropped the connection: at
    // once, unless the lost connection had been up for less than
    // stableConnectionMs; then, and after each failed attempt, after a delay
    // that doubles from firstRetryDelayMs up to maximumRetryDelayMs.
    int stableConnectionMs = 10000;
    int firstRetryDelayMs = 100;
    int maximumRetryDelayMs = 5000;
};

// The limits in force: the library's, unless a test set others.
const ClipboardTimeouts &clipboardTimeouts();

// For tests only: the limits from now on. Timers already running keep their
// interval; transfers and connections started afterwards use the new ones.
// Call it from the thread that uses the clipboard, before it does.
void setClipboardTimeoutsForTesting(const ClipboardTimeouts &timeouts);

} // namespace SolvaneClipboard

#endif
