// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

// ColorUtils against the library's functions called from C++ with every
// argument written out: the same results, for QML colours given as names,
// strings and Qt.rgba() values, with the C++ default arguments.
TestCase {
    name: "ColorUtils"

    // Each row calls ColorUtils.<fn>(...args) and the C++ function with
    // full, the arguments with the defaults of the C++ declaration added.
    function test_sameAsCpp_data() {
        const teal = Qt.rgba(0.2, 0.6, 0.55, 1)
        const glass = Qt.rgba(0.9, 0.3, 0.1, 0.25)
        return [
            { tag: "hue", fn: "hue", args: ["#336699"], full: ["#336699"] },
            { tag: "hue of a grey", fn: "hue", args: ["grey"], full: ["grey"] },
            { tag: "chroma", fn: "chroma", args: [teal], full: [teal] },
            { tag: "luma", fn: "luma", args: ["orange"], full: ["orange"] },
            { tag: "hcyColor, default alpha", fn: "hcyColor", args: [0.3, 0.7, 0.4], full: [0.3, 0.7, 0.4, 1.0] },
            { tag: "hcyColor, alpha", fn: "hcyColor", args: [1.3, 0.2, 0.9, 0.5], full: [1.3, 0.2, 0.9, 0.5] },
            { tag: "contrastRatio", fn: "contrastRatio", args: ["black", "#ffffff"], full: ["black", "#ffffff"] },
            { tag: "lighten, defaults", fn: "lighten", args: [teal], full: [teal, 0.5, 1.0] },
            { tag: "lighten, default chroma", fn: "lighten", args: [teal, 0.2], full: [teal, 0.2, 1.0] },
            { tag: "lighten", fn: "lighten", args: [teal, 0.2, 0.3], full: [teal, 0.2, 0.3] },
            { tag: "darken, defaults", fn: "darken", args: ["#c08040"], full: ["#c08040", 0.5, 1.0] },
            { tag: "darken, negative", fn: "darken", args: ["#c08040", -0.4, 2], full: ["#c08040", -0.4, 2] },
            { tag: "shade, default chroma", fn: "shade", args: [teal, 0.1], full: [teal, 0.1, 0.0] },
            { tag: "shade", fn: "shade", args: [teal, -0.1, 0.2], full: [teal, -0.1, 0.2] },
            { tag: "tint", fn: "tint", args: ["white", "navy", 0.3], full: ["white", "navy", 0.3] },
            { tag: "mix", fn: "mix", args: ["red", glass, 0.6], full: ["red", glass, 0.6] },
            { tag: "overlayColors, default mode", fn: "overlayColors", args: ["#204060", glass],
              full: ["#204060", glass, ColorUtils.SourceOver] },
            { tag: "overlayColors, multiply", fn: "overlayColors", args: ["#204060", glass, ColorUtils.Multiply],
              full: ["#204060", glass, ColorUtils.Multiply] },
            { tag: "overlayColors, screen", fn: "overlayColors", args: ["#204060", glass, ColorUtils.Screen],
              full: ["#204060", glass, ColorUtils.Screen] },
        ]
    }

    function test_sameAsCpp(data) {
        const expected = TestSupport.colorFunction(data.fn, data.full)
        verify(expected !== undefined, "the C++ side knows " + data.fn)
        const actual = ColorUtils[data.fn].apply(ColorUtils, data.args)
        if (typeof expected === "number") {
            // Both are the same double: the wrapper only passes it on.
            compare(actual, expected)
        } else {
            verify(Qt.colorEqual(actual, expected), actual + " is not " + expected)
            compare(actual.a, expected.a)
        }
    }

    // The numbers QML passes arrive as the library's values: the ends of
    // each scale, and the composition modes with QPainter's numbering (a
    // mode that differs from SourceOver gives another colour).
    function test_knownValues() {
        compare(ColorUtils.luma("black"), 0)
        compare(ColorUtils.luma("white"), 1)
        compare(ColorUtils.contrastRatio("black", "white"), 21)
        compare(ColorUtils.chroma("grey"), 0)
        verify(Qt.colorEqual(ColorUtils.mix("red", "blue", 0), "red"))
        verify(Qt.colorEqual(ColorUtils.mix("red", "blue", 1), "blue"))
        const glass = Qt.rgba(0, 0, 1, 0.5)
        verify(!Qt.colorEqual(ColorUtils.overlayColors("red", glass, ColorUtils.Multiply),
                              ColorUtils.overlayColors("red", glass)))
        verify(Qt.colorEqual(ColorUtils.overlayColors("red", glass, ColorUtils.Destination), "red"))
    }
}
