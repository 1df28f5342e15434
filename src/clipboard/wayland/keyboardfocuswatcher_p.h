// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYBOARDFOCUSWATCHER_P_H
#define KEYBOARDFOCUSWATCHER_P_H

#include <QObject>
#include <QPointer>

#include <memory>

struct wl_display;

namespace SolvanePlatform {
class SeatTracker;
}

namespace SolvaneClipboard {

// Tells whether a surface of this client has keyboard focus, as the
// application's seat tracker follows it.
class KeyboardFocusWatcher : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardFocusWatcher(SolvanePlatform::SeatTracker *tracker);
    ~KeyboardFocusWatcher() override;
    Q_DISABLE_COPY(KeyboardFocusWatcher)

    // A watcher of focus on display (the toolkit's connection, whose
    // surfaces the tracker follows), with the focus known on return. The
    // tracker's set-up, the first time, runs on a queue of its own, so that
    // the toolkit's events are not dispatched from here; each of its round
    // trips waits at most timeoutMs: a compositor that stops answering gives
    // null, with *answered (if given) false. A compositor without a seat
    // gives a watcher that never has focus (unless a seat appears later).
    static std::unique_ptr<KeyboardFocusWatcher> watch(struct ::wl_display *display, int timeoutMs,
                                                       bool *answered = nullptr);

    bool hasFocus() const;

Q_SIGNALS:
    void keyboardEntered();

private:
    // Cleared when the tracker goes with the connection.
    QPointer<SolvanePlatform::SeatTracker> m_tracker;
};

} // namespace SolvaneClipboard

#endif
