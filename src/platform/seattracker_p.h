// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_SEATTRACKER_P_H
#define SOLVANE_SEATTRACKER_P_H

#include "qwayland-wayland.h"

#include <QByteArray>
#include <QObject>

#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_registry_listener;

namespace SolvanePlatform {

class TrackerKeyboard;

// The seat and keyboard of this client on the toolkit's connection, shared
// by everything in the application that follows keyboard focus, the keymap
// or the modifier state: one seat object and one keyboard object however
// many users there are, so the compositor tells each event once.
//
// It binds the first seat the compositor announces (at the set-up, or
// later if there was none then) through a registry of its own, never
// through the toolkit, whose seat accessor breaks where there is no seat.
// Its proxies are on the display's default queue, so their events are
// dispatched with the toolkit's, on the GUI thread. It is deleted before
// the toolkit's connection goes (WaylandProxyGuard): users keep it through
// a QPointer.
class SeatTracker : public QObject, private QtWayland::wl_seat
{
    Q_OBJECT
public:
    ~SeatTracker() override;
    Q_DISABLE_COPY(SeatTracker)

    // The application's tracker, created on first use with the seat's
    // keyboard and its focus known on return; null off Wayland, or when the
    // compositor did not answer the set-up. The set-up runs on a queue of
    // its own, so that the toolkit's events are not dispatched from here,
    // and each of its round trips waits at most timeoutMs; *answered (if
    // given) tells whether the compositor answered. A failed set-up is
    // tried again on the next call. Off the GUI thread, null as well, with
    // *answered true: nothing is asked there.
    static SeatTracker *instance(int timeoutMs, bool *answered = nullptr);

    struct Modifiers
    {
        uint32_t depressed = 0;
        uint32_t latched = 0;
        uint32_t locked = 0;
        uint32_t group = 0;
    };

    bool hasSeat() const { return m_seatName != 0; }
    bool hasKeyboard() const { return m_keyboard != nullptr; }
    // Whether a surface of this client has keyboard focus.
    bool hasFocus() const { return m_focus; }
    // The current keyboard's keymap in xkbcommon's text form, without its
    // terminating NUL; empty before the first keymap and without keyboard.
    const QByteArray &keymap() const { return m_keymap; }
    // The last modifier state the compositor sent, and whether one came
    // since the current keyboard appeared. It sends one with each enter
    // and on each change while a surface of this client has focus.
    bool hasModifierState() const { return m_hasModifiers; }
    const Modifiers &modifiers() const { return m_modifiers; }

Q_SIGNALS:
    void keyboardEntered();
    void keyboardLeft();
    // keymap() was sent (it may equal the last one).
    void keymapChanged();
    // modifiers() was sent (it may equal the last one).
    void modifiersChanged();

protected:
    void seat_capabilities(uint32_t capabilities) override;

private:
    friend class TrackerKeyboard;
    SeatTracker();
    void bindSeat(uint32_t name, uint32_t version);
    // Moves the registry, the seat and its keyboard to queue (null: the
    // display's default queue).
    void setQueue(wl_event_queue *queue);
    // The set-up on display; false when the compositor did not answer.
    bool setUp(struct ::wl_display *display, int timeoutMs);
    // Gives back the keyboard, the seat and the registry, as if never set
    // up; users stay connected, and the next instance() sets up again.
    void unbind();

    // Without keyboard: its focus, keymap and state go with it.
    void dropKeyboard();
    void setFocusLost();

    static void registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                               uint32_t version);
    static void registryGlobalRemove(void *data, wl_registry *registry, uint32_t name);
    static const struct wl_registry_listener registryListener;

    wl_registry *m_registry = nullptr;
    uint32_t m_seatName = 0;
    bool m_setUp = false;
    std::unique_ptr<TrackerKeyboard> m_keyboard;
    bool m_focus = false;
    QByteArray m_keymap;
    bool m_hasModifiers = false;
    Modifiers m_modifiers;
};

} // namespace SolvanePlatform

#endif
