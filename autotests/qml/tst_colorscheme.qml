// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

// ColorScheme against the desktop's own portal, which publishes the
// GSettings colour scheme: the singleton is there at once, with no
// preference, and follows the desktop when the portal answers.
TestCase {
    id: testCase
    name: "ColorScheme"

    // Made once the singleton exists: nothing here reads it before the test.
    Component {
        id: spyComponent
        SignalSpy {
            signalName: "systemPreferenceChanged"
        }
    }

    function initTestCase() {
        verify(TestSupport.setDesktopColorScheme("prefer-dark"))
    }

    function test_followsTheDesktop() {
        // Created by this first read without waiting for the portal: its
        // answer comes later, as a change.
        compare(ColorScheme.systemPreference, ColorScheme.NoPreference)
        compare(ColorScheme.prefersDark, false)
        // The library's numbering. Read after the first read only: reading
        // an enum may create the singleton too.
        compare([ColorScheme.NoPreference, ColorScheme.PreferDark, ColorScheme.PreferLight], [0, 1, 2])
        const spy = createTemporaryObject(spyComponent, testCase, { target: ColorScheme })
        // The portal and its backend start by activation on the first call.
        tryCompare(ColorScheme, "systemPreference", ColorScheme.PreferDark, 60000)
        compare(ColorScheme.prefersDark, true)
        compare(spy.count, 1)

        verify(TestSupport.setDesktopColorScheme("prefer-light"))
        tryCompare(ColorScheme, "systemPreference", ColorScheme.PreferLight, 60000)
        compare(ColorScheme.prefersDark, false)

        verify(TestSupport.setDesktopColorScheme("default"))
        tryCompare(ColorScheme, "systemPreference", ColorScheme.NoPreference, 60000)
    }
}
