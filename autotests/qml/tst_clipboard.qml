// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

import QtQuick
import QtTest
import Solvane
import SolvaneTestSupport

// Clipboard: its contract on every platform, with the application's own
// content; and under a Wayland compositor, foreign content from wl-copy,
// read without keyboard focus (no window is shown).
TestCase {
    id: testCase
    name: "Clipboard"

    SignalSpy {
        id: changedSpy
        target: Clipboard
        signalName: "changed"
    }

    SignalSpy {
        id: sizeSpy
        target: Clipboard
        signalName: "maximumReadSizeChanged"
    }

    function contains(list, value) {
        for (let i = 0; i < list.length; ++i) {
            if (list[i] === value)
                return true
        }
        return false
    }

    function bytesOf(buffer) {
        return Array.from(new Uint8Array(buffer))
    }

    function utf8(text) {
        const bytes = []
        const encoded = unescape(encodeURIComponent(text))
        for (let i = 0; i < encoded.length; ++i)
            bytes.push(encoded.charCodeAt(i))
        return bytes
    }

    // The read's result object, once its callback has run; the callback
    // must not have run inside the call that started the read.
    function finished(start) {
        const results = []
        verify(start(result => results.push(result)))
        compare(results.length, 0, "the callback ran inside the call")
        tryCompare(results, "length", 1, 30000)
        return results[0]
    }

    function init() {
        changedSpy.clear()
        sizeSpy.clear()
    }

    function cleanup() {
        TestSupport.stopCopies()
        // The default, whatever a failed test left behind.
        Clipboard.maximumReadSize = 512 * 1024 * 1024
    }

    function test_contract() {
        compare(Clipboard.available, true)
        compare(Clipboard.Clipboard, 0)
        compare(Clipboard.Selection, 1)
        compare([Clipboard.Data, Clipboard.NoSuchType, Clipboard.Failed], [0, 1, 2])
        compare(Clipboard.NoError, 0)
        compare(Clipboard.UnknownError, 11)
        compare(typeof Clipboard.hasText, "boolean")
        compare(typeof Clipboard.hasImage, "boolean")
        compare(typeof Clipboard.formats.length, "number")
        compare(typeof Clipboard.selectionFormats.length, "number")
        compare(Clipboard.maximumReadSize, 512 * 1024 * 1024)
    }

    function test_maximumReadSize_data() {
        return [
            { tag: "smaller", bytes: 4096, expected: 4096 },
            { tag: "negative", bytes: -5, expected: 0 },
            { tag: "beyond the largest", bytes: 4 * 1024 * 1024 * 1024, expected: 2 * 1024 * 1024 * 1024 - 4096 },
        ]
    }

    function test_maximumReadSize(data) {
        const before = Clipboard.maximumReadSize
        Clipboard.maximumReadSize = data.bytes
        compare(Clipboard.maximumReadSize, data.expected)
        compare(sizeSpy.count, 1)
        Clipboard.maximumReadSize = before
        compare(Clipboard.maximumReadSize, before)
    }

    // The application's own text, through each way of reading it.
    function test_ownText_data() {
        return [
            { tag: "clipboard", mode: Clipboard.Clipboard },
            { tag: "selection", mode: Clipboard.Selection },
        ]
    }

    function test_ownText(data) {
        if (data.mode === Clipboard.Selection && Qt.platform.pluginName === "offscreen")
            skip("the offscreen platform has no selection")
        const spy = changedSpy
        const text = "own text, " + data.tag + " \u00e9\u4e2d"
        Clipboard.setText(text, data.mode)
        tryVerify(() => spy.count > 0 && spy.signalArguments[spy.count - 1][0] === data.mode)
        compare(Clipboard.text(data.mode), text)
        if (data.mode === Clipboard.Clipboard)
            compare(Clipboard.hasText, true)

        const read = finished(cb => Clipboard.read(data.mode, "text/plain;charset=utf-8", cb))
        compare(read.status, Clipboard.Data)
        compare(read.error, Clipboard.NoError)
        compare(read.mode, data.mode)
        compare(read.mimeType, "text/plain;charset=utf-8")
        compare(read.text, text)
        compare(read.errorString, "")
        verify(read.data instanceof ArrayBuffer)
        compare(bytesOf(read.data), utf8(text))

        const readText = finished(cb => Clipboard.readText(data.mode, cb))
        compare(readText.status, Clipboard.Data)
        compare(readText.text, text)
        compare(bytesOf(readText.data), utf8(text))

        Clipboard.clear(data.mode)
        tryVerify(() => (data.mode === Clipboard.Clipboard ? Clipboard.formats : Clipboard.selectionFormats).length === 0)
    }

    function test_missingType() {
        Clipboard.setText("no image here")
        tryCompare(Clipboard, "hasText", true)
        const read = finished(cb => Clipboard.read(Clipboard.Clipboard, "image/png", cb))
        compare(read.status, Clipboard.NoSuchType)
        compare(read.error, Clipboard.NoError)
        compare(read.data.byteLength, 0)
        compare(read.text, "")
    }

    // A callback that throws is reported and does not stop later reads.
    function test_throwingCallback() {
        Clipboard.setText("thrown")
        ignoreWarning(/callback threw Error: on purpose/)
        let thrown = false
        verify(Clipboard.readText(Clipboard.Clipboard, () => {
            thrown = true
            throw new Error("on purpose")
        }))
        tryVerify(() => thrown)
        compare(finished(cb => Clipboard.readText(Clipboard.Clipboard, cb)).text, "thrown")
    }

    function test_notAFunction_data() {
        return [
            { tag: "read", start: () => Clipboard.read(Clipboard.Clipboard, "text/plain", "text") },
            { tag: "readText", start: () => Clipboard.readText(Clipboard.Clipboard, undefined) },
        ]
    }

    function test_notAFunction(data) {
        ignoreWarning(/the callback is not a function/)
        compare(data.start(), false)
    }

    function test_setImage_data() {
        const png = TestSupport.png(5, 3, "#3060c0")
        const path = TestSupport.saveFile("picture.png", png)
        return [
            { tag: "PNG bytes", image: png, ok: true },
            { tag: "path", image: path, ok: true },
            { tag: "file url in a string", image: "file://" + path, ok: true },
            { tag: "url", image: Qt.resolvedUrl("file://" + path), ok: true },
            { tag: "no image", image: new Uint8Array([1, 2, 3]).buffer, ok: false },
            { tag: "missing file", image: "file:///nonexistent/picture.png", ok: false },
            { tag: "other scheme", image: "https://example.invalid/picture.png", ok: false },
        ]
    }

    function test_setImage(data) {
        Clipboard.setText("before the image")
        tryCompare(Clipboard, "hasImage", false)
        if (!data.ok)
            ignoreWarning(/is no image that can be read/)
        compare(Clipboard.setImage(data.image), data.ok)
        if (!data.ok) {
            compare(Clipboard.text(Clipboard.Clipboard), "before the image")
            return
        }
        tryCompare(Clipboard, "hasImage", true)
        if (!TestSupport.wayland)
            return
        // Served as PNG, encoded from the image, to any reader.
        const read = finished(cb => Clipboard.read(Clipboard.Clipboard, "image/png", cb))
        compare(read.status, Clipboard.Data)
        const image = TestSupport.decode(read.data)
        compare([image.width, image.height], [5, 3])
        verify(Qt.colorEqual(image.color, "#3060c0"))
    }

    // Foreign content: wl-copy serves it, the compositor tells this client
    // through data-control without a focused window.
    function test_foreignText_data() {
        return [
            { tag: "clipboard", mode: Clipboard.Clipboard, primary: false },
            { tag: "selection", mode: Clipboard.Selection, primary: true },
        ]
    }

    function test_foreignText(data) {
        if (!TestSupport.wayland)
            skip("needs a Wayland compositor and wl-copy")
        const spy = changedSpy
        const text = "from wl-copy, " + data.tag + " \u00fc"
        verify(TestSupport.copy(text, "text/plain;charset=utf-8", data.primary))
        tryVerify(() => contains(data.primary ? Clipboard.selectionFormats : Clipboard.formats,
                                 "text/plain;charset=utf-8"), 30000)
        verify(spy.count > 0)
        compare(spy.signalArguments[spy.count - 1][0], data.mode)

        const read = finished(cb => Clipboard.read(data.mode, "text/plain;charset=utf-8", cb))
        compare(read.status, Clipboard.Data)
        compare(bytesOf(read.data), utf8(text))
        compare(read.text, text)
        compare(finished(cb => Clipboard.readText(data.mode, cb)).text, text)
        compare(Clipboard.text(data.mode), text)
    }

    // A failed read reaches the callback as a failure with its cause, and
    // no data: here more bytes than the limit.
    function test_foreignTooLarge() {
        if (!TestSupport.wayland)
            skip("needs a Wayland compositor and wl-copy")
        verify(TestSupport.copy("more than four bytes", "text/plain;charset=utf-8", false))
        tryVerify(() => contains(Clipboard.formats, "text/plain;charset=utf-8"), 30000)
        Clipboard.maximumReadSize = 4
        const read = finished(cb => Clipboard.read(Clipboard.Clipboard, "text/plain;charset=utf-8", cb))
        compare(read.status, Clipboard.Failed)
        compare(read.error, Clipboard.TooLarge)
        verify(read.errorString.length > 0)
        compare(read.data.byteLength, 0)
        compare(read.text, "")
    }

    function test_foreignPng() {
        if (!TestSupport.wayland)
            skip("needs a Wayland compositor and wl-copy")
        const png = TestSupport.png(7, 4, "#c04020")
        verify(TestSupport.copy(png, "image/png", false))
        tryCompare(Clipboard, "hasImage", true, 30000)
        verify(contains(Clipboard.formats, "image/png"))
        compare(Clipboard.hasText, false)

        const read = finished(cb => Clipboard.read(Clipboard.Clipboard, "image/png", cb))
        compare(read.status, Clipboard.Data)
        compare(read.mimeType, "image/png")
        compare(read.text, "")
        compare(bytesOf(read.data), bytesOf(png))
        const image = TestSupport.decode(read.data)
        compare([image.width, image.height], [7, 4])
        verify(Qt.colorEqual(image.color, "#c04020"))
    }
}
