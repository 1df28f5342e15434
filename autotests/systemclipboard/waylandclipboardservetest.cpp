// Serving own content under Wayland to readers that misbehave, against
// headless sway: datacontrolpeer reads badly (never, slowly, or closing at
// once), wl-paste reads well. Each reader costs the event loop nothing while
// it waits, and the well-behaved one gets every byte.
#include "clipboardtestdata.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <vector>

using namespace ClipboardTestData;
using SolvaneClipboard::WaylandClipboard;

namespace {

const QString testType = QStringLiteral("application/x-solvane-test");

// A datacontrolpeer reading testType of the clipboard the way reader says,
// once its request is out.
std::unique_ptr<QProcess> startReader(const QString &reader)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(DATACONTROLPEER),
                   {QStringLiteral("--paste"), testType, QStringLiteral("--reader"), reader});
    const bool receiving = QTest::qWaitFor(
        [&] {
            return process->canReadLine();
        },
        10000);
    if (!receiving || process->readLine() != "receiving\n") {
        return nullptr;
    }
    return process;
}

// wl-paste's output of testType, the event loop running meanwhile.
QByteArray paste()
{
    return PeerProcess::run(QStringLiteral("wl-paste"),
                            {QStringLiteral("--no-newline"), QStringLiteral("--type"), testType}, QByteArray(), 60000);
}

} // namespace

class WaylandClipboardServeTest : public QObject
{
    Q_OBJECT

private:
    VelSystemClipboard *m_clipboard = nullptr;

    QByteArray setOwn(int size)
    {
        const QByteArray content = randomBytes(size);
        auto *mime = new QMimeData;
        mime->setData(testType, content);
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);
        PeerProcess::settle();
        return content;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(qobject_cast<WaylandClipboard *>(m_clipboard));
    }

    void hostileReadersCostNoLoopTime_data()
    {
        QTest::addColumn<QStringList>("readers");
        QTest::newRow("one that never reads") << QStringList {QStringLiteral("never")};
        QTest::newRow("one slow reader") << QStringList {QStringLiteral("slow")};
        QStringList closing;
        QStringList mixed;
        for (int i = 0; i < 20; ++i) {
            closing << QStringLiteral("close");
            mixed << QStringList {QStringLiteral("never"), QStringLiteral("slow"), QStringLiteral("close")}.at(i % 3);
        }
        QTest::newRow("twenty that close at once") << closing;
        QTest::newRow("twenty of every kind") << mixed;
    }

    void hostileReadersCostNoLoopTime()
    {
        QFETCH(QStringList, readers);
        const int size = qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK") ? 8 << 20 : 64 << 20;
        const QByteArray content = setOwn(size);

        MessageRecorder recorder;
        const LoopStallMeter meter;
        std::vector<std::unique_ptr<QProcess>> hostile;
        for (const QString &reader : qAsConst(readers)) {
            hostile.push_back(startReader(reader));
            QVERIFY(hostile.back());
        }
        // A well-behaved reader meanwhile gets every byte.
        const QByteArray pasted = paste();
        // Readers that never read are given up after their second of silence.
        const int neverReading = int(readers.count(QStringLiteral("never")));
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.count(QtWarningMsg, QStringLiteral("DataControlSource: timeout writing to pipe")), neverReading,
            10000);
        QTest::qWait(200);
        // Measured before the hashes, which take their own time.
        const qint64 stall = meter.longestGapMs();
        QCOMPARE(pasted.size(), content.size());
        QCOMPARE(sha256(pasted), sha256(content));
        qInfo("longest stall: %lld ms", stall);
        QVERIFY2(stall < 500, QByteArray::number(stall).constData());
        for (std::unique_ptr<QProcess> &process : hostile) {
            PeerProcess::stop(process);
        }
    }

    // A reader still reading when the content changes gets the content it
    // asked for, to the last byte.
    void writerOutlivesItsSource()
    {
        const QByteArray content = setOwn(100 * 1024);
        std::unique_ptr<QProcess> reader = startReader(QStringLiteral("slow"));
        QVERIFY(reader);
        const QByteArray next = setOwn(1000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return reader->canReadLine();
            },
            20000));
        QCOMPARE(reader->readLine().trimmed(), QByteArray("got ") + QByteArray::number(content.size()));
        QCOMPARE(paste(), next);
        PeerProcess::stop(reader);
    }

    // Serving many readers costs no descriptor once they are done.
    void noDescriptorLeaks()
    {
        const QByteArray content = setOwn(256 * 1024);
        QCOMPARE(paste(), content);
        const int before = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 50; ++i) {
            std::unique_ptr<QProcess> reader = startReader(QStringLiteral("close"));
            QVERIFY(reader);
            QTRY_COMPARE(reader->state(), QProcess::NotRunning);
            QCOMPARE(paste(), content);
        }
        PeerProcess::settle();
        QTRY_COMPARE(PeerProcess::openFileDescriptors(), before);
    }
};

QTEST_MAIN(WaylandClipboardServeTest)
#include "waylandclipboardservetest.moc"
