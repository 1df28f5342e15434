// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// ModifierKeyInfo under X11, driven by xdotool: each key's parts as
// bindings see them, and the latch and lock requests, whose properties
// follow only when the X server reports the new state.
import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

TestCase {
    id: testCase

    name: "ModifierKeyInfo"

    ModifierKeyInfo {
        id: keys
    }

    // What a page binds to: a Caps Lock warning, a Num Lock indicator and
    // the like.
    QtObject {
        id: view

        property bool shiftPressed: keys.shift.pressed
        property bool controlPressed: keys.control.pressed
        property bool shiftLatched: keys.shift.latched
        property bool capsLockLocked: keys.capsLock.locked
        property bool numLockLocked: keys.numLock.locked
        property bool middleButton: (keys.pressedButtons & Qt.MiddleButton) !== 0
    }

    SignalSpy {
        id: partSpy
    }

    SignalSpy {
        id: otherSpy
    }

    function cleanup() {
        // Nothing of a test stays for the next: the server's state outlives
        // the object.
        for (const name of ["capsLock", "numLock"]) {
            if (keys[name].locked) {
                verify(keys[name].setLocked(false));
                tryCompare(keys[name], "locked", false);
            }
        }
        if (keys.shift.latched) {
            verify(keys.shift.setLatched(false));
            tryCompare(keys.shift, "latched", false);
        }
    }

    function test_knownFromTheStart_data() {
        return [
            { tag: "Shift", key: "shift", code: Qt.Key_Shift },
            { tag: "Control", key: "control", code: Qt.Key_Control },
            { tag: "Alt", key: "alt", code: Qt.Key_Alt },
            { tag: "Meta", key: "meta", code: Qt.Key_Meta },
            { tag: "Caps Lock", key: "capsLock", code: Qt.Key_CapsLock },
            { tag: "Num Lock", key: "numLock", code: Qt.Key_NumLock },
        ];
    }

    function test_knownFromTheStart(data) {
        const key = keys[data.key];
        compare(key.key, data.code);
        verify(key.known);
        compare(key.source, ModifierKeyInfo.WindowSystem);
        verify(keys.knownKeys.indexOf(data.code) >= 0);
        verify(!key.pressed);
        verify(!key.latched);
        verify(!key.locked);
    }

    // A lock key toggled on the keyboard: its locked part follows, once for
    // each change, and the other lock key's parts stay as they are.
    function test_lockKeyFromKeyboard_data() {
        return [
            { tag: "Caps Lock", key: "capsLock", other: "numLock", keysym: "Caps_Lock", bound: "capsLockLocked" },
            { tag: "Num Lock", key: "numLock", other: "capsLock", keysym: "Num_Lock", bound: "numLockLocked" },
        ];
    }

    function test_lockKeyFromKeyboard(data) {
        const key = keys[data.key];
        partSpy.target = key;
        partSpy.signalName = "lockedChanged";
        partSpy.clear();
        otherSpy.target = keys[data.other];
        otherSpy.signalName = "lockedChanged";
        otherSpy.clear();

        verify(TestKeys.xdotool(["key", data.keysym]));
        partSpy.wait();
        verify(key.locked);
        verify(view[data.bound]);

        // The other key's toggle comes after any further notification of
        // the first: the counts are final once it is seen.
        verify(TestKeys.xdotool(["key", data.keysym === "Caps_Lock" ? "Num_Lock" : "Caps_Lock"]));
        otherSpy.wait();
        compare(partSpy.count, 1);
        verify(keys[data.other].locked);
        verify(!key.latched);

        verify(TestKeys.xdotool(["key", data.keysym]));
        tryCompare(view, data.bound, false);
        compare(partSpy.count, 2);
    }

    function test_pressed_data() {
        return [
            { tag: "Shift", key: "shift", keysym: "Shift_L", bound: "shiftPressed" },
            { tag: "Control", key: "control", keysym: "Control_L", bound: "controlPressed" },
        ];
    }

    function test_pressed(data) {
        verify(TestKeys.xdotool(["keydown", data.keysym]));
        tryCompare(view, data.bound, true);
        verify(!keys[data.key].locked);
        verify(TestKeys.xdotool(["keyup", data.keysym]));
        tryCompare(view, data.bound, false);
    }

    function test_pressedButtons() {
        verify(TestKeys.xdotool(["mousedown", "2"]));
        tryCompare(view, "middleButton", true);
        verify(keys.isButtonPressed(Qt.MiddleButton));
        verify(!keys.isButtonPressed(Qt.LeftButton));
        verify(TestKeys.xdotool(["mouseup", "2"]));
        tryCompare(view, "middleButton", false);
        compare(keys.pressedButtons, Qt.NoButton);
    }

    // Requests through the key's group and through the object: the part
    // changes only when the server reports it back, never inside the call.
    function test_requests_data() {
        return [
            { tag: "Shift latched", key: "shift", code: Qt.Key_Shift, part: "latched", bound: "shiftLatched", viaKey: true },
            { tag: "Shift latched by key code", key: "shift", code: Qt.Key_Shift, part: "latched", bound: "shiftLatched", viaKey: false },
            { tag: "Caps Lock locked", key: "capsLock", code: Qt.Key_CapsLock, part: "locked", bound: "capsLockLocked", viaKey: true },
            { tag: "Num Lock locked by key code", key: "numLock", code: Qt.Key_NumLock, part: "locked", bound: "numLockLocked", viaKey: false },
        ];
    }

    function test_requests(data) {
        const key = keys[data.key];
        const request = on => {
            if (data.part === "latched") {
                return data.viaKey ? key.setLatched(on) : keys.setLatched(data.code, on);
            }
            return data.viaKey ? key.setLocked(on) : keys.setLocked(data.code, on);
        };
        partSpy.target = key;
        partSpy.signalName = data.part + "Changed";
        partSpy.clear();

        verify(request(true));
        compare(key[data.part], false);
        compare(partSpy.count, 0);
        partSpy.wait();
        verify(key[data.part]);
        verify(view[data.bound]);
        verify(!key.pressed);

        verify(request(false));
        verify(key[data.part]);
        tryCompare(view, data.bound, false);
        compare(partSpy.count, 2);
    }
}
