// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Serving own content under Wayland to readers that misbehave, against
// headless sway: datacontrolpeer reads badly (never, slowly, or closing at
// once), wl-paste reads well. Each reader costs the event loop nothing while
// it waits, and the well-behaved one gets every byte.
#include "clipboardbackendaccess.h"
#include "clipboardtestdata.h"
#include "imageencoding_p.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "scopedsetting.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPixmap>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// wl-paste's output of type, the event loop running meanwhile.
QByteArray paste(const QString &type = testType)
{
    return PeerProcess::run(QStringLiteral("wl-paste"),
                            {QStringLiteral("--no-newline"), QStringLiteral("--type"), type}, QByteArray(), 60000);
}

// wl-paste reading type, left running.
std::unique_ptr<QProcess> startPaste(const QString &type)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline"), QStringLiteral("--type"), type});
    return process;
}

// The codec's name for an image type of own content.
QByteArray codecFor(const QString &type)
{
    return type == QStringLiteral("application/x-qt-image") ? QByteArray("PNG")
                                                            : type.mid(type.indexOf(QLatin1Char('/')) + 1).toLatin1();
}

// The image the real codec decodes from bytes read as type.
QImage decoded(const QByteArray &bytes, const QString &type)
{
    return QImage::fromData(bytes, codecFor(type).constData()).convertToFormat(QImage::Format_ARGB32);
}

// Watches the image encodings of own content through the library's debug
// lines, which a worker logs as it starts and ends each one: the formats
// started, those that ran on the GUI thread, and those done. The gate keeps
// each encoding of the held format that a worker starts until release(),
// inside the worker's own logging call; one started on the GUI thread is
// counted and never held, so that a test of it fails instead of hanging.
class EncodingGate
{
public:
    explicit EncodingGate(const QByteArray &held = QByteArray()) : m_state(std::make_shared<State>())
    {
        m_state->held = held;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_state = m_state;
        }
        m_previous = qInstallMessageHandler(&EncodingGate::handler);
        s_previous = m_previous;
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.debug=true"));
    }
    ~EncodingGate()
    {
        QLoggingCategory::setFilterRules(QString());
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            s_state.reset();
        }
        qInstallMessageHandler(m_previous);
        release();
    }
    EncodingGate(const EncodingGate &) = delete;
    EncodingGate &operator=(const EncodingGate &) = delete;

    void release()
    {
        m_state->open = true;
        m_state->gate.release(1 << 20);
    }
    QList<QByteArray> started() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->started;
    }
    QList<QByteArray> done() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->done;
    }
    int onGuiThread() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->onGuiThread;
    }

private:
    struct State
    {
        QByteArray held;
        std::mutex mutex;
        QList<QByteArray> started;
        QList<QByteArray> done;
        int onGuiThread = 0;
        std::atomic<bool> open {false};
        QSemaphore gate;
    };

    // "Clipboard: encoding an image of WxH as FORMAT" and "Clipboard:
    // encoded an image as FORMAT in ...".
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QString starting = QStringLiteral("Clipboard: encoding an image of ");
        static const QString ending = QStringLiteral("Clipboard: encoded an image as ");
        const bool start = message.startsWith(starting);
        const bool done = message.startsWith(ending);
        std::shared_ptr<State> state;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            state = s_state;
        }
        if (!state || type != QtDebugMsg || !(start || done)) {
            if (s_previous) {
                s_previous(type, context, message);
            }
            return;
        }
        const QByteArray format =
            (start ? message.section(QLatin1Char(' '), -1) : message.mid(ending.size()).section(QLatin1Char(' '), 0, 0))
                .toLatin1();
        const bool onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            (done ? state->done : state->started).append(format);
            state->onGuiThread += onGuiThread ? 1 : 0;
        }
        if (start && !onGuiThread && format == state->held && !state->open) {
            state->gate.acquire();
        }
    }

    static inline std::mutex s_mutex;
    static inline std::shared_ptr<State> s_state;
    static inline QtMessageHandler s_previous = nullptr;
    std::shared_ptr<State> m_state;
    QtMessageHandler m_previous = nullptr;
};

