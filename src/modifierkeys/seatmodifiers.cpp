// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "seatmodifiers_p.h"

#include "seatkeyboard_p.h"
#include "xkbkeymasks_p.h"

#include "solvane_debug_p.h"
#include "waylandproxyguard_p.h"

#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

// The seat's keyboard object of this client.
class SeatModifierKeyboard : public SeatKeyboard
{
public:
    SeatModifierKeyboard(struct ::wl_keyboard *keyboard, SeatModifiers &seat) : SeatKeyboard(keyboard), m_seat(seat) { }

protected:
    void keyboard_keymap(uint32_t format, int32_t fd, uint32_t size) override
    {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                // The text ends with a NUL within size; a keymap that lacks
                // it is not read past its end.
                const QByteArray text(static_cast<const char *>(map),
                                      int(qstrnlen(static_cast<const char *>(map), size)));
                munmap(map, size);
                m_seat.setKeymap(text);
            } else {
                qCWarning(SOLVANE_LOG) << "Cannot map the keyboard's keymap";
            }
        }
        close(fd);
    }
    // Focus itself does not matter: the compositor sends the modifier
    // state to the focused client only, and without focus the last state
    // stays.
    void keyboard_modifiers(uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t) override
    {
        m_seat.m_depressed = depressed;
        m_seat.m_latched = latched;
        m_seat.m_locked = locked;
        m_seat.m_hasModifierState = true;
        Q_EMIT m_seat.modifiersChanged();
    }

private:
    SeatModifiers &m_seat;
};

// Version 5 has wl_seat.release; an older seat is bound at its own version.
SeatModifiers::SeatModifiers() : QWaylandClientExtensionTemplate<SeatModifiers>(5)
{
    WaylandProxyGuard::deleteBeforeDisconnect(this);
}

SeatModifiers::~SeatModifiers()
{
    m_keyboard.reset();
    if (isInitialized()) {
        if (wl_seat_get_version(object()) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            release();
        } else {
            wl_seat_destroy(object());
        }
    }
}

VelModifierKeyInfoProvider::ModifierStates SeatModifiers::state(Qt::Key key) const
{
    if (!m_hasModifierState) {
        return VelModifierKeyInfoProvider::Nothing;
    }
    for (const auto &entry : m_keyMasks) {
        if (entry.first == key) {
            return VelModifierKeyInfoProvider::stateFromMasks(entry.second, m_depressed, m_latched, m_locked);
        }
    }
    return VelModifierKeyInfoProvider::Nothing;
}

void SeatModifiers::seat_capabilities(uint32_t capabilities)
{
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
        if (!m_keyboard) {
            m_keyboard = std::make_unique<SeatModifierKeyboard>(get_keyboard(), *this);
        }
    } else {
        // The keymap and the last state stay: they are the last known.
        m_keyboard.reset();
    }
}

bool SeatModifiers::keyMasksFromKeymap(const QByteArray &text, KeyMasks *masks)
{
    masks->clear();
    std::unique_ptr<xkb_context, SolvaneXkb::ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context) {
        return false;
    }
    // Compiled from its own copy, which ends at the first NUL: the keymap
    // text is NUL-terminated, and nothing after that belongs to it.
    std::unique_ptr<xkb_keymap, SolvaneXkb::KeymapDeleter> keymap(xkb_keymap_new_from_string(
        context.get(), text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return false;
    }
    *masks = SolvaneXkb::keyMasks(keymap.get());
    return true;
}

void SeatModifiers::setKeymap(const QByteArray &text)
{
    KeyMasks masks;
    if (!keyMasksFromKeymap(text, &masks)) {
        qCWarning(SOLVANE_LOG) << "Cannot read the keyboard's keymap";
        return;
    }
    if (masks != m_keyMasks) {
        m_keyMasks = masks;
        Q_EMIT keymapChanged();
    }
}
