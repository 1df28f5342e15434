// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// KeySequenceRecorder bound to the test's window through Window.window,
// recording shortcuts typed by the window system's own tools (xdotool on
// X11, wtype on Wayland), with the sequence as native and portable text.
import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

TestCase {
    id: testCase

    property KeySequenceRecorder doomed: null

    name: "KeySequenceRecorder"
    when: windowShown
    width: 200
    height: 100

    KeySequenceRecorder {
        id: recorder

        window: testCase.Window.window
        multiKeyShortcutsAllowed: false
    }

    KeySequenceRecorder {
        id: unbound
    }

    SignalSpy {
        id: gotSpy

        target: recorder
        signalName: "gotKeySequence"
    }

    SignalSpy {
        id: recordingSpy

        target: recorder
        signalName: "recordingChanged"
    }

    SignalSpy {
        id: sequenceSpy

        target: recorder
        signalName: "currentKeySequenceChanged"
    }

    function initTestCase() {
        // Keys reach a Wayland window only while it has keyboard focus.
        tryVerify(() => testCase.Window.window.active);
    }

    function init() {
        recorder.portableText = "";
        recorder.escapeCancels = false;
        gotSpy.clear();
        recordingSpy.clear();
        sequenceSpy.clear();
    }

    function cleanup() {
        recorder.cancelRecording();
        // Every typing tool has finished, and none failed.
        tryVerify(() => TestKeys.idle);
        compare(TestKeys.failures, 0);
    }

    function test_windowBinding() {
        verify(recorder.window === testCase.Window.window);
        compare(unbound.window, null);
        ignoreWarning("Cannot record without a window");
        unbound.startRecording();
        verify(!unbound.recording);
        unbound.window = testCase.Window.window;
        verify(unbound.window === testCase.Window.window);
        unbound.window = null;
    }

    function test_text_data() {
        return [
            { tag: "Ctrl+Shift+K", portable: "Ctrl+Shift+K" },
            { tag: "two combinations", portable: "Ctrl+K, Ctrl+D" },
            { tag: "empty", portable: "" },
        ];
    }

    function test_text(data) {
        recorder.portableText = "Alt+X";
        sequenceSpy.clear();
        recorder.portableText = data.portable;
        compare(recorder.portableText, data.portable);
        compare(recorder.nativeText, data.portable);
        compare(sequenceSpy.count, 1);
        verify(!recorder.recording);
    }

    function test_records_data() {
        return [
            { tag: "Ctrl+A", modifiers: ["ctrl"], key: "a", portable: "Ctrl+A" },
            { tag: "Ctrl+Shift+X", modifiers: ["ctrl", "shift"], key: "x", portable: "Ctrl+Shift+X" },
            { tag: "Alt+F5", modifiers: ["alt"], key: "F5", portable: "Alt+F5" },
            { tag: "F2 alone", modifiers: [], key: "F2", portable: "F2" },
        ];
    }

    function test_records(data) {
        recorder.startRecording();
        verify(recorder.recording);
        verify(recorder.isRecording);
        compare(recordingSpy.count, 1);
        verify(TestKeys.typeShortcut(data.modifiers, data.key));
        gotSpy.wait();
        verify(!recorder.recording);
        compare(recordingSpy.count, 2);
        compare(recorder.portableText, data.portable);
        compare(recorder.nativeText, data.portable);
        // The signal carries the sequence itself, which a Shortcut takes.
        compare(String(gotSpy.signalArguments[0][0]), data.portable);
    }

    // A recorder that goes while it records gives the keyboard back: the
    // next recording, by another recorder, gets the keys.
    function test_destroyedWhileRecording() {
        doomed = Qt.createQmlObject("import Solvane; KeySequenceRecorder {}", testCase);
        doomed.window = testCase.Window.window;
        doomed.startRecording();
        verify(doomed.recording);
        doomed.destroy();
        // A property of an object type lets go of the object it held.
        tryVerify(() => doomed === null);
        recorder.startRecording();
        verify(TestKeys.typeShortcut(["ctrl"], "q"));
        gotSpy.wait();
        compare(recorder.portableText, "Ctrl+Q");
    }

    // Escape is a key like any other, unless escapeCancels is set; then it
    // ends the recording as cancelRecording() does.
    function test_escape_data() {
        return [
            { tag: "recorded", escapeCancels: false, portable: "Esc", got: 1 },
            { tag: "cancels", escapeCancels: true, portable: "Ctrl+O", got: 0 },
        ];
    }

    function test_escape(data) {
        recorder.portableText = "Ctrl+O";
        recorder.escapeCancels = data.escapeCancels;
        recorder.startRecording();
        verify(TestKeys.typeShortcut([], "Escape"));
        tryCompare(recorder, "recording", false);
        compare(recorder.portableText, data.portable);
        compare(gotSpy.count, data.got);
    }
}
