// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfoprovider_xcb.h"

#include "solvane_platform_p.h"

#include <QGuiApplication>
#include <QVector>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

// How to find one key's real-modifier mask: a fixed mask, else the XKB
// virtual modifier of that name, else the modifiers the keysym is bound to.
struct ModifierDefinition
{
    Qt::Key key;
    unsigned int mask;
    const char *name;
    KeySym keysym;
};

QVector<ModifierDefinition> modifierTable()
{
    return {
        {Qt::Key_Shift, ShiftMask, nullptr, 0},
        {Qt::Key_Control, ControlMask, nullptr, 0},
        {Qt::Key_Alt, 0, "Alt", XK_Alt_L},
        {Qt::Key_Meta, 0, "Meta", XK_Meta_L},
        {Qt::Key_Super_L, 0, "Super", XK_Super_L},
        {Qt::Key_Hyper_L, 0, "Hyper", XK_Hyper_L},
        {Qt::Key_AltGr, 0, "AltGr", 0},
        {Qt::Key_NumLock, 0, "NumLock", XK_Num_Lock},
        {Qt::Key_CapsLock, LockMask, nullptr, 0},
        {Qt::Key_ScrollLock, 0, "ScrollLock", XK_Scroll_Lock},
    };
}

// The XKB notifications as the server sends them (32 bytes each).
struct XkbWireAny
{
    quint8 response_type;
    quint8 xkbType;
    quint16 sequence;
    quint32 time;
    quint8 deviceID;
};

struct XkbWireStateNotify
{
    quint8 response_type;
    quint8 xkbType;
    quint16 sequence;
    quint32 time;
    quint8 deviceID;
    quint8 mods;
    quint8 baseMods;
    quint8 latchedMods;
    quint8 lockedMods;
    quint8 group;
    qint16 baseGroup;
    qint16 latchedGroup;
    quint8 lockedGroup;
    quint8 compatState;
    quint8 grabMods;
    quint8 compatGrabMods;
    quint8 lookupMods;
    quint8 compatLoockupMods;
    quint16 ptrBtnState;
    quint16 changed;
    quint8 keycode;
    quint8 eventType;
    quint8 requestMajor;
    quint8 requestMinor;
};

struct XkbWireMapNotify
{
    quint8 response_type;
    quint8 xkbType;
    quint16 sequence;
    quint32 time;
    quint8 deviceID;
    quint8 ptrBtnActions;
    quint16 changed;
    quint8 minKeyCode;
    quint8 maxKeyCode;
    quint8 firstType;
    quint8 nTypes;
    quint8 firstKeySym;
    quint8 nKeySyms;
    quint8 firstKeyAct;
    quint8 nKeyActs;
    quint8 firstKeyBehavior;
    quint8 nKeyBehavior;
    quint8 firstKeyExplicit;
    quint8 nKeyExplicit;
    quint8 firstModMapKey;
    quint8 nModMapKeys;
    quint8 firstVModMapKey;
    quint8 nVModMapKeys;
    quint16 virtualMods;
    quint8 pad0[2];
};

union XkbWireEvent {
    XkbWireAny any;
    XkbWireMapNotify map_notify;
    XkbWireStateNotify state_notify;
};

static_assert(sizeof(XkbWireStateNotify) == 32, "StateNotify is 32 bytes on the wire");
static_assert(sizeof(XkbWireMapNotify) == 32, "MapNotify is 32 bytes on the wire");

constexpr unsigned int modifierStateChanges =
    XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLatchMask | XkbModifierLockMask;

// The real modifiers of the named virtual modifier; 0 when the description
// has no such name (or no names at all).
unsigned int xkbVirtualModifier(XkbDescPtr xkb, const char *name)
{
    if (!xkb->names) {
        return 0;
    }
    Display *display = xkb->dpy;
    for (int index = 0; index < XkbNumVirtualMods; ++index) {
        const Atom atom = xkb->names->vmods[index];
        if (atom == None) {
            continue;
        }
        char *atomName = XGetAtomName(display, atom);
        if (!atomName) {
            continue;
        }
        const bool matches = std::strcmp(atomName, name) == 0;
        XFree(atomName);
        if (matches) {
            unsigned int mask = 0;
            XkbVirtualModsToReal(xkb, 1u << index, &mask);
            return mask;
        }
    }
    return 0;
}

