// A burst of offer events while the GUI thread sits in a blocking read,
// against a real compositor (headless sway): a silent owner holds the read
// for a second, meanwhile another client sets a selection with 200 types of
// 4000 bytes each. A connection that nobody reads during that second
// overflows, and the compositor drops it; the toolkit then ends the process.
// The clipboard has to live through it and keep working.
#include "peerprocess.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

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
        auto *wayland = qobject_cast<WaylandClipboard *>(m_clipboard);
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

        // Alive, and the flood's offer arrived whole.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 10000);
        const QMimeData *flooded = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(flooded);
        QCOMPARE(flooded->formats().size(), floodTypes + 1);
        QCOMPARE(flooded->formats().first(), QStringLiteral("text/plain"));
        QCOMPARE(flooded->formats().last().size(), 4000);
        QCOMPARE(flooded->data(QStringLiteral("text/plain")), QByteArray("flood content"));

        // The clipboard works on: own content is served, foreign content read.
        auto *own = new QMimeData;
        own->setText(QStringLiteral("own after the flood"));
        m_clipboard->setMimeData(own, QClipboard::Clipboard);
        QCOMPARE(PeerProcess::run(wlPaste(), {QStringLiteral("--no-newline")}), QByteArray("own after the flood"));
        QTRY_COMPARE(flood->state(), QProcess::NotRunning);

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
