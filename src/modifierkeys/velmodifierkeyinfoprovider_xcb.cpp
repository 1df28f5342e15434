// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfoprovider_xcb_p.h"

#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "xkbkeymasks_p.h"

#include <QGuiApplication>
#include <QVector>

#include <X11/XKBlib.h>
// The header names a member "explicit", which C++ reserves.
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace {

// The keyboard extension's notifications, told apart by the byte after the
// event code. Copied from the toolkit's buffer as the wire has them.
union XkbWireEvent {
    struct
    {
        uint8_t response_type;
        uint8_t xkbType;
    } any;
    xcb_xkb_state_notify_event_t state_notify;
};

// Nothing is read from files or the environment: the server's keymap is
// complete.
constexpr auto xkbContextFlags = xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES);

// One context for the process, used on the GUI thread only. xkbcommon-x11
// keeps its cache of the server's atom names in it (for one connection at
// a time); fetching them anew took most of a new provider's keymap read.
xkb_context *xkbContext()
{
    static const std::unique_ptr<xkb_context, SolvaneXkb::ContextDeleter> context(xkb_context_new(xkbContextFlags));
    return context.get();
}

// The server's modifier map, by keycode, from the reply to cookie; false
// when it cannot be read.
bool readModifierMap(xcb_connection_t *connection, xcb_get_modifier_mapping_cookie_t cookie,
                     SolvaneXkb::ModifierMap *map)
{
    map->fill(0);
    const std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return false;
    }
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // 0 fills the unused slots.
            if (const xcb_keycode_t keycode = keycodes[modifier * perModifier + i]) {
                (*map)[keycode] |= uint8_t(1u << modifier);
            }
        }
    }
    return true;
}

constexpr unsigned int modifierStateChanges =
    XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLatchMask | XkbModifierLockMask;

} // namespace

