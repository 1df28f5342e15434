// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// ShortcutField on a settings page: shows the shortcut, records on click,
// and cancels through Escape or its Cancel button; the keys come from the
// window system's own tools (xdotool on X11, wtype on Wayland).
import QtQuick
import QtQuick.Controls
import QtTest
import Solvane
import SolvaneTestSupport

// The page holds the field: a TestCase is invisible, and so would be
// anything inside it, out of reach of the mouse.
Item {
    id: page

    width: 400
    height: 100

    ShortcutField {
        id: field

        width: 300
        sequence: "Ctrl+O"
        multiKeyShortcutsAllowed: false
    }

    SignalSpy {
        id: editedSpy

        target: field
        signalName: "edited"
    }

    TestCase {
        id: testCase

        readonly property Button shortcutButton: findChild(field, "shortcutButton")
        readonly property Button cancelButton: findChild(field, "cancelButton")

        name: "ShortcutField"
        when: windowShown

        function initTestCase() {
            // Keys reach a Wayland window only while it has keyboard focus.
            tryVerify(() => page.Window.window.active);
        }

        function init() {
            field.sequence = "Ctrl+O";
            editedSpy.clear();
        }

        function cleanup() {
            field.cancelRecording();
            tryVerify(() => TestKeys.idle);
            compare(TestKeys.failures, 0);
        }

        function test_shows_data() {
            return [
                { tag: "a shortcut", sequence: "Ctrl+Shift+P", shown: "Ctrl+Shift+P" },
                { tag: "none", sequence: "", shown: "None" },
            ];
        }

        function test_shows(data) {
            field.sequence = data.sequence;
            compare(shortcutButton.text, data.shown);
            compare(field.nativeText, data.sequence);
            verify(!cancelButton.visible);
            verify(!field.recording);
        }

        function test_recordsOnClick_data() {
            return [
                { tag: "Ctrl+S", modifiers: ["ctrl"], key: "s", portable: "Ctrl+S" },
                { tag: "Ctrl+Shift+P", modifiers: ["ctrl", "shift"], key: "p", portable: "Ctrl+Shift+P" },
            ];
        }

        function test_recordsOnClick(data) {
            mouseClick(shortcutButton);
            verify(field.recording);
            verify(cancelButton.visible);
            compare(shortcutButton.text, "Type a shortcut…");
            verify(TestKeys.typeShortcut(data.modifiers, data.key));
            editedSpy.wait();
            compare(editedSpy.count, 1);
            compare(editedSpy.signalArguments[0][0], data.portable);
            compare(field.sequence, data.portable);
            compare(shortcutButton.text, data.portable);
            verify(!field.recording);
            verify(!cancelButton.visible);
        }

        // However a recording is cancelled, the shortcut from before it
        // stays and edited() is not emitted.
        function test_cancels_data() {
            return [
                { tag: "Escape", escape: true },
                { tag: "Cancel button", escape: false },
            ];
        }

        function test_cancels(data) {
            mouseClick(shortcutButton);
            verify(field.recording);
            if (data.escape) {
                verify(TestKeys.typeShortcut([], "Escape"));
            } else {
                mouseClick(cancelButton);
            }
            tryCompare(field, "recording", false);
            compare(field.sequence, "Ctrl+O");
            compare(shortcutButton.text, "Ctrl+O");
            verify(!cancelButton.visible);
            compare(editedSpy.count, 0);
        }
    }
}
