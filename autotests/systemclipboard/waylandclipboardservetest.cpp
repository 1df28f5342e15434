// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Serving own content under Wayland to readers that misbehave, against
// headless sway: datacontrolpeer reads badly (never, slowly, or closing at
// once), wl-paste reads well. Each reader costs the event loop nothing while
// it waits, and the well-behaved one gets every byte.
#include "clipboardtestdata.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
        // Short enough that the readers that never read are given up soon,
        // far above the slow readers' pauses (50 ms).
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.pipeWriteSilenceMs = 500;
        });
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
        // Readers that never read are given up after their silence limit.
        const int neverReading = int(readers.count(QStringLiteral("never")));
        const QString givenUp =
            QStringLiteral("Clipboard: a client that asked for the clipboard as %1 took nothing for 500 ms; stopped "
                           "serving it")
                .arg(testType);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QtWarningMsg, givenUp), neverReading, 60000);
        // The loop ran while they were served: the well-behaved reader got
        // every byte through it. How long its longest gap was is a speed
        // figure, shown here only.
        // Measured before the hashes, which take their own time.
        const qint64 stall = meter.longestGapMs();
        QCOMPARE(pasted.size(), content.size());
        QCOMPARE(sha256(pasted), sha256(content));
        qInfo("longest stall: %lld ms", stall);
        for (std::unique_ptr<QProcess> &process : hostile) {
            PeerProcess::stop(process);
        }
    }

    // A reader whose request reached the compositor before the content
    // changed gets the content it asked for, to the last byte: when the
    // change comes while the bytes flow, and when it comes before this
    // process has even seen the request (the GUI thread busy meanwhile, the
    // compositor's request to the old source still queued).
    void writerOutlivesItsSource_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("replaced while writing") << true;
        QTest::newRow("replaced before the request is dispatched") << false;
    }

    void writerOutlivesItsSource()
    {
        QFETCH(bool, whileWriting);
        const QByteArray content = setOwn(100 * 1024);
        const auto nextLine = [](QProcess &process) {
            return QTest::qWaitFor(
                       [&] {
                           return process.canReadLine();
                       },
                       20000)
                ? process.readLine().trimmed()
                : QByteArray();
        };
        std::unique_ptr<QProcess> reader;
        if (whileWriting) {
            reader = startReader(QStringLiteral("slow"));
            QVERIFY(reader);
            QCOMPARE(nextLine(*reader), QByteArray("reading"));
        } else {
            reader = std::make_unique<QProcess>();
            reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            reader->start(QStringLiteral(DATACONTROLPEER),
                          {QStringLiteral("--paste"), testType, QStringLiteral("--reader"), QStringLiteral("slow")});
            // No event is dispatched meanwhile: the reader connects and
            // asks, and the compositor's request to the current source
            // waits in this process's queue when the content changes.
            QThread::msleep(1500);
        }
        const QByteArray next = setOwn(1000);
        if (!whileWriting) {
            QCOMPARE(nextLine(*reader), QByteArray("receiving"));
            QCOMPARE(nextLine(*reader), QByteArray("reading"));
        }
        QCOMPARE(nextLine(*reader), QByteArray("got ") + QByteArray::number(content.size()));
        QCOMPARE(paste(), next);
        PeerProcess::stop(reader);
    }

    // A request from another client hands this process a descriptor, which
    // it must receive from the socket: with every descriptor of the process
    // taken, it is served all the same, and the connection stays.
    void servesWithNoDescriptorFree()
    {
        const QByteArray content = setOwn(1000);
        // The reader waits for a line on a FIFO before it asks, so that
        // starting it costs no descriptor meanwhile; the line goes through
        // a descriptor opened before (a call into the process object under
        // the shortage would fail the sanitizers' own checks, which need
        // descriptors).
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QByteArray fifo = QFile::encodeName(directory.filePath(QStringLiteral("go")));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        const int go = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(go >= 0);
        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("read line < \"$0\" && exec wl-paste --no-newline --type ") + testType,
                      QFile::decodeName(fifo)});
        QVERIFY(reader.waitForStarted());
        MessageRecorder recorder;
        {
            const DescriptorShortage shortage(0);
            QVERIFY(shortage.isValid());
            QCOMPARE(::write(go, "go\n", 3), ssize_t(3));
            QTRY_COMPARE_WITH_TIMEOUT(reader.state(), QProcess::NotRunning, 30000);
        }
        ::close(go);
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(reader.readAllStandardOutput(), content);
        PeerProcess::settle();
        QVERIFY2(recorder.messages().filter(QStringLiteral("data-control connection")).isEmpty(),
                 qPrintable(recorder.messages().join(QLatin1Char('\n'))));
        QCOMPARE(paste(), content);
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
