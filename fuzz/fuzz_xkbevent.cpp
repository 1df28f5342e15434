// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// XKB notifications as the X server (or any client sending synthetic events)
// delivers them: sequences of 32-byte events, handed to the application's
// native event filters the way the toolkit does. The modifier-key state must
// follow the fields it reads and nothing may go wrong on any bytes.
#include "fuzzcheck.h"
#include "solvane_platform_p.h"
#include "velmodifierkeyinfo.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <X11/XKBlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int xkbEventBase = -1;
VelModifierKeyInfo *info = nullptr;

constexpr int eventSize = 32;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        qFatal("fuzz_xkbevent needs an X server (run it under testenv --xvfb)");
    }
    int opcode = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(SolvanePlatform::x11Display(), &opcode, &xkbEventBase, &errorBase, &major, &minor)) {
        qFatal("fuzz_xkbevent: the X server has no keyboard extension");
    }
    static VelModifierKeyInfo keyInfo;
    info = &keyInfo;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (size_t offset = 0; offset < size; offset += eventSize) {
        // The toolkit hands over whole 32-byte events; a short tail is padded.
        uint8_t event[eventSize] = {};
        std::memcpy(event, data + offset, std::min<size_t>(eventSize, size - offset));
        // Most events get the extension's code, so that they reach the
        // parser; bit 6 keeps the raw code to try foreign events too. Bit 7
        // is the sent-event flag either way.
        if (!(event[0] & 0x40)) {
            event[0] = uint8_t((event[0] & 0x80) | xkbEventBase);
        }

        SolvanePlatform::NativeEventResult result = 0;
        check(!dispatcher->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), event, &result));

        // Shift, Control and Caps Lock have fixed masks and stay known
        // whatever the notifications say.
        check(info->knowsKey(Qt::Key_Shift) && info->knowsKey(Qt::Key_Control) && info->knowsKey(Qt::Key_CapsLock));

        const bool isXkb = (event[0] & 0x7f) == xkbEventBase;
        if (!isXkb || event[1] != XkbStateNotify) {
            continue;
        }
        const uint8_t latchedMods = event[11];
        const uint8_t lockedMods = event[12];
        uint16_t ptrBtnState;
        uint16_t changed;
        std::memcpy(&ptrBtnState, event + 24, 2);
        std::memcpy(&changed, event + 26, 2);
        const uint8_t baseMods = event[10];
        if (changed & (XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLatchMask | XkbModifierLockMask)) {
            check(info->isKeyLatched(Qt::Key_Shift) == bool(latchedMods & ShiftMask));
            check(info->isKeyLocked(Qt::Key_CapsLock) == bool(lockedMods & LockMask));
            check(info->isKeyLocked(Qt::Key_Control) == bool(lockedMods & ControlMask));
            // Pressed means held down: the base modifiers, not the effective ones.
            check(info->isKeyPressed(Qt::Key_Shift) == bool(baseMods & ShiftMask));
        }
        // One notification may carry both kinds of change: buttons follow too.
        if (changed & XkbPointerButtonMask) {
            check(info->isButtonPressed(Qt::LeftButton) == bool(ptrBtnState & Button1Mask));
            check(info->isButtonPressed(Qt::MiddleButton) == bool(ptrBtnState & Button2Mask));
            check(info->isButtonPressed(Qt::RightButton) == bool(ptrBtnState & Button3Mask));
        }
        // Buttons 4 and 5 are the wheel's, and the back and forward buttons
        // are never in the state: whatever the bytes, those are not held.
        check(!info->isButtonPressed(Qt::XButton1) && !info->isButtonPressed(Qt::XButton2));
    }
    return 0;
}