VelModifierKeyInfoProviderXcb::VelModifierKeyInfoProviderXcb()
{
    if (qApp) {
        if (SolvanePlatform::isX11()) {
            int opcode = 0;
            int errorBase = 0;
            int major = XkbMajorVersion;
            int minor = XkbMinorVersion;
            m_xkbAvailable =
                XkbQueryExtension(SolvanePlatform::x11Display(), &opcode, &m_xkbEv, &errorBase, &major, &minor);
        }
        if (m_xkbAvailable) {
            Display *display = SolvanePlatform::x11Display();
            XkbSelectEvents(display, XkbUseCoreKbd, XkbStateNotifyMask | XkbMapNotifyMask,
                            XkbStateNotifyMask | XkbMapNotifyMask);
            const unsigned long stateMask = modifierStateChanges | XkbPointerButtonMask;
            XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, stateMask, stateMask);
            // Sent before the keymap is read on the same connection: a
            // change after the read is then reported.
            XFlush(display);
            // The keymap is read through xkbcommon-x11 on the toolkit's own
            // connection, from the core keyboard's device.
            xcb_connection_t *connection = SolvanePlatform::xcbConnection();
            if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
                m_xkbDevice = xkb_x11_get_core_keyboard_device_id(connection);
            }
            xkbUpdateModifierMapping();
        }
    }

    // Only the three buttons: the server's button state stops at button 5,
    // and buttons 4 and 5 are the wheel's (a turn presses and releases
    // them), not the back and forward buttons (8 and 9), which no state
    // notification carries. XButton1 and XButton2 stay unknown on X11.
    m_xkbButtons.insert(Qt::LeftButton, Button1Mask);
    m_xkbButtons.insert(Qt::MiddleButton, Button2Mask);
    m_xkbButtons.insert(Qt::RightButton, Button3Mask);

    if (m_xkbAvailable) {
        // Zeroed: a failed request leaves the record as it was, which then
        // reads as "nothing held".
        XkbStateRec state {};
        if (XkbGetState(SolvanePlatform::x11Display(), XkbUseCoreKbd, &state) == Success) {
            // The base modifiers are those of the keys held down; the
            // effective ones (mods) also contain latched and locked
            // modifiers, which would make a locked Caps Lock look pressed.
            xkbModifierStateChanged(state.base_mods, state.latched_mods, state.locked_mods);
            xkbButtonStateChanged(state.ptr_buttons);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

VelModifierKeyInfo::StateSource VelModifierKeyInfoProviderXcb::stateSource(Qt::Key key) const
{
    // The server reports every change of every mapped key, focus or not.
    return knowsKey(key) ? VelModifierKeyInfo::WindowSystem : VelModifierKeyInfo::NoSource;
}

VelModifierKeyInfoProviderXcb::~VelModifierKeyInfoProviderXcb()
{
    if (m_xkbAvailable && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool VelModifierKeyInfoProviderXcb::setKeyLatched(Qt::Key key, bool latched)
{
    if (!m_xkbModifiers.contains(key)) {
        return false;
    }
    const unsigned int mask = m_xkbModifiers.value(key);
    Display *display = SolvanePlatform::x11Display();
    if (!XkbLatchModifiers(display, XkbUseCoreKbd, mask, latched ? mask : 0)) {
        return false;
    }
    // Qt never flushes Xlib's output buffer: without this the request
    // would stay in it while the caller has been told it was sent.
    XFlush(display);
    return true;
}

bool VelModifierKeyInfoProviderXcb::setKeyLocked(Qt::Key key, bool locked)
{
    if (!m_xkbModifiers.contains(key)) {
        return false;
    }
    const unsigned int mask = m_xkbModifiers.value(key);
    Display *display = SolvanePlatform::x11Display();
    if (!XkbLockModifiers(display, XkbUseCoreKbd, mask, locked ? mask : 0)) {
        return false;
    }
    XFlush(display);
    return true;
}

bool VelModifierKeyInfoProviderXcb::nativeEventFilter(const QByteArray &eventType, void *message,
                                                      SolvanePlatform::NativeEventResult *)
{
    if (!m_xkbAvailable || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto *event = static_cast<const XkbWireEvent *>(message);
    // Synthetic events (bit 0x80) are taken like real ones.
    if ((event->any.response_type & 0x7f) != m_xkbEv) {
        return false;
    }
    const Holder keep(this);
    if (event->any.xkbType == XkbMapNotify) {
        xkbUpdateModifierMapping();
    } else if (event->any.xkbType == XkbStateNotify) {
        // Copied: a receiver of the signals may run a nested event loop, and
        // the toolkit's buffer for this event does not have to outlive it.
        const xcb_xkb_state_notify_event_t state = event->state_notify;
        // One notification may report modifier and button changes at once;
        // both tables follow it.
        if (state.changed & modifierStateChanges) {
            xkbModifierStateChanged(state.baseMods, state.latchedMods, state.lockedMods);
        }
        if (state.changed & XkbPointerButtonMask) {
            xkbButtonStateChanged(state.ptrBtnState);
        }
    }
    return false;
}

void VelModifierKeyInfoProviderXcb::xkbUpdateModifierMapping()
{
    if (!m_xkbAvailable) {
        return;
    }
    if (!xkbContext() || m_xkbDevice < 0) {
        return;
    }
    // The whole keymap as the server has it now. Xlib's cached copy cannot
    // be used: the toolkit's connection consumes the map notifications that
    // would refresh it, so it keeps answering from the old mapping.
    xcb_connection_t *connection = SolvanePlatform::xcbConnection();
    // Asked first: its reply comes with the keymap's, not after one more
    // round trip.
    const xcb_get_modifier_mapping_cookie_t modifierMapping = xcb_get_modifier_mapping(connection);
    const std::unique_ptr<xkb_keymap, SolvaneXkb::KeymapDeleter> keymap(
        xkb_x11_keymap_new_from_device(xkbContext(), connection, m_xkbDevice, XKB_KEYMAP_COMPILE_NO_FLAGS));
    SolvaneXkb::ModifierMap modifierMap;
    // Read in any case: an unread reply would stay queued.
    const bool modifierMapRead = readModifierMap(connection, modifierMapping, &modifierMap);
    if (!keymap || !modifierMapRead) {
        // The last mapping read stays the best known.
        qCWarning(SOLVANE_LOG) << "Cannot read the keyboard's keymap from the X server";
        return;
    }
    m_xkbModifiers.clear();
    QVector<Qt::Key> mapped;
    for (const auto &entry : SolvaneXkb::keyMasks(keymap.get(), &modifierMap)) {
        m_xkbModifiers.insert(entry.first, entry.second);
        mapped.append(entry.first);
    }
    // The base writes the whole table before announcing anything.
    setKnownKeys(mapped);
    updateStateSources();
}

void VelModifierKeyInfoProviderXcb::xkbModifierStateChanged(unsigned char mods, unsigned char latched_mods,
                                                            unsigned char locked_mods)
{
    KeyStates states;
    for (auto it = m_xkbModifiers.cbegin(); it != m_xkbModifiers.cend(); ++it) {
        if (!knowsKey(it.key())) {
            continue;
        }
        const ModifierStates newState = stateFromMasks(it.value(), mods, latched_mods, locked_mods);
        states.append(qMakePair(it.key(), newState));
    }
    updateKeyStates(states);
}

void VelModifierKeyInfoProviderXcb::xkbButtonStateChanged(unsigned short ptr_buttons)
{
    ButtonStates states;
    for (auto it = m_xkbButtons.cbegin(); it != m_xkbButtons.cend(); ++it) {
        states.append(qMakePair(it.key(), bool(ptr_buttons & it.value())));
    }
    updateButtonStates(states);
}
