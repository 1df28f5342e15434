// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keyboardfocuswatcher_p.h"

#include "seatkeyboard_p.h"
#include "waylandroundtrip_p.h"

#include <wayland-client.h>

#include <unistd.h>

#include <cstring>

namespace SolvaneClipboard {

namespace {

// The first seat a registry lists.
struct SeatGlobal
{
    uint32_t name = 0;
    uint32_t version = 0;

    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
    {
        auto *self = static_cast<SeatGlobal *>(data);
        if (self->name == 0 && std::strcmp(interface, wl_seat_interface.name) == 0) {
            self->name = name;
            self->version = version;
        }
    }
    static void globalRemove(void *, wl_registry *, uint32_t) { }
};

const wl_registry_listener seatRegistryListener = {&SeatGlobal::global, &SeatGlobal::globalRemove};

} // namespace

class FocusKeyboard : public SeatKeyboard
{
public:
    FocusKeyboard(struct ::wl_keyboard *keyboard, KeyboardFocusWatcher &seat) : SeatKeyboard(keyboard), m_seat(seat) { }

protected:
    void keyboard_keymap(uint32_t format, int32_t fd, uint32_t size) override
    {
        Q_UNUSED(format)
        Q_UNUSED(size)
        // Only focus matters here, but the keymap's descriptor is ours to close.
        close(fd);
    }
    void keyboard_enter(uint32_t serial, struct ::wl_surface *surface, wl_array *keys) override
    {
        Q_UNUSED(serial)
        Q_UNUSED(surface)
        Q_UNUSED(keys)
        m_seat.m_focus = true;
        Q_EMIT m_seat.keyboardEntered();
    }
    void keyboard_leave(uint32_t serial, struct ::wl_surface *surface) override
    {
        Q_UNUSED(serial)
        Q_UNUSED(surface)
        m_seat.m_focus = false;
    }

private:
    KeyboardFocusWatcher &m_seat;
};

KeyboardFocusWatcher::KeyboardFocusWatcher(struct ::wl_registry *registry, uint32_t name, uint32_t version)
{
    init(registry, int(name), int(qMin(version, 5u)));
}

std::unique_ptr<KeyboardFocusWatcher> KeyboardFocusWatcher::watch(struct ::wl_display *display, int timeoutMs,
                                                                  bool *answered)
{
    wl_event_queue *queue = wl_display_create_queue(display);
    // Created through a wrapper already on the queue, the registry's
    // globals cannot be dispatched on the default queue first.
    auto *wrapper = static_cast<struct ::wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    SeatGlobal seat;
    wl_registry_add_listener(registry, &seatRegistryListener, &seat);
    bool done = SolvanePlatform::roundTripWithin(display, queue, timeoutMs);
    std::unique_ptr<KeyboardFocusWatcher> watcher;
    if (done && seat.name != 0) {
        watcher = std::make_unique<KeyboardFocusWatcher>(registry, seat.name, seat.version);
        // The seat's capabilities; then the keyboard's focus.
        done = SolvanePlatform::roundTripWithin(display, queue, timeoutMs) &&
            SolvanePlatform::roundTripWithin(display, queue, timeoutMs);
        if (done) {
            watcher->setQueue(nullptr);
        } else {
            watcher.reset();
        }
    }
    if (answered) {
        *answered = done;
    }
    wl_registry_destroy(registry);
    // Events read into the private queue meanwhile (by another reading
    // thread) are delivered before the queue goes.
    wl_display_dispatch_queue_pending(display, queue);
    wl_event_queue_destroy(queue);
    return watcher;
}

KeyboardFocusWatcher::~KeyboardFocusWatcher()
{
    m_keyboard.reset();
    // release exists from version 5 on; older seats can only be dropped.
    if (wl_seat_get_version(object()) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        release();
    } else {
        wl_seat_destroy(object());
    }
}

void KeyboardFocusWatcher::setQueue(wl_event_queue *queue)
{
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(object()), queue);
    if (m_keyboard) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_keyboard->object()), queue);
    }
}

void KeyboardFocusWatcher::seat_capabilities(uint32_t capabilities)
{
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
        if (!m_keyboard) {
            m_keyboard = std::make_unique<FocusKeyboard>(get_keyboard(), *this);
        }
    } else {
        m_keyboard.reset();
        m_focus = false;
    }
}

} // namespace SolvaneClipboard
