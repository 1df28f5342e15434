// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The first instance() while the current selection is larger than the
// compositor writes to a client in one go (100 types of 4000 bytes, under
// headless sway): sway drops the clipboard's connection of its own while it
// is set up. The clipboard is the Wayland one all the same, connects again
// like a running one, and works once the large selection has gone.
#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "peerprocess.h"
#include "solvane_platform_p.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include <wayland-client.h>

using SolvaneClipboard::WaylandClipboard;

class WaylandClipboardSetUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void droppedDuringSetUp()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QTemporaryFile content;
        QVERIFY(content.open());
        QCOMPARE(content.write("flood content"), qint64(13));
        QVERIFY(content.flush());
        auto flood = std::make_unique<QProcess>();
        flood->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        flood->start(QStringLiteral(DATACONTROLPEER),
                     {QStringLiteral("--content"), content.fileName(), QStringLiteral("--flood"), QStringLiteral("100"),
                      QStringLiteral("text/plain")});
        QVERIFY(flood->waitForReadyRead(20000));
        QCOMPARE(flood->readLine(), QByteArray("ready\n"));

        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        auto *wayland = backendOf<WaylandClipboard>(clipboard);
        QVERIFY(wayland);
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);

        PeerProcess::stop(flood);
        std::unique_ptr<QProcess> copier =
            PeerProcess::start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground")}, "after the flood");
        QVERIFY(copier);
        QTRY_VERIFY_WITH_TIMEOUT(wayland->isValid(), 15000);
        QVERIFY(wayland->connection() && wayland->connection()->isOwn());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Clipboard), QStringLiteral("after the flood"), 15000);
        PeerProcess::stop(copier);

        auto *own = new QMimeData;
        own->setText(QStringLiteral("own after the flood"));
        clipboard->setMimeData(own, QClipboard::Clipboard);
        QCOMPARE(PeerProcess::run(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}),
                 QByteArray("own after the flood"));
        QCOMPARE(VelSystemClipboard::instance(), clipboard);
    }
};

QTEST_MAIN(WaylandClipboardSetUpTest)
#include "waylandclipboardsetuptest.moc"
