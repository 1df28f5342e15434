// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The QML quick start (examples/qml-quickstart) as a user meets it under
// X11: the Caps Lock line follows the key, text copied by another client
// (xclip) joins the history, and a shortcut recorded in its field copies
// the chosen entry back.
import QtQuick
import QtQuick.Controls
import QtTest
import Solvane
import SolvaneTestSupport

TestCase {
    id: testCase

    property ApplicationWindow window: null

    name: "QuickStart"

    function initTestCase() {
        const component = Qt.createComponent(Qt.resolvedUrl("../../examples/qml-quickstart/Main.qml"));
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window);
        // The shortcut acts on key presses of the focused window; with no
        // window manager on the display, the window asks for the focus.
        window.requestActivate();
        tryVerify(() => window.active);
    }

    function cleanupTestCase() {
        tryVerify(() => TestKeys.idle);
        compare(TestKeys.failures, 0);
        window.destroy();
    }

    function test_capsLockLine() {
        const line = findChild(window.contentItem, "capsLockWarning");
        verify(line);
        compare(line.text, "Caps Lock is off");
        verify(TestKeys.xdotool(["key", "Caps_Lock"]));
        tryCompare(line, "text", "Caps Lock is on");
        verify(TestKeys.xdotool(["key", "Caps_Lock"]));
        tryCompare(line, "text", "Caps Lock is off");
    }

    function test_copiesChosenEntryWithRecordedShortcut() {
        const history = findChild(window.contentItem, "history");
        const field = findChild(window.contentItem, "copyShortcut");
        verify(history);
        verify(field);
        compare(field.sequence, "Ctrl+Shift+C");

        verify(TestKeys.xclipCopy("from another client"));
        tryCompare(history, "count", 1);

        mouseClick(findChild(field, "shortcutButton"));
        verify(field.recording);
        verify(TestKeys.typeShortcut(["ctrl", "shift"], "y"));
        tryCompare(field, "sequence", "Ctrl+Shift+Y");
        verify(!field.recording);

        // Taking the clipboard ends the other client's copy.
        Clipboard.setText("copied here");
        tryCompare(history, "count", 2);
        tryVerify(() => TestKeys.idle);
        // Newest first: the other client's text is now the second entry,
        // whose delegate comes with the view's next layout.
        tryVerify(() => history.itemAtIndex(1) !== null);
        mouseClick(history.itemAtIndex(1));
        compare(history.currentIndex, 1);
        compare(history.currentItem.text, "from another client");

        verify(TestKeys.typeShortcut(["ctrl", "shift"], "y"));
        tryVerify(() => Clipboard.text(Clipboard.Clipboard) === "from another client");
        // The copy back is content of this process: it joins the history.
        tryCompare(history, "count", 3);
    }
}
