// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A burst of offer events while the GUI thread sits in a blocking read,
// against a real compositor (headless sway): a silent owner holds the read
// for a second, meanwhile another client sets a selection with 200 types of
// 4000 bytes each. On the toolkit's connection, which nobody reads during
// that second, the burst overflows the socket, the compositor drops the
// connection, and the toolkit ends the process. The clipboard has to live
// through it and keep working.
//
// sway writes such a burst in one go and drops a client as soon as its
// socket is full, which about 180 KB fill: however fast a client reads, it
// may lose its connection to the burst (wl-paste --watch does). So the
// clipboard either gets the whole offer or loses its connection of its own
// and connects again; either way the toolkit's connection stays intact.
#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "peerprocess.h"
#include "waylandclipboard_p.h"

#include "solvane_platform_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <memory>

#include <wayland-client.h>

using SolvaneClipboard::WaylandClipboard;

namespace {

QString wlCopy()
{
    return QStringLiteral("wl-copy");
}

QString wlPaste()
{
    return QStringLiteral("wl-paste");
}

} // namespace

class WaylandClipboardFloodTest : public QObject
{
    Q_OBJECT

private:
    VelSystemClipboard *m_clipboard = nullptr;
    QTemporaryFile m_content;

    // datacontrolpeer owning the clipboard with arguments, already started;
    // or null if it failed to start.
    std::unique_ptr<QProcess> startPeer(const QStringList &arguments)
    {
        auto peer = std::make_unique<QProcess>();
        peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer->start(QStringLiteral(DATACONTROLPEER),
                    QStringList {QStringLiteral("--content"), m_content.fileName()} + arguments);
        if (!peer->waitForStarted()) {
            return nullptr;
        }
        return peer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(m_content.open());
        QCOMPARE(m_content.write("flood content"), qint64(13));
        QVERIFY(m_content.flush());
        m_clipboard = VelSystemClipboard::instance();
        auto *wayland = backendOf<WaylandClipboard>(m_clipboard);
        QVERIFY(wayland);
        QVERIFY(wayland->isValid());
    }

    void offerFloodDuringBlockingRead()
    {
        const QString silentType = QStringLiteral("application/x-solvane-silent");
        std::unique_ptr<QProcess> silent =
            startPeer({QStringLiteral("--behaviour"), QStringLiteral("silent"), silentType});
        QVERIFY(silent);
        QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->mimeData(QClipboard::Clipboard) &&
                                     m_clipboard->mimeData(QClipboard::Clipboard)->formats() ==
                                         QStringList {silentType},
                                 10000);
        const QMimeData *held = m_clipboard->mimeData(QClipboard::Clipboard);
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);

        // The flood starts, and the read blocks the GUI thread for the
        // owner's silence (a second: ample for the peer to set its selection,
        // which takes some milliseconds).
        constexpr int floodTypes = 200;
        std::unique_ptr<QProcess> flood =
            startPeer({QStringLiteral("--flood"), QString::number(floodTypes), QStringLiteral("text/plain")});
        QVERIFY(flood);
        QCOMPARE(held->data(silentType), QByteArray());
        QVERIFY(flood->waitForReadyRead(10000));
        QCOMPARE(flood->readLine(), QByteArray("ready\n"));

        // Alive, with the toolkit's connection intact; the change is the
        // flood's offer, whole, or the loss of the connection of its own.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 10000);
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);
        auto *wayland = backendOf<WaylandClipboard>(m_clipboard);
        // (While it waits to connect again, the toolkit clipboard answers.)
        const QMimeData *flooded = wayland->isValid() ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
        if (flooded) {
            // Whole: every type there, in whatever order the answering side
            // keeps them (the toolkit's clipboard, which may answer around a
            // reconnect, does not keep the owner's).
            const QStringList formats = flooded->formats();
            QCOMPARE(formats.size(), floodTypes + 1);
            QVERIFY(formats.contains(QStringLiteral("text/plain")));
            QCOMPARE(std::count_if(formats.cbegin(), formats.cend(),
                                   [](const QString &type) {
                                       return type.size() == 4000;
                                   }),
                     floodTypes);
            QCOMPARE(flooded->data(QStringLiteral("text/plain")), QByteArray("flood content"));
        }

        // Once the flood's selection has gone (its owner may survive its own
        // burst, or not), the clipboard works on: own content is served,
        // foreign content read.
        PeerProcess::stop(flood);
        // Connecting again may have to wait for the flood's selection to go.
        QTRY_VERIFY_WITH_TIMEOUT(wayland->isValid(), 15000);
        QVERIFY(wayland->connection() && wayland->connection()->isOwn());
        auto *own = new QMimeData;
        own->setText(QStringLiteral("own after the flood"));
        m_clipboard->setMimeData(own, QClipboard::Clipboard);
        QCOMPARE(PeerProcess::run(wlPaste(), {QStringLiteral("--no-newline")}), QByteArray("own after the flood"));

        std::unique_ptr<QProcess> copier =
            PeerProcess::start(wlCopy(), {QStringLiteral("--foreground")}, "foreign after the flood");
        QVERIFY(copier);
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign after the flood"),
                                  10000);
        PeerProcess::stop(copier);
        PeerProcess::stop(silent);
    }
};

QTEST_MAIN(WaylandClipboardFloodTest)
#include "waylandclipboardfloodtest.moc"
