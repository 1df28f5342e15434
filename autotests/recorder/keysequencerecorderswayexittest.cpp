// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Objects that own Wayland proxies, still alive when the application object
// goes away, deleted afterwards: on a real compositor (headless sway with a
// virtual keyboard), a recorder that was recording in a window and a
// modifier-key object. The deletes after the application must neither crash
// nor touch the display that died with it.
#include <KeySequenceRecorder>
#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstdio>

namespace {

// sway maps (and focuses) a window only once it has content.
class PaintedWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

bool roundTrip()
{
    auto *display = static_cast<wl_display *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    return display && wl_display_roundtrip(display) >= 0 && wl_display_get_error(display) == 0;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    KeySequenceRecorder *recorder = nullptr;
    KeySequenceRecorder *idleRecorder = nullptr;
    VelModifierKeyInfo *info = nullptr;
    bool ok = true;
    {
        QGuiApplication app(argc, argv);
        if (QGuiApplication::platformName() != QLatin1String("wayland")) {
            fail("not on wayland");
            return 1;
        }
        PaintedWindow window;
        window.resize(200, 100);
        window.show();
        ok = QTest::qWaitForWindowExposed(&window) || fail("window never exposed");
        ok = ok &&
            (QTest::qWaitFor(
                 [&] {
                     return window.isActive();
                 },
                 5000) ||
             fail("window never active"));

        // Parentless, bound to the window; one of them records, so that an
        // inhibitor exists besides the shared manager.
        recorder = new KeySequenceRecorder(&window);
        idleRecorder = new KeySequenceRecorder(&window);
        recorder->startRecording();
        ok = ok && (recorder->isRecording() || fail("not recording"));
        info = new VelModifierKeyInfo;
        ok = ok && (roundTrip() || fail("connection broken"));
        ok = ok && (roundTrip() || fail("connection broken"));
        // The window goes before the application, the recorders stay.
    }
    delete recorder;
    delete idleRecorder;
    delete info;
    std::printf(ok ? "PASS\n" : "FAIL\n");
    return ok ? 0 : 1;
}
