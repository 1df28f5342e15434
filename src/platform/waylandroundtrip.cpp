// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "waylandroundtrip_p.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#include <wayland-client.h>

#include <cerrno>
#include <poll.h>

namespace {

// Runs inside the dispatch calls of roundTripWithin(), with data pointing at that function's local
// done flag.
void callbackDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}

const wl_callback_listener callbackListener = {&callbackDone};

} // namespace

namespace SolvanePlatform {

bool roundTripWithin(wl_display *display, wl_event_queue *queue, int timeoutMs)
{
    bool done = false;
    // A wrapper puts the callback on the queue without moving the display.
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!wrapper) {
        return false;
    }
    if (queue) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    }
    wl_callback *callback = wl_display_sync(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (!callback) {
        return false;
    }
    // The listener holds the address of a local, so every path from here on has to reach the
    // wl_callback_destroy() below.
    wl_callback_add_listener(callback, &callbackListener, &done);
    const auto dispatchPending = [display, queue] {
        return queue ? wl_display_dispatch_queue_pending(display, queue) : wl_display_dispatch_pending(display);
    };
    // Fixed once for the whole wait, so unrelated events do not extend it: with 5000 ms, an event
    // after 1200 ms leaves the next poll 3800.
    const QDeadlineTimer deadline(timeoutMs);
    bool ok = true;
    while (!done) {
        // Preparing a read fails while the queue still holds events, so those are dispatched
        // first; that may already set done.
        while ((queue ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0) {
            if (dispatchPending() < 0) {
                ok = false;
                break;
            }
        }
        // After a failed dispatch no read is prepared, so there is nothing to cancel; with done
        // set there is one, and leaving it would block other reading threads.
        if (!ok || done) {
            if (ok) {
                wl_display_cancel_read(display);
            }
            break;
        }
        // EAGAIN means the socket is full: the rest stays buffered and the next pass flushes
        // again.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            ok = false;
            break;
        }
        pollfd pfd = {wl_display_get_fd(display), POLLIN, 0};
        // The clamp matters because poll() takes a negative timeout as no limit.
        const int ready = poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        // wl_display_read_events() uses up the prepared read even when it fails, so no cancel
        // follows.
        if (wl_display_read_events(display) < 0 || dispatchPending() < 0) {
            ok = false;
            break;
        }
    }
    // Destroyed unanswered, the callback's late answer is dropped.
    wl_callback_destroy(callback);
    return ok && done;
}

} // namespace SolvanePlatform
