// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "seattracker_p.h"

#include "perapplication_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "waylandproxyguard_p.h"
#include "waylandroundtrip_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <wayland-client.h>

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace SolvanePlatform {

namespace {

// Deleted before the toolkit's connection goes (WaylandProxyGuard), which
// is with the application object.
PerApplication<SeatTracker> &sharedTracker()
{
    static PerApplication<SeatTracker> tracker;
    return tracker;
}

} // namespace

const wl_registry_listener SeatTracker::registryListener = {&SeatTracker::registryGlobal,
                                                            &SeatTracker::registryGlobalRemove};

// The seat's keyboard object of this client. It gives itself back when it
// goes: with `release` where the seat knows it (version 3 on), so the
// compositor frees its side too, else by destroying the proxy alone.
class TrackerKeyboard : public QtWayland::wl_keyboard
{
public:
    TrackerKeyboard(struct ::wl_keyboard *keyboard, SeatTracker &seat) : QtWayland::wl_keyboard(keyboard), m_seat(seat)
    { }
    Q_DISABLE_COPY(TrackerKeyboard)
    ~TrackerKeyboard() override
    {
        if (wl_keyboard_get_version(object()) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            release();
        } else {
            wl_keyboard_destroy(object());
        }
    }

protected:
    void keyboard_keymap(uint32_t format, int32_t fd, uint32_t size) override
    {
        bool mapped = false;
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                // The text ends with a NUL within size; a keymap that lacks
                // it is not read past its end.
                m_seat.m_keymap =
                    QByteArray(static_cast<const char *>(map), int(qstrnlen(static_cast<const char *>(map), size)));
                munmap(map, size);
                mapped = true;
            } else {
                qCWarning(SOLVANE_LOG) << "Cannot map the keyboard's keymap";
            }
        }
        // The descriptor is ours to close, whatever the users make of the
        // keymap.
        close(fd);
        if (mapped) {
            Q_EMIT m_seat.keymapChanged();
        }
    }
    void keyboard_enter(uint32_t, struct ::wl_surface *, wl_array *) override
    {
        m_seat.m_focus = true;
        Q_EMIT m_seat.keyboardEntered();
    }
    void keyboard_leave(uint32_t, struct ::wl_surface *) override { m_seat.setFocusLost(); }
    void keyboard_modifiers(uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) override
    {
        m_seat.m_modifiers = {depressed, latched, locked, group};
        m_seat.m_hasModifiers = true;
        Q_EMIT m_seat.modifiersChanged();
    }

private:
    SeatTracker &m_seat;
};

SeatTracker::SeatTracker()
{
    // Its seat and keyboard proxies must go before the toolkit's connection.
    WaylandProxyGuard::deleteBeforeDisconnect(this);
}

SeatTracker::~SeatTracker()
{
    unbind();
}

void SeatTracker::unbind()
{
    dropKeyboard();
    if (m_seatName != 0) {
        // release exists from version 5 on; older seats can only be dropped.
        if (wl_seat_get_version(object()) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            release();
        } else {
            wl_seat_destroy(object());
        }
        m_seatName = 0;
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
        m_registry = nullptr;
    }
    m_setUp = false;
}

SeatTracker *SeatTracker::instance(int timeoutMs, bool *answered)
{
    bool done = true;
    // Its proxies are dispatched with the toolkit's, on the GUI thread,
    // where it lives and is used.
    const bool guiThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    struct ::wl_display *display = guiThread && isWayland() ? waylandDisplay() : nullptr;
    SeatTracker *shared = display ? sharedTracker().get([] {
        return new SeatTracker;
    })
                                  : nullptr;
    if (shared && !shared->m_setUp) {
        done = shared->setUp(display, timeoutMs);
        if (!done) {
            // Nothing half bound stays: the next call starts afresh.
            shared->unbind();
        }
    }
    if (answered) {
        *answered = done;
    }
    return shared && shared->m_setUp ? shared : nullptr;
}

bool SeatTracker::setUp(struct ::wl_display *display, int timeoutMs)
{
    wl_event_queue *queue = wl_display_create_queue(display);
    // Created through a wrapper already on the queue, the registry's
    // globals cannot be dispatched on the default queue first.
    auto *wrapper = static_cast<struct ::wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    m_registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The globals, with the seat bound among them; then the seat's
    // capabilities; then the keyboard's keymap and focus.
    bool done = roundTripWithin(display, queue, timeoutMs);
    if (done && hasSeat()) {
        done = roundTripWithin(display, queue, timeoutMs) && roundTripWithin(display, queue, timeoutMs);
    }
    m_setUp = done;
    // Afterwards with the toolkit's events, where a seat announced later is
    // bound too. Events read into the private queue meanwhile (by another
    // reading thread) are delivered before the queue goes.
    setQueue(nullptr);
    wl_display_dispatch_queue_pending(display, queue);
    wl_event_queue_destroy(queue);
    return done;
}

void SeatTracker::setQueue(wl_event_queue *queue)
{
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_registry), queue);
    if (m_seatName != 0) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(object()), queue);
    }
    if (m_keyboard) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_keyboard->object()), queue);
    }
}

void SeatTracker::registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                                 uint32_t version)
{
    auto *self = static_cast<SeatTracker *>(data);
    // The first seat only: this client follows one keyboard.
    if (self->m_seatName == 0 && std::strcmp(interface, wl_seat_interface.name) == 0) {
        self->m_seatName = name;
        // Version 5 has wl_seat.release; an older seat is bound at its own
        // version. The new proxy is on the registry's queue.
        self->init(registry, int(name), int(qMin(version, 5u)));
    }
}

void SeatTracker::registryGlobalRemove(void *data, wl_registry *, uint32_t name)
{
    auto *self = static_cast<SeatTracker *>(data);
    // The seat object stays (it can no longer be used for anything), but
    // its keyboard is gone.
    if (self->m_seatName != 0 && name == self->m_seatName) {
        self->dropKeyboard();
    }
}

void SeatTracker::seat_capabilities(uint32_t capabilities)
{
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
        if (!m_keyboard) {
            // On the seat's queue, as a new proxy always is.
            m_keyboard = std::make_unique<TrackerKeyboard>(get_keyboard(), *this);
        }
    } else {
        dropKeyboard();
    }
}

void SeatTracker::dropKeyboard()
{
    if (!m_keyboard) {
        return;
    }
    m_keyboard.reset();
    // What a new keyboard has is its own: its keymap and its state come
    // with it. Users keep what they were told.
    m_keymap.clear();
    m_hasModifiers = false;
    m_modifiers = {};
    setFocusLost();
}

void SeatTracker::setFocusLost()
{
    if (m_focus) {
        m_focus = false;
        Q_EMIT keyboardLeft();
    }
}

} // namespace SolvanePlatform
