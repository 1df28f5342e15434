// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

import QtQuick
import QtTest
import Solvane

// An application's QML against the installed module: each type is there
// and works.
TestCase {
    name: "InstalledModule"

    ShortcutField {
        id: field
        sequence: "Ctrl+S"
    }
    ModifierKeyInfo {
        id: keys
    }
    KeySequenceRecorder {
        id: recorder
    }

    function test_types() {
        compare(field.nativeText, "Ctrl+S")
        verify(keys.capsLock)
        verify(!recorder.recording)
        compare(DesktopAppearance.Contrast.High, 1)
        compare(ColorUtils.luma("white"), 1)
        verify(Qt.colorEqual(ColorUtils.mix("red", "blue", 1), "blue"))
        compare(ColorScheme.PreferDark, 1)
        compare(typeof ColorScheme.prefersDark, "boolean")
        compare(Clipboard.available, true)
        Clipboard.setText("from the installed module")
        compare(Clipboard.text(Clipboard.Clipboard), "from the installed module")
    }
}
