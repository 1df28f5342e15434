// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A shortcut editor for a settings page: a button that shows the shortcut
// and records a new one when clicked, and a Cancel button while it records.
// Escape cancels, too. A finished recording sets sequence and emits
// edited(sequence); a cancelled one leaves both alone.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane

RowLayout {
    id: root

    // The shortcut in portable form ("Ctrl+S"), as Shortcut.sequence and
    // Settings take it. Recording replaces it, as typing replaces a
    // TextField's text.
    property string sequence
    // Shown while there is no shortcut.
    property string placeholderText: qsTr("None")
    // The recorder's policies.
    property alias modifierlessAllowed: recorder.modifierlessAllowed
    property alias multiKeyShortcutsAllowed: recorder.multiKeyShortcutsAllowed
    property alias modifierOnlyAllowed: recorder.modifierOnlyAllowed
    readonly property alias recording: recorder.recording
    // What the field shows: the shortcut as the platform writes it, or the
    // keys typed so far while recording.
    readonly property alias nativeText: recorder.nativeText

    signal edited(string sequence)

    function startRecording() {
        recorder.startRecording();
    }

    function cancelRecording() {
        recorder.cancelRecording();
    }

    onSequenceChanged: recorder.portableText = root.sequence
    Component.onCompleted: recorder.portableText = root.sequence

    KeySequenceRecorder {
        id: recorder

        window: root.Window.window
        escapeCancels: true

        onGotKeySequence: {
            root.sequence = recorder.portableText;
            root.edited(root.sequence);
        }
    }

    Button {
        id: fieldButton

        objectName: "shortcutButton"
        Layout.fillWidth: true
        highlighted: recorder.recording
        text: {
            if (recorder.recording) {
                return recorder.nativeText.length > 0 ? recorder.nativeText : qsTr("Type a shortcut…");
            }
            return recorder.nativeText.length > 0 ? recorder.nativeText : root.placeholderText;
        }
        onClicked: {
            if (!recorder.recording) {
                recorder.startRecording();
            }
        }
    }

    Button {
        id: cancelButton

        objectName: "cancelButton"
        visible: recorder.recording
        text: qsTr("Cancel")
        onClicked: recorder.cancelRecording()
    }
}