using KeptEncodingBytes =
    ScopedSetting<qint64, &SolvaneClipboard::keptEncodingBytes, &SolvaneClipboard::setKeptEncodingBytesForTesting,
                  SolvaneClipboard::defaultKeptEncodingBytes>;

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

    // testImage(), with text beside it, as own content of clipboard: as a
    // QImage, or as a QPixmap, which only the GUI thread may touch.
    static QImage setOwnImage(VelSystemClipboard *clipboard, bool asPixmap = false)
    {
        const QImage image = testImage();
        auto *mime = new QMimeData;
        if (asPixmap) {
            mime->setImageData(QPixmap::fromImage(image));
        } else {
            mime->setImageData(image);
        }
        mime->setText(QStringLiteral("beside the image"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        PeerProcess::settle();
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<WaylandClipboard>(m_clipboard));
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

    // Images are encoded off the GUI thread: while the slow XPM encoding is
    // held where it runs, the event loop goes on and serves other readers,
    // and the other formats are encoded beside it; once it goes on, its
    // reader gets the image too. Each format is encoded once for all that
    // asked for it meanwhile.
    void imageEncodingLeavesTheLoopFree_data()
    {
        QTest::addColumn<bool>("asPixmap");
        QTest::newRow("QImage") << false;
        QTest::newRow("QPixmap") << true;
    }

    void imageEncodingLeavesTheLoopFree()
    {
        QFETCH(bool, asPixmap);
        EncodingGate gate("XPM");
        const QImage image = setOwnImage(m_clipboard, asPixmap);
        const QStringList types {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image"),
                                 QStringLiteral("image/bmp"), QStringLiteral("image/xpm")};
        std::vector<std::unique_ptr<QProcess>> readers;
        for (const QString &type : types) {
            readers.push_back(startPaste(type));
        }
        const auto got = [&](int i) {
            QProcess &reader = *readers[size_t(i)];
            QTRY_COMPARE_WITH_TIMEOUT(reader.state(), QProcess::NotRunning, 60000);
            QCOMPARE(reader.exitCode(), 0);
            QCOMPARE(decoded(reader.readAllStandardOutput(), types[i]), image);
        };
        QTRY_VERIFY_WITH_TIMEOUT(gate.started().contains("XPM") || gate.onGuiThread() > 0, 20000);
        QCOMPARE(gate.onGuiThread(), 0);
        for (int i = 0; i < 3 && !QTest::currentTestFailed(); ++i) {
            got(i);
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        const LoopStallMeter meter;
        QTRY_VERIFY(meter.ticks() >= 5);
        QCOMPARE(paste(QStringLiteral("text/plain")), QByteArray("beside the image"));
        QCOMPARE(readers[3]->state(), QProcess::Running);
        QVERIFY(!gate.done().contains("XPM"));
        gate.release();
        got(3);
        if (QTest::currentTestFailed()) {
            return;
        }
        QList<QByteArray> started = gate.started();
        std::sort(started.begin(), started.end());
        QCOMPARE(started, (QList<QByteArray> {"BMP", "PNG", "XPM"}));
    }

    // What one content keeps of its encodings is bounded: an encoding that
    // fits is kept for later readers, one past the bound is served and
    // made again for the next reader.
    void keptEncodingsAreBounded_data()
    {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QList<QByteArray>>("encodings");
        QTest::newRow("both fit") << QStringLiteral("default") << QList<QByteArray> {"PNG", "BMP"};
        QTest::newRow("the second past the bound")
            << QStringLiteral("both less one") << QList<QByteArray> {"PNG", "BMP", "BMP"};
        QTest::newRow("none fits") << QStringLiteral("none") << QList<QByteArray> {"PNG", "PNG", "BMP", "BMP"};
    }

    void keptEncodingsAreBounded()
    {
        QFETCH(QString, bound);
        QFETCH(QList<QByteArray>, encodings);
        const auto encodedSize = [](const QImage &image, const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return qint64(bytes.size());
        };
        const qint64 both = encodedSize(testImage(), "PNG") + encodedSize(testImage(), "BMP");
        const KeptEncodingBytes kept(bound == QStringLiteral("default")    ? SolvaneClipboard::defaultKeptEncodingBytes
                                         : bound == QStringLiteral("none") ? 0
                                                                           : both - 1);
        EncodingGate gate;
        const QImage image = setOwnImage(m_clipboard);
        for (const QString &type : {QStringLiteral("image/png"), QStringLiteral("image/bmp")}) {
            for (int reader = 0; reader < 2; ++reader) {
                QCOMPARE(decoded(paste(type), type), image);
            }
        }
        QCOMPARE(gate.started(), encodings);
        QCOMPARE(gate.onGuiThread(), 0);
        // New content starts with nothing kept.
        setOwnImage(m_clipboard);
        QCOMPARE(decoded(paste(QStringLiteral("image/png")), QStringLiteral("image/png")), image);
        QCOMPARE(gate.started(), encodings + QList<QByteArray> {"PNG"});
    }

    // Content that goes while its image is encoded: replaced, the reader
    // that asked before still gets the image it asked for; with its
    // clipboard deleted, the reader's pipe is closed and the encoding's
    // bytes, when they come, are dropped.
    void contentGoesWhileEncoding_data()
    {
        QTest::addColumn<bool>("deleteClipboard");
        QTest::newRow("content replaced") << false;
        QTest::newRow("clipboard deleted") << true;
    }

    void contentGoesWhileEncoding()
    {
        QFETCH(bool, deleteClipboard);
        EncodingGate gate("XPM");
        // A clipboard of its own, to delete; the shared one only reads.
        std::unique_ptr<VelSystemClipboard> own;
        VelSystemClipboard *owner = m_clipboard;
        if (deleteClipboard) {
            own = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
            QVERIFY(backendOf<WaylandClipboard>(own.get())->isValid());
            owner = own.get();
        }
        const QImage image = setOwnImage(owner);
        const std::unique_ptr<QProcess> reader = startPaste(QStringLiteral("image/xpm"));
        QTRY_COMPARE_WITH_TIMEOUT(gate.started().size() + gate.onGuiThread(), 1, 20000);
        QCOMPARE(gate.onGuiThread(), 0);
        QByteArray next;
        if (deleteClipboard) {
            own.reset();
        } else {
            next = setOwn(1000);
        }
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(gate.done().size(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(reader->state(), QProcess::NotRunning, 60000);
        QVERIFY(deliverPosted());
        const QByteArray bytes = reader->readAllStandardOutput();
        if (deleteClipboard) {
            QVERIFY(bytes.isEmpty());
        } else {
            QCOMPARE(reader->exitCode(), 0);
            QCOMPARE(decoded(bytes, QStringLiteral("image/xpm")), image);
            QCOMPARE(paste(), next);
        }
    }

    // An application that quits while a worker encodes its clipboard image
    // (an encoding that would never end) exits at once, normally and
    // silently, and the reader sees its pipe closed.
    void quittingWhileEncoding()
    {
        QProcess owner;
        owner.start(QStringLiteral(QUITTINGIMAGEOWNER), QStringList());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return owner.canReadLine();
            },
            20000));
        QCOMPARE(owner.readLine(), QByteArray("owning\n"));
        const std::unique_ptr<QProcess> reader = startPaste(QStringLiteral("image/png"));
        // The encoding never ends: a waiting exit would never come.
        QTRY_COMPARE_WITH_TIMEOUT(owner.state(), QProcess::NotRunning, 60000);
        QCOMPARE(owner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(owner.exitCode(), 0);
        QCOMPARE(owner.readAllStandardError(), QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(reader->state(), QProcess::NotRunning, 20000);
        QVERIFY(reader->readAllStandardOutput().isEmpty());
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
