// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A clipboard history with a shortcut that copies the chosen entry back,
// and a warning while Caps Lock is on.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane

ApplicationWindow {
    id: window

    width: 480
    height: 360
    visible: true
    title: qsTr("Solvane quick start")

    ModifierKeyInfo {
        id: keys
    }

    // The texts the clipboard held, newest first.
    ListModel {
        id: history
    }

    Connections {
        function onChanged(mode) {
            if (mode !== Clipboard.Clipboard) {
                return;
            }
            // Read without blocking: another application may take its time.
            Clipboard.readText(Clipboard.Clipboard, result => {
                if (result.status === Clipboard.Data && result.text.length > 0) {
                    history.insert(0, { content: result.text });
                }
            });
        }

        target: Clipboard
    }

    Shortcut {
        sequence: copyShortcut.sequence
        enabled: historyView.currentIndex >= 0
        onActivated: Clipboard.setText(history.get(historyView.currentIndex).content)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12

        Label {
            objectName: "capsLockWarning"
            Layout.fillWidth: true
            // Under Wayland the state is known once a window of the
            // application has had keyboard focus.
            text: {
                if (keys.capsLock.source === ModifierKeyInfo.NoSource) {
                    return qsTr("Caps Lock: not known yet");
                }
                return keys.capsLock.locked ? qsTr("Caps Lock is on") : qsTr("Caps Lock is off");
            }
            color: keys.capsLock.locked ? "firebrick" : palette.windowText
            font.bold: keys.capsLock.locked
        }

        RowLayout {
            Layout.fillWidth: true

            Label {
                text: qsTr("Copy the chosen entry with:")
            }

            ShortcutField {
                id: copyShortcut

                objectName: "copyShortcut"
                Layout.fillWidth: true
                sequence: "Ctrl+Shift+C"
            }
        }

        ListView {
            id: historyView

            objectName: "history"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: history

            delegate: ItemDelegate {
                required property int index
                required property string content

                width: ListView.view.width
                text: content
                highlighted: ListView.isCurrentItem
                onClicked: ListView.view.currentIndex = index
            }

            Label {
                anchors.centerIn: parent
                visible: historyView.count === 0
                text: qsTr("Copy some text: it shows here.")
            }
        }
    }
}