// The real modifiers that keys producing keysym are bound to, read from the
// description fetched for this update. Xlib's own keymap cache cannot be
// used for this: the toolkit's connection consumes the map notifications
// that would refresh it, so it keeps answering from the old mapping.
unsigned int keysymToModifiers(XkbDescPtr xkb, KeySym keysym)
{
    if (!xkb->map || !xkb->map->modmap || !xkb->map->key_sym_map || !xkb->map->syms) {
        return 0;
    }
    unsigned int mask = 0;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        const KeySym *syms = XkbKeySymsPtr(xkb, keycode);
        for (int i = XkbKeyNumSyms(xkb, keycode) - 1; i >= 0; --i) {
            if (syms[i] == keysym) {
                mask |= xkb->map->modmap[keycode];
                break;
            }
        }
    }
    return mask;
}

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
            (void)xkbUpdateModifierMapping();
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
            (void)xkbModifierStateChanged(state.base_mods, state.latched_mods, state.locked_mods);
            (void)xkbButtonStateChanged(state.ptr_buttons);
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
    if (event->any.xkbType == XkbMapNotify) {
        (void)xkbUpdateModifierMapping();
    } else if (event->any.xkbType == XkbStateNotify) {
        // Copied: a receiver of the signals may run a nested event loop, and
        // the toolkit's buffer for this event does not have to outlive it.
        const XkbWireStateNotify state = event->state_notify;
        // One notification may report modifier and button changes at once;
        // both tables follow it.
        if ((state.changed & modifierStateChanges) &&
            !xkbModifierStateChanged(state.baseMods, state.latchedMods, state.lockedMods)) {
            return false; // deleted by a receiver
        }
        if (state.changed & XkbPointerButtonMask) {
            (void)xkbButtonStateChanged(state.ptrBtnState);
        }
    }
    return false;
}

bool VelModifierKeyInfoProviderXcb::xkbUpdateModifierMapping()
{
    if (!m_xkbAvailable) {
        return true;
    }
    m_xkbModifiers.clear();
    const QVector<ModifierDefinition> table = modifierTable();
    QVector<Qt::Key> mapped;
    XkbDescPtr xkb = XkbGetKeyboard(SolvanePlatform::x11Display(), XkbAllComponentsMask, XkbUseCoreKbd);

    for (const ModifierDefinition &definition : table) {
        unsigned int mask = definition.mask;
        if (mask == 0) {
            if (!xkb) {
                continue;
            }
            if (definition.name) {
                mask = xkbVirtualModifier(xkb, definition.name);
            }
            if (mask == 0) {
                if (definition.keysym) {
                    mask = keysymToModifiers(xkb, definition.keysym);
                } else {
                    mask = keysymToModifiers(xkb, XK_Mode_switch) | keysymToModifiers(xkb, XK_ISO_Level3_Shift) |
                        keysymToModifiers(xkb, XK_ISO_Level3_Latch) | keysymToModifiers(xkb, XK_ISO_Level3_Lock);
                }
            }
            if (mask == 0) {
                continue;
            }
        }
        m_xkbModifiers.insert(definition.key, mask);
        mapped.append(definition.key);
    }
    if (xkb) {
        XkbFreeKeyboard(xkb, 0, True);
    }
    // The base writes the whole table before announcing anything.
    return setKnownKeys(mapped) && updateStateSources();
}

bool VelModifierKeyInfoProviderXcb::xkbModifierStateChanged(unsigned char mods, unsigned char latched_mods,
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
    return updateKeyStates(states);
}

bool VelModifierKeyInfoProviderXcb::xkbButtonStateChanged(unsigned short ptr_buttons)
{
    ButtonStates states;
    for (auto it = m_xkbButtons.cbegin(); it != m_xkbButtons.cend(); ++it) {
        states.append(qMakePair(it.key(), bool(ptr_buttons & it.value())));
    }
    return updateButtonStates(states);
}
