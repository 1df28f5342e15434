// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Under a Wayland compositor without the data-control global the clipboard
// falls back to the toolkit's, once, with one warning.
#include "clipboardbackendaccess.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "qtclipboard_p.h"
#include "testcompositor.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using SolvaneClipboard::QtClipboard;

// Qt Test runs the slots in the order of declaration. fallsBackOnce() has to stay first, because
// it expects to be the one that creates the facade and sees its warning.
class WaylandClipboardFallbackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fallsBackOnce()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // Installed before the first call of instance(), which chooses the backend and prints the
        // warning.
        MessageRecorder recorder;
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<QtClipboard>(clipboard));
        // Repeated calls must neither choose a backend again nor repeat the warning.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(VelSystemClipboard::instance(), clipboard);
        }
        QCOMPARE(recorder.count(QtWarningMsg,
                                QStringLiteral("Clipboard: the compositor offers no data-control protocol; the "
                                               "clipboard goes through the toolkit, which sees it only while a window "
                                               "of the application has keyboard focus")),
                 1);
        // The warning counted above is also the only message of any kind.
        QCOMPARE(recorder.messages().size(), 1);
    }

    void forwardsToToolkit()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("toolkit"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // The same object is seen on both sides, so nothing is copied on the way.
        QCOMPARE(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), mime);
    }
};

// Written out instead of QTEST_MAIN, because the compositor must be running before QGuiApplication
// connects to it.
int main(int argc, char **argv)
{
    // Declared before the application object, so it is destroyed after it.
    TestCompositor compositor;
    // sync() also covers the clipboard's connection of its own.
    compositor.addRoundtrip(&PeerProcess::roundTripClipboardConnections);
    if (!compositor.start()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    WaylandClipboardFallbackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "waylandclipboardfallbacktest.moc"
