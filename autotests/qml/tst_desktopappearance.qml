// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

// DesktopAppearance against the project's test portal, which states dark, an
// accent colour, high contrast and reduced motion: the singleton is there at
// once with nothing set, takes the portal's answer as changes, and follows
// the portal's change signals, each through its own notifier.
TestCase {
    id: testCase
    name: "DesktopAppearance"

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function initTestCase() {
        verify(TestSupport.startSettingsPortal(["--read", "uint:1", "--accent", "ddd:0.2,0.4,0.6",
                                                "--contrast", "uint:1", "--motion", "uint:1"]))
    }

    function test_1_followsThePortal() {
        // Created by this first read without waiting for the portal.
        compare(DesktopAppearance.colorScheme, DesktopAppearance.ColorPreference.NoPreference)
        verify(!DesktopAppearance.accentColor.valid)
        compare(DesktopAppearance.contrast, DesktopAppearance.Contrast.NoPreference)
        compare(DesktopAppearance.reducedMotion, DesktopAppearance.Motion.NoPreference)
        // The library's numbering, each value named with its enum.
        compare([DesktopAppearance.ColorPreference.PreferDark, DesktopAppearance.ColorPreference.PreferLight,
                 DesktopAppearance.Contrast.High, DesktopAppearance.Motion.Reduced], [1, 2, 1, 1])
        const changed = createTemporaryObject(spyComponent, testCase,
                                              { target: DesktopAppearance, signalName: "changed" })
        const contrastChanged = createTemporaryObject(spyComponent, testCase,
                                                      { target: DesktopAppearance, signalName: "contrastChanged" })

        tryCompare(DesktopAppearance, "reducedMotion", DesktopAppearance.Motion.Reduced, 60000)
        compare(DesktopAppearance.colorScheme, DesktopAppearance.ColorPreference.PreferDark)
        compare(DesktopAppearance.contrast, DesktopAppearance.Contrast.High)
        verify(Qt.colorEqual(DesktopAppearance.accentColor, Qt.rgba(0.2, 0.4, 0.6, 1)))
        // One answer, one change for all.
        compare(changed.count, 1)
        compare(contrastChanged.count, 1)

        verify(TestSupport.emitAppearanceSetting("contrast", 0))
        tryCompare(DesktopAppearance, "contrast", DesktopAppearance.Contrast.NoPreference, 60000)
        compare(contrastChanged.count, 2)
        compare(changed.count, 2)
        compare(DesktopAppearance.reducedMotion, DesktopAppearance.Motion.Reduced)
        compare(DesktopAppearance.colorScheme, DesktopAppearance.ColorPreference.PreferDark)
    }

    // What a page binds to: a value computed from the singleton's
    // properties follows them. Made in its test only, so that nothing reads
    // the singleton before test_1_followsThePortal (tests run in the order
    // of their names).
    Component {
        id: boundComponent
        Item {
            property bool calm: DesktopAppearance.reducedMotion === DesktopAppearance.Motion.Reduced
            property color accent: DesktopAppearance.accentColor.valid ? DesktopAppearance.accentColor : "gray"
        }
    }

    function test_2_bindingsFollow() {
        const bound = createTemporaryObject(boundComponent, testCase)
        tryCompare(bound, "calm", true, 60000)
        verify(Qt.colorEqual(bound.accent, Qt.rgba(0.2, 0.4, 0.6, 1)))
        verify(TestSupport.emitAppearanceSetting("reduced-motion", 0))
        tryCompare(bound, "calm", false, 60000)
    }
}
