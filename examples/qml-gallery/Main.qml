// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Every type of the module Solvane at work on one page: the clipboard's
// history, the modifier and lock keys, a shortcut field, the colour
// functions and the desktop's dark or light preference.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane

ApplicationWindow {
    id: window

    // The colours the colour functions start from.
    readonly property color baseColor: "#3a6ea5"
    readonly property color otherColor: "#e0a030"
    // The names of the keys, as ModifierKeyInfo's groups are called.
    readonly property var keyNames: ["shift", "control", "alt", "meta", "capsLock", "numLock"]
    readonly property var keyTitles: ["Shift", "Control", "Alt", "Meta", "Caps Lock", "Num Lock"]
    readonly property var samples: ["Solvane", "A text copied from the gallery", "https://example.org/"]
    property int sampleIndex: 0
    property int shortcutUses: 0

    // Drives the page into a state that shows each type at work, for the
    // screenshot; returns how long to let the event loop run before it.
    function showcase() {
        history.clear();
        sampleIndex = 0;
        sampleTimer.start();
        keys.capsLock.setLocked(true);
        keys.shift.setLatched(true);
        shortcutField.sequence = "Ctrl+Shift+S";
        lastEdited.text = qsTr("Last recorded: %1").arg("Ctrl+Shift+S");
        return 800;
    }

    // Undoes what would outlive the gallery.
    function endShowcase() {
        keys.capsLock.setLocked(false);
        keys.shift.setLatched(false);
    }

    function copySample() {
        Clipboard.setText(samples[sampleIndex % samples.length]);
        sampleIndex += 1;
    }

    function stateText(key) {
        if (!key.known) {
            return qsTr("not reported");
        }
        const parts = [];
        if (key.pressed) {
            parts.push(qsTr("pressed"));
        }
        if (key.latched) {
            parts.push(qsTr("latched"));
        }
        if (key.locked) {
            parts.push(qsTr("locked"));
        }
        return parts.length > 0 ? parts.join(", ") : qsTr("up");
    }

    width: 1000
    height: 480
    visible: true
    title: qsTr("Solvane QML gallery")

    ModifierKeyInfo {
        id: keys
    }

    ListModel {
        id: history
    }

    Timer {
        id: sampleTimer

        interval: 150
        repeat: true
        onTriggered: {
            window.copySample();
            if (window.sampleIndex >= window.samples.length) {
                stop();
            }
        }
    }

    Connections {
        function onChanged(mode) {
            if (mode !== Clipboard.Clipboard) {
                return;
            }
            Clipboard.readText(Clipboard.Clipboard, result => {
                if (result.status === Clipboard.Data && result.text.length > 0) {
                    history.insert(0, { content: result.text });
                }
            });
        }

        target: Clipboard
    }

    Shortcut {
        sequence: shortcutField.sequence
        onActivated: window.shortcutUses += 1
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 12
        columns: 3
        rowSpacing: 12
        columnSpacing: 12

        GroupBox {
            title: qsTr("Clipboard history")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.rowSpan: 2
            Layout.preferredWidth: 1

            ColumnLayout {
                anchors.fill: parent

                ListView {
                    id: historyView

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: history

                    delegate: ItemDelegate {
                        required property string content

                        width: ListView.view.width
                        text: content
                    }

                    Label {
                        anchors.centerIn: parent
                        visible: historyView.count === 0
                        text: qsTr("Copy some text: it shows here.")
                    }
                }

                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: qsTr("Types offered: %1").arg(Clipboard.formats.length > 0 ? Array.from(Clipboard.formats).join(", ") : qsTr("none"))
                }

                Button {
                    text: qsTr("Copy a sample")
                    onClicked: window.copySample()
                }
            }
        }

        GroupBox {
            title: qsTr("Modifier keys")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                width: parent.width
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    font.bold: true
                    color: keys.capsLock.locked ? "firebrick" : palette.windowText
                    text: {
                        if (keys.capsLock.source === ModifierKeyInfo.NoSource) {
                            return qsTr("Caps Lock: not known yet");
                        }
                        return keys.capsLock.locked ? qsTr("Caps Lock is on") : qsTr("Caps Lock is off");
                    }
                }

                GridLayout {
                    columns: 2

                    Repeater {
                        model: window.keyNames.length

                        Label {
                            required property int index

                            Layout.row: index
                            Layout.column: 0
                            text: window.keyTitles[index]
                        }
                    }

                    Repeater {
                        model: window.keyNames.length

                        Label {
                            required property int index
                            readonly property ModifierKey key: keys[window.keyNames[index]]

                            Layout.row: index
                            Layout.column: 1
                            // Re-evaluated when any part of the key changes:
                            // the binding follows what stateText() reads.
                            text: window.stateText(key)
                            font.bold: key.pressed || key.latched || key.locked
                        }
                    }
                }

                RowLayout {
                    Button {
                        text: keys.capsLock.locked ? qsTr("Unlock Caps Lock") : qsTr("Lock Caps Lock")
                        enabled: keys.capsLock.known
                        // A request: the label follows when the window
                        // system reports the new state.
                        onClicked: keys.capsLock.setLocked(!keys.capsLock.locked)
                    }

                    Button {
                        text: qsTr("Latch Shift")
                        enabled: keys.shift.known && !keys.shift.latched
                        onClicked: keys.shift.setLatched(true)
                    }
                }
            }
        }

        GroupBox {
            title: qsTr("Shortcut")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                width: parent.width
                spacing: 8

                Label {
                    text: qsTr("Click to record, Escape to cancel:")
                }

                ShortcutField {
                    id: shortcutField

                    Layout.fillWidth: true
                    sequence: "Ctrl+K"
                    onEdited: sequence => lastEdited.text = qsTr("Last recorded: %1").arg(sequence)
                }

                Label {
                    id: lastEdited

                    text: qsTr("Nothing recorded yet")
                }

                Label {
                    text: qsTr("Typed since the start: %1").arg(window.shortcutUses)
                }
            }
        }

        GroupBox {
            title: qsTr("Colour functions")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            GridLayout {
                width: parent.width
                columns: 2
                rowSpacing: 8

                Repeater {
                    model: [
                        { name: qsTr("base"), color: window.baseColor },
                        { name: qsTr("lighten"), color: ColorUtils.lighten(window.baseColor, 0.4) },
                        { name: qsTr("darken"), color: ColorUtils.darken(window.baseColor, 0.4) },
                        { name: qsTr("shade"), color: ColorUtils.shade(window.baseColor, 0.2, 0.1) },
                        { name: qsTr("mix"), color: ColorUtils.mix(window.baseColor, window.otherColor, 0.5) },
                        { name: qsTr("tint"), color: ColorUtils.tint(window.baseColor, window.otherColor, 0.3) },
                    ]

                    RowLayout {
                        required property var modelData

                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 20
                            color: parent.modelData.color
                            border.color: palette.mid
                        }

                        Label {
                            text: parent.modelData.name
                        }
                    }
                }

                Label {
                    Layout.columnSpan: 2
                    text: qsTr("Contrast with white: %1:1, luma %2")
                        .arg(ColorUtils.contrastRatio(window.baseColor, "white").toFixed(2))
                        .arg(ColorUtils.luma(window.baseColor).toFixed(3))
                }
            }
        }

        GroupBox {
            title: qsTr("Desktop appearance")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            Rectangle {
                anchors.fill: parent
                color: ColorScheme.prefersDark ? "#202428" : "#f4f4f0"
                border.color: palette.mid

                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 6

                    Label {
                        color: ColorScheme.prefersDark ? "#f4f4f0" : "#202428"
                        text: {
                            switch (ColorScheme.systemPreference) {
                            case ColorScheme.PreferDark:
                                return qsTr("The desktop prefers dark");
                            case ColorScheme.PreferLight:
                                return qsTr("The desktop prefers light");
                            default:
                                return qsTr("The desktop states no preference");
                            }
                        }
                    }
                    RowLayout {
                        spacing: 6
                        // The accent colour with a lighter and a darker one, as a page
                        // would derive its highlights.
                        Repeater {
                            model: DesktopAppearance.accentColor.valid
                                   ? [DesktopAppearance.accentColor, ColorUtils.lighten(DesktopAppearance.accentColor, 0.3),
                                      ColorUtils.darken(DesktopAppearance.accentColor, 0.3)]
                                   : []
                            Rectangle {
                                required property color modelData
                                width: 24
                                height: 16
                                color: modelData
                            }
                        }
                        Label {
                            color: ColorScheme.prefersDark ? "#f4f4f0" : "#202428"
                            text: DesktopAppearance.accentColor.valid
                                  ? qsTr("accent %1").arg(DesktopAppearance.accentColor.toString())
                                  : qsTr("no accent colour")
                        }
                    }
                    Label {
                        color: ColorScheme.prefersDark ? "#f4f4f0" : "#202428"
                        text: (DesktopAppearance.contrast === DesktopAppearance.Contrast.High
                               ? qsTr("high contrast") : qsTr("no contrast preference")) + ", " +
                              (DesktopAppearance.reducedMotion === DesktopAppearance.Motion.Reduced
                               ? qsTr("reduced motion") : qsTr("no motion preference"))
                    }
                }
            }
        }
    }
}
