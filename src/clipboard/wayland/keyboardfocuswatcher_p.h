// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYBOARDFOCUSWATCHER_P_H
#define KEYBOARDFOCUSWATCHER_P_H

#include "qwayland-wayland.h"

#include <QObject>

#include <memory>

struct wl_event_queue;

namespace SolvaneClipboard {

class FocusKeyboard;

// Tracks, through a seat object of its own, whether a surface of this client
// has keyboard focus.
class KeyboardFocusWatcher : public QObject, public QtWayland::wl_seat
{
    Q_OBJECT
public:
    // Binds the seat global `name` of registry.
    KeyboardFocusWatcher(struct ::wl_registry *registry, uint32_t name, uint32_t version);
    ~KeyboardFocusWatcher() override;
    Q_DISABLE_COPY(KeyboardFocusWatcher)

    // A watcher on display (the toolkit's connection, whose surfaces it
    // follows) of the first seat its registry lists, with the focus known on
    // return; null when the compositor offers no seat. The set-up runs on a
    // queue of its own, so that the toolkit's events are not dispatched from
    // here; afterwards the watcher is on the display's default queue. Each
    // round trip waits at most timeoutMs: a compositor that stops answering
    // gives null, with *answered (if given) false.
    static std::unique_ptr<KeyboardFocusWatcher> watch(struct ::wl_display *display, int timeoutMs,
                                                       bool *answered = nullptr);

    bool hasFocus() const { return m_focus; }
    // Moves the seat and its keyboard to another event queue (null: the
    // display's default queue).
    void setQueue(wl_event_queue *queue);

Q_SIGNALS:
    void keyboardEntered();

protected:
    void seat_capabilities(uint32_t capabilities) override;

private:
    friend class FocusKeyboard;
    bool m_focus = false;
    std::unique_ptr<FocusKeyboard> m_keyboard;
};

} // namespace SolvaneClipboard

#endif
