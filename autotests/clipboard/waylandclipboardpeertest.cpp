// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Whole exchanges with another data-control client through the test
// compositor, once per data-control protocol it offers: large content both
// ways, the primary selection, a silent owner and descriptors. The peer is
// datacontrolpeer, speaking the same protocol.
#include "clipboardbackendaccess.h"
#include "clipboardownerfixture.h"
#include "clipboardtestdata.h"
#include "datacontrolconnection_p.h"
#include "datacontroltestprotocol.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "testcompositor.h"
#include "waylandclipboard_p.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>

using SolvaneClipboard::WaylandClipboard;

namespace {

// The fixed seed makes each run use the same bytes for a given size. Only whole 32-bit words are
// filled, so size must be a multiple of 4: a size of 10 would fill two words and leave the last
// two bytes uninitialized.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(4242);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / int(sizeof(quint32)));
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

const QString testType = QStringLiteral("application/x-solvane-test");

} // namespace

class WaylandClipboardPeerTest : public DataControlProtocolTest, protected ClipboardOwnerFixture
{
    Q_OBJECT
public:
    WaylandClipboardPeerTest(TestCompositor *compositor, const DataControlTestProtocol &protocol)
        : DataControlProtocolTest(compositor, protocol), ClipboardOwnerFixture(protocol.peerArguments())
    { }

private:
    // The peer's read of type from mode, or null when it failed.
    QByteArray paste(QClipboard::Mode mode, const QString &type)
    {
        // When own content is pasted, the peer reads from this very process while this call waits
        // for it.
        return PeerProcess::run(QStringLiteral(DATACONTROLPEER),
                                peerArguments(mode) << QStringLiteral("--paste") << type);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy needs the argument type registered to record the mode, so this comes before
        // the spy is made.
        qRegisterMetaType<QClipboard::Mode>();
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<WaylandClipboard>(m_clipboard));
        m_changed = std::make_unique<QSignalSpy>(m_clipboard, &VelSystemClipboard::changed);
        // Without this, a run could pass without the clipboard having bound the protocol it is
        // meant to cover.
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
    }

    void largeContentBothWays_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void largeContentBothWays()
    {
        QFETCH(QClipboard::Mode, mode);
        // 64 MiB is 67108864 bytes, or 16777216 words for randomBytes(); 8 MiB divides evenly too.
        // Both far exceed a pipe's usual capacity, so the content has to cross in many pieces.
        const int size = qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK") ? 8 * 1024 * 1024 : 64 * 1024 * 1024;
        const QByteArray content = randomBytes(size);
        const QByteArray hash = sha256(content);

        std::unique_ptr<QProcess> peer = startPeer(mode, {testType}, content);
        QVERIFY(peer);
        // The peer serves the bytes on request, so it may be stopped only after this read.
        QCOMPARE(sha256(m_clipboard->mimeData(mode)->data(testType)), hash);
        PeerProcess::stop(peer);

        auto *mime = new QMimeData;
        mime->setData(testType, content);
        m_clipboard->setMimeData(mime, mode);
        PeerProcess::settle();
        // A failed paste gives null bytes, whose digest differs from the content's, so it fails
        // here as well.
        QCOMPARE(sha256(paste(mode, testType)), hash);
    }

    void textBothWays_data() { largeContentBothWays_data(); }

    void textBothWays()
    {
        QFETCH(QClipboard::Mode, mode);
        // Seven characters in eleven UTF-8 bytes: ü and ß take two each, ☃ three. Decoding them as
        // Latin-1 would give eleven characters and fail the comparison.
        const QByteArray text = QStringLiteral("Grüße ☃").toUtf8();
        std::unique_ptr<QProcess> peer = startPeer(mode, {QStringLiteral("text/plain;charset=utf-8")}, text);
        QVERIFY(peer);
        QCOMPARE(m_clipboard->text(mode), QString::fromUtf8(text));
        PeerProcess::stop(peer);

        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("own ☃"));
        m_clipboard->setMimeData(mime, mode);
        PeerProcess::settle();
        // QMimeData keeps setText() content as text/plain, so this also checks that own text is
        // offered with the explicit charset.
        QCOMPARE(paste(mode, QStringLiteral("text/plain;charset=utf-8")), QStringLiteral("own ☃").toUtf8());
    }

    // Two text types and two calls give up to four chances to wait for the owner. Exactly one
    // message, for the explicit charset, shows that neither the plain type nor the second call
    // reports another timeout.
    void silentOwnerCostsOneTimeout()
    {
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")},
                      "never sent", QStringLiteral("silent"));
        QVERIFY(peer);
        MessageRecorder recorder;
        const QString timeout =
            ClipboardTestData::silenceMessage(QClipboard::Clipboard, QStringLiteral("text/plain;charset=utf-8"));
        // QString comparison treats null and empty alike, so this checks only that no text came
        // back.
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QString());
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QString());
        QCOMPARE(recorder.messages(), QStringList {timeout});
        PeerProcess::stop(peer);
    }

    void noDescriptorLeaks()
    {
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {testType}, "foreign bytes");
        QVERIFY(peer);
        const QMimeData *foreign = m_clipboard->mimeData(QClipboard::Clipboard);
        QCOMPARE(foreign->data(testType), QByteArray("foreign bytes"));
        // Counted after a first read, so that descriptors opened once and then kept do not look
        // like leaks. One left behind per read would raise the count by 200.
        const int before = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(foreign->data(testType), QByteArray("foreign bytes"));
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), before);
        PeerProcess::stop(peer);

        auto *mime = new QMimeData;
        mime->setData(testType, "own bytes");
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);
        PeerProcess::settle();
        QCOMPARE(paste(QClipboard::Clipboard, testType), QByteArray("own bytes"));
        // Counted anew for the serving side, again after one paste. Each request hands the owner a
        // descriptor to write to, which it must close; one kept each time would add 50.
        const int ownBefore = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(paste(QClipboard::Clipboard, testType), QByteArray("own bytes"));
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), ownBefore);
    }
};

int main(int argc, char **argv)
{
    // QTEST_MAIN would need a default constructor, which this class lacks: it takes a compositor
    // and a protocol.
    return execDataControlProtocolTest<WaylandClipboardPeerTest>(argc, argv);
}

#include "waylandclipboardpeertest.moc"
