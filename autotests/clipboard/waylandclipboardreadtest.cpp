// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelSystemClipboard::read() on the Wayland backend, against headless sway
// with wl-copy and datacontrolpeer as the owners: what it gathers, what it
// tells apart, what it costs the event loop, and what it leaves behind; and
// where the blocking reads of mimeData() must tell apart the same.
#include "clipboardbackendaccess.h"
#include "clipboardownerfixture.h"
#include "clipboardtestdata.h"
#include "datacontrolconnection_p.h"
#include "debugwithoutwarnings.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "solvane_platform_p.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <wayland-client.h>

using namespace ClipboardTestData;
using SolvaneClipboard::WaylandClipboard;

namespace {

const QString testType = QStringLiteral("application/x-solvane-test");

// The results read() delivers, in order.
struct Results
{
    std::vector<VelClipboardReadResult> list;

    VelSystemClipboard::ReadCallback callback()
    {
        return [this](const VelClipboardReadResult &result) {
            list.push_back(result);
        };
    }
    bool waitFor(size_t count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                return list.size() >= count;
            },
            timeoutMs);
    }
};

// wl-paste's output for mode and type (null when it failed), blocking this
// thread: for checks that must not let this process dispatch its events.
QByteArray pasteWithoutEvents(QClipboard::Mode mode, const QString &type = QString())
{
    QProcess process;
    QStringList arguments = modeArguments(mode) << QStringLiteral("--no-newline");
    if (!type.isEmpty()) {
        arguments << QStringLiteral("--type") << type;
    }
    process.start(QStringLiteral("wl-paste"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

class WaylandClipboardReadTest : public QObject, protected ClipboardOwnerFixture
{
    Q_OBJECT

private:
    // The owners of these tests write, however slowly a busy machine runs
    // them: the silence limits are out of their way. The test of a silent
    // owner makes its limit short.
    std::unique_ptr<TestTimeouts> m_patient;

    // The next line the peer prints, waiting for it.
    static QByteArray nextLine(QProcess &peer, int timeoutMs = 10000)
    {
        if (!QTest::qWaitFor(
                [&] {
                    return peer.canReadLine();
                },
                timeoutMs)) {
            return QByteArray();
        }
        return peer.readLine().trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<WaylandClipboard>(m_clipboard));
        m_patient = std::make_unique<TestTimeouts>([](SolvaneClipboard::ClipboardTimeouts &timeouts) {
            timeouts.ownerSilenceMs = TestTimeouts::patientMs;
            timeouts.pipeWriteSilenceMs = TestTimeouts::patientMs;
            timeouts.blockingReadDeadlineMs = TestTimeouts::patientMs;
        });
    }

    void cleanupTestCase() { m_patient.reset(); }

    void init() { m_changed = std::make_unique<QSignalSpy>(m_clipboard, &VelSystemClipboard::changed); }

    void cleanup()
    {
        m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        PeerProcess::stop(m_copier);
        m_changed.reset();
    }

    void readsForeignContent_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("copyType");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("readType");

        const QByteArray text = QStringLiteral("Grüße, ½ ☃ from the other side").toUtf8();
        const QByteArray png = pngBytes(testImage());
        const QByteArray large = randomBytes(qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK") ? 8 << 20 : 64 << 20);
        QTest::newRow("text") << QClipboard::Clipboard << QString() << text
                              << QStringLiteral("text/plain;charset=utf-8");
        QTest::newRow("text as text/plain")
            << QClipboard::Clipboard << QString() << text << QStringLiteral("text/plain");
        QTest::newRow("text, primary") << QClipboard::Selection << QString() << text << QStringLiteral("text/plain");
        QTest::newRow("png") << QClipboard::Clipboard << QStringLiteral("image/png") << png
                             << QStringLiteral("image/png");
        // The encoded bytes of the image type asked for: read() decodes nothing.
        QTest::newRow("png as the toolkit's image type")
            << QClipboard::Clipboard << QStringLiteral("image/png") << png << QStringLiteral("application/x-qt-image");
        QTest::newRow("64 MiB") << QClipboard::Clipboard << testType << large << testType;
    }

    void readsForeignContent()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, copyType);
        QFETCH(QByteArray, content);
        QFETCH(QString, readType);
        QVERIFY(copyForeign(mode, content, copyType));

        MessageRecorder recorder;
        Results results;
        qint64 stall = 0;
        {
            const LoopStallMeter meter;
            m_clipboard->read(mode, readType, this, results.callback());
            // Never from inside read().
            QCOMPARE(results.list.size(), size_t(0));
            QVERIFY(results.waitFor(1));
            stall = meter.longestGapMs();
        }
        const VelClipboardReadResult &result = results.list.front();
        QCOMPARE(result.status(), VelClipboardReadResult::Data);
        QCOMPARE(result.mode(), mode);
        QCOMPARE(result.mimeType(), readType);
        QCOMPARE(result.data().size(), content.size());
        QCOMPARE(sha256(result.data()), sha256(content));
        QCOMPARE(result.errorString(), QString());
        QCOMPARE(recorder.messages(), QStringList());
        QVERIFY(deliverPosted());
        QCOMPARE(results.list.size(), size_t(1));
        // Even 64 MiB arrive in small steps: how long the longest is, is a
        // figure of the benchmarks (bench_clipboard), shown here only.
        qInfo("longest stall during the read: %lld ms", stall);
    }

    // Own content reads as another client reads it: the types its source
    // offers, the bytes it serves (wl-paste's), from this process at once.
    void readsOwnContent_data()
    {
        QTest::addColumn<QString>("readType");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        const qint64 unlimited = VelSystemClipboard::defaultMaximumReadSize;
        const auto data = int(VelClipboardReadResult::Data);
        QTest::newRow("text") << QStringLiteral("text/plain") << unlimited << data;
        QTest::newRow("text by its explicit charset")
            << QStringLiteral("text/plain;charset=utf-8") << unlimited << data;
        QTest::newRow("image as png") << QStringLiteral("image/png") << unlimited << data;
        QTest::newRow("image as the toolkit's type") << QStringLiteral("application/x-qt-image") << unlimited << data;
        QTest::newRow("image as bmp") << QStringLiteral("image/bmp") << unlimited << data;
        QTest::newRow("own type") << testType << unlimited << data;
        QTest::newRow("missing type") << QStringLiteral("text/html") << unlimited
                                      << int(VelClipboardReadResult::NoSuchType);
        QTest::newRow("over the limit") << testType << qint64(3) << int(VelClipboardReadResult::Failed);
    }

    void readsOwnContent()
    {
        QFETCH(QString, readType);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("own ☃"));
        mime->setImageData(testImage());
        mime->setData(testType, QByteArray("\0\1\2\3", 4));
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);
        PeerProcess::settle();
        m_clipboard->setMaximumReadSize(limit);

        Results results;
        m_clipboard->read(QClipboard::Clipboard, readType, this, results.callback());
        QCOMPARE(results.list.size(), size_t(0));
        QVERIFY(results.waitFor(1));
        const VelClipboardReadResult &result = results.list.front();
        QCOMPARE(int(result.status()), status);
        if (status == VelClipboardReadResult::Data) {
            const QByteArray pasted = PeerProcess::run(
                QStringLiteral("wl-paste"), {QStringLiteral("--no-newline"), QStringLiteral("--type"), readType});
            QVERIFY(!pasted.isEmpty());
            QCOMPARE(result.data(), pasted);
        } else {
            QCOMPARE(result.data(), QByteArray());
        }
        m_clipboard->clear(QClipboard::Clipboard);
        PeerProcess::settle();
    }

    // NoSuchType without asking the owner: the peer reports every request.
    void noSuchType_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("readType");
        QTest::newRow("image from text") << QStringList {QStringLiteral("text/plain")} << QStringLiteral("image/png");
        QTest::newRow("toolkit image from text")
            << QStringList {QStringLiteral("text/plain")} << QStringLiteral("application/x-qt-image");
        // Offered by conversion to mimeData() readers, but read() hands out
        // the owner's bytes, and the owner has no JPEG.
        QTest::newRow("jpeg from png") << QStringList {QStringLiteral("image/png")} << QStringLiteral("image/jpeg");
        QTest::newRow("unlisted type") << QStringList {testType} << QStringLiteral("text/html");
    }

    void noSuchType()
    {
        QFETCH(QStringList, types);
        QFETCH(QString, readType);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, types, "content");
        QVERIFY(peer);

        Results results;
        m_clipboard->read(QClipboard::Clipboard, readType, this, results.callback());
        QVERIFY(results.waitFor(1));
        QCOMPARE(results.list.front().status(), VelClipboardReadResult::NoSuchType);
        QCOMPARE(results.list.front().data(), QByteArray());
        // A listed type afterwards: its request is the first the peer saw.
        m_clipboard->read(QClipboard::Clipboard, types.first(), this, results.callback());
        QVERIFY(results.waitFor(2));
        QCOMPARE(results.list.back().data(), QByteArray("content"));
        QCOMPARE(nextLine(*peer), QByteArray("send ") + types.first().toUtf8());
        PeerProcess::stop(peer);
    }

    void emptyModeHasNoSuchType()
    {
        QVERIFY(copyForeign(QClipboard::Clipboard, "soon gone"));
        const int changesBefore = changesOf(QClipboard::Clipboard);
        QCOMPARE(PeerProcess::run(QStringLiteral("wl-copy"), {QStringLiteral("--clear")}), QByteArray(""));
        QTRY_VERIFY(changesOf(QClipboard::Clipboard) > changesBefore);
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), nullptr);

        Results results;
        m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, results.callback());
        QVERIFY(results.waitFor(1));
        QCOMPARE(results.list.front().status(), VelClipboardReadResult::NoSuchType);
    }

    // An owner that writes nothing and closes has copied empty content: data,
    // not a failure.
    void emptyCopyIsData()
    {
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {testType}, QByteArray());
        QVERIFY(peer);
        Results results;
        m_clipboard->read(QClipboard::Clipboard, testType, this, results.callback());
        QVERIFY(results.waitFor(1));
        QCOMPARE(results.list.front().status(), VelClipboardReadResult::Data);
        QCOMPARE(results.list.front().data(), QByteArray());
        QCOMPARE(nextLine(*peer), QByteArray("send ") + testType.toUtf8());
        PeerProcess::stop(peer);
    }

    // A read of an offer that the compositor dropped before the request
    // reached it: wlroots closes the pipe of a request on such an offer
    // unwritten. That copy is lost, and the read must say so, and why,
    // rather than hand out empty text: another copy took the content's
    // place, or its owner went and left the selection empty.
    // readText() takes the explicit-charset text when the owner offers it
    // (wl-copy offers every text type), the plain type when that is all
    // there is, and neither from an image; the text is decoded as UTF-8.
    void readText_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QStringList>("peerTypes"); // datacontrolpeer's exact types; empty: wl-copy
        QTest::addColumn<VelClipboardReadResult::Status>("status");
        QTest::addColumn<QString>("readType");
        const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
        const QString plain = QStringLiteral("text/plain");
        QTest::newRow("wl-copy") << QClipboard::Clipboard << QStringList() << VelClipboardReadResult::Data << utf8;
        QTest::newRow("wl-copy, primary")
            << QClipboard::Selection << QStringList() << VelClipboardReadResult::Data << utf8;
        QTest::newRow("only text/plain") << QClipboard::Clipboard << QStringList {plain} << VelClipboardReadResult::Data
                                         << plain;
        QTest::newRow("only text/plain, primary")
            << QClipboard::Selection << QStringList {plain} << VelClipboardReadResult::Data << plain;
        QTest::newRow("only the explicit charset")
            << QClipboard::Clipboard << QStringList {utf8} << VelClipboardReadResult::Data << utf8;
        QTest::newRow("no text") << QClipboard::Clipboard << QStringList {QStringLiteral("image/png")}
                                 << VelClipboardReadResult::NoSuchType << plain;
    }

    void readText()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QStringList, peerTypes);
        QFETCH(VelClipboardReadResult::Status, status);
        QFETCH(QString, readType);
        const QString text = QStringLiteral("Grüße, ½ ☃ as text");
        std::unique_ptr<QProcess> peer;
        if (peerTypes.isEmpty()) {
            QVERIFY(copyForeign(mode, text.toUtf8()));
        } else {
            peer = startPeer(mode, peerTypes, text.toUtf8());
            QVERIFY(peer);
        }

        std::vector<std::pair<VelClipboardReadResult, QString>> results;
        m_clipboard->readText(mode, this, [&results](const VelClipboardReadResult &result, const QString &decoded) {
            results.emplace_back(result, decoded);
        });
        QVERIFY(results.empty());
        QTRY_COMPARE(results.size(), size_t(1));
        QCOMPARE(results.front().first.status(), status);
        QCOMPARE(results.front().first.mode(), mode);
        QCOMPARE(results.front().first.mimeType(), readType);
        QCOMPARE(results.front().second, status == VelClipboardReadResult::Data ? text : QString());
        if (peer && status == VelClipboardReadResult::Data) {
            // The owner was asked for the type it has.
            QCOMPARE(nextLine(*peer), QByteArray("send ") + readType.toUtf8());
        }
        // Once only.
        QVERIFY(ClipboardTestData::deliverPosted());
        QCOMPARE(results.size(), size_t(1));
        if (peer) {
            PeerProcess::stop(peer);
        }
    }

    void lostCopyIsFailure_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<VelClipboardReadResult::Error>("reason");
        const VelClipboardReadResult::Error replaced = VelClipboardReadResult::ContentReplaced;
        const VelClipboardReadResult::Error closed = VelClipboardReadResult::OwnerClosed;
        QTest::newRow("replaced") << QClipboard::Clipboard << true << replaced;
        QTest::newRow("replaced, primary") << QClipboard::Selection << true << replaced;
        QTest::newRow("owner exited") << QClipboard::Clipboard << false << closed;
        QTest::newRow("owner exited, primary") << QClipboard::Selection << false << closed;
    }

    void lostCopyIsFailure()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(bool, replace);
        QFETCH(VelClipboardReadResult::Error, reason);
        QVERIFY(copyForeign(mode, "first"));
        const QMimeData *first = m_clipboard->mimeData(mode);
        // The change, made by sway while this process dispatches none of its
        // events: its own view is still the first offer.
        std::unique_ptr<QProcess> second;
        if (replace) {
            second = PeerProcess::start(QStringLiteral("wl-copy"),
                                        modeArguments(mode) << QStringLiteral("--foreground"), "second");
            QVERIFY(second);
        } else {
            m_copier->kill();
            QVERIFY(m_copier->waitForFinished(10000));
            m_copier.reset();
        }
        const auto changed = [&] {
            const QByteArray pasted = pasteWithoutEvents(mode);
            return replace ? pasted == "second" : pasted.isNull();
        };
        QElapsedTimer waited;
        waited.start();
        while (!changed() && waited.elapsed() < 10000) {
            QThread::msleep(20);
        }
        QVERIFY(changed());
        QCOMPARE(m_clipboard->mimeData(mode), first);

        Results results;
        m_clipboard->read(mode, QStringLiteral("text/plain"), this, results.callback());
        QVERIFY(results.waitFor(1));
        const VelClipboardReadResult &result = results.list.front();
        QCOMPARE(result.status(), VelClipboardReadResult::Failed);
        QCOMPARE(result.data(), QByteArray());
        QCOMPARE(result.error(), reason);
        QTRY_VERIFY(m_clipboard->mimeData(mode) != first);
        if (replace) {
            // The second copy reads in full.
            m_clipboard->read(mode, QStringLiteral("text/plain"), this, results.callback());
            QVERIFY(results.waitFor(2));
            QCOMPARE(results.list.back().data(), QByteArray("second"));
            PeerProcess::stop(m_copier);
            m_copier = std::move(second);
        } else {
            QCOMPARE(m_clipboard->mimeData(mode), nullptr);
        }
    }

    // The same lost copy through mimeData(), as a clipboard history reads
    // it from changed(): its owner was replaced and has exited before this
    // process got to it. Its content is none, not an empty text.
    void lostCopyHasNoContent()
    {
        QVERIFY(copyForeign(QClipboard::Clipboard, "first"));
        const QMimeData *first = m_clipboard->mimeData(QClipboard::Clipboard);
        std::unique_ptr<QProcess> firstOwner = std::move(m_copier);
        std::unique_ptr<QProcess> second =
            PeerProcess::start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground")}, "second");
        QVERIFY(second);
        // wl-copy exits once sway has replaced its copy.
        QVERIFY(firstOwner->waitForFinished(30000));
        QCOMPARE(pasteWithoutEvents(QClipboard::Clipboard), QByteArray("second"));
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), first);

        QVERIFY(first->hasText());
        const QByteArray bytes = first->data(QStringLiteral("text/plain"));
        QVERIFY2(bytes.isNull(), bytes.constData());
        QVERIFY(first->text().isNull());
        // The second copy reads in full.
        QTRY_VERIFY(m_clipboard->mimeData(QClipboard::Clipboard) != first);
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard)->text(), QStringLiteral("second"));
        m_copier = std::move(second);
    }

    // A clipboard history as users write it: a slot of changed() reads each
    // new copy, while ten quick copies replace the one it reads slowly. By
    // the time it gets to them most owners have exited. Each change reads
    // back as its copy's text or as no content, never as empty text, in the
    // order of the copies, up to the last one.
    void historyReadsDuringASlowRead()
    {
        const QByteArray slowContent = randomBytes(1 << 20);
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {testType}, slowContent, QStringLiteral("slow"));
        QVERIFY(peer);
        QList<QByteArray> reads;
        QObject context;
        connect(m_clipboard, &VelSystemClipboard::changed, &context, [&](QClipboard::Mode mode) {
            const QMimeData *mime = mode == QClipboard::Clipboard ? m_clipboard->mimeData(mode) : nullptr;
            if (mime && mime->hasText()) {
                reads.append(mime->data(QStringLiteral("text/plain")));
            }
        });
        // The copies, each made current before the next, from a thread: this
        // one sits in the slow read meanwhile.
        std::vector<qint64> copiers;
        std::thread copying([&copiers] {
            for (int i = 1; i <= 10; ++i) {
                const QByteArray text = "copy " + QByteArray::number(i);
                qint64 pid = 0;
                if (!QProcess::startDetached(QStringLiteral("wl-copy"),
                                             {QStringLiteral("--foreground"), QString::fromLatin1(text)}, QString(),
                                             &pid)) {
                    return;
                }
                copiers.push_back(pid);
                for (int tries = 0; tries < 500 && pasteWithoutEvents(QClipboard::Clipboard) != text; ++tries) {
                    QThread::msleep(10);
                }
            }
        });
        const QByteArray slow = m_clipboard->mimeData(QClipboard::Clipboard)->data(testType);
        copying.join();
        QCOMPARE(sha256(slow), sha256(slowContent));
        QCOMPARE(copiers.size(), size_t(10));
        QTRY_VERIFY_WITH_TIMEOUT(!reads.isEmpty() && reads.last() == "copy 10", 30000);
        int lost = 0;
        int last = 0;
        for (const QByteArray &read : qAsConst(reads)) {
            if (read.isNull()) {
                ++lost;
                continue;
            }
            QVERIFY2(read.startsWith("copy "), read.constData());
            const int number = read.mid(5).toInt();
            QVERIFY(number > last);
            last = number;
        }
        qInfo("%d changes read, %d of them lost copies", int(reads.size()), lost);
        for (const qint64 pid : copiers) {
            ::kill(pid_t(pid), SIGTERM);
        }
        PeerProcess::stop(peer);
    }

    // Against that, a current copy of nothing has content: empty bytes.
    void emptyCopyHasEmptyContent()
    {
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {testType}, QByteArray());
        QVERIFY(peer);
        const QByteArray bytes = m_clipboard->mimeData(QClipboard::Clipboard)->data(testType);
        QCOMPARE(nextLine(*peer), QByteArray("send ") + testType.toUtf8());
        QVERIFY(!bytes.isNull());
        QCOMPARE(bytes, QByteArray(""));
        PeerProcess::stop(peer);
    }

    // Destroying the context closes the read's pipe at once, and the callback
    // never runs.
    void contextCancels()
    {
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {testType}, QByteArray(100, 'x'), QStringLiteral("trickle"));
        QVERIFY(peer);
        const int descriptors = PeerProcess::openFileDescriptors();
        bool called = false;
        auto context = std::make_unique<QObject>();
        m_clipboard->read(QClipboard::Clipboard, testType, context.get(), [&called](const VelClipboardReadResult &) {
            called = true;
        });
        QCOMPARE(nextLine(*peer), QByteArray("send ") + testType.toUtf8());
        context.reset();
        // The trickling owner's next byte finds the pipe closed.
        QCOMPARE(nextLine(*peer, 60000), QByteArray("reader gone"));
        QVERIFY(deliverPosted());
        QVERIFY(!called);
        QVERIFY(PeerProcess::openFileDescriptors() <= descriptors);
        PeerProcess::stop(peer);
    }

    // read() belongs to the clipboard's thread. Called from another one, it
    // fails at once and asks the owner for nothing: through the callback on
    // the context's thread when that thread runs an event loop, else with a
    // warning alone. Either way no read, pipe or descriptor stays behind.
    void readFromAnotherThread_data()
    {
        QTest::addColumn<bool>("qthread"); // a QThread running its event loop, or a std::thread
        QTest::addColumn<QString>("context"); // "none", "caller" (the calling thread's) or "clipboard"
        for (const bool qthread : {false, true}) {
            const char *caller = qthread ? "QThread" : "std::thread";
            for (const char *context : {"none", "caller", "clipboard"}) {
                QTest::addRow("%s, context: %s", caller, context) << qthread << QString::fromLatin1(context);
            }
        }
    }

    void readFromAnotherThread()
    {
        QFETCH(bool, qthread);
        QFETCH(QString, context);
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {testType, QStringLiteral("text/plain")}, "foreign bytes");
        QVERIFY(peer);
        // Its start-up pipe is closed by now, before the count.
        QVERIFY(peer->waitForStarted());

        QObject workerObject;
        // Stopped before workerObject goes, however the test ends.
        struct Worker : QThread
        {
            ~Worker() override
            {
                quit();
                wait();
            }
        } worker;
        if (qthread) {
            worker.start();
            workerObject.moveToThread(&worker);
            // Its event loop, and what that opens, exist from here on.
            QMetaObject::invokeMethod(
                &workerObject, [] {}, Qt::BlockingQueuedConnection);
        }
        QObject clipboardThreadContext;
        const int descriptors = PeerProcess::openFileDescriptors();

        std::mutex mutex;
        int calls = 0;
        QThread *calledOn = nullptr;
        VelClipboardReadResult result;
        const VelSystemClipboard::ReadCallback callback = [&](const VelClipboardReadResult &r) {
            const std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            calledOn = QThread::currentThread();
            result = r;
        };
        QThread *callerThread = nullptr;
        const auto call = [&](const QObject *callerContext) {
            callerThread = QThread::currentThread();
            const QObject *readContext = context == QLatin1String("caller") ? callerContext
                : context == QLatin1String("clipboard")                     ? &clipboardThreadContext
                                                                            : nullptr;
            m_clipboard->read(QClipboard::Clipboard, testType, readContext, callback);
        };

        bool expectCallback = false;
        QThread *expectedThread = nullptr;
        MessageRecorder recorder;
        if (qthread) {
            QMetaObject::invokeMethod(
                &workerObject,
                [&] {
                    call(&workerObject);
                },
                Qt::BlockingQueuedConnection);
            expectCallback = context != QLatin1String("none");
            expectedThread = context == QLatin1String("caller") ? &worker : QThread::currentThread();
        } else {
            std::thread thread([&] {
                // Lives in the calling thread, which has no event loop.
                const QObject callerContext;
                call(&callerContext);
            });
            thread.join();
            expectCallback = context == QLatin1String("clipboard");
            expectedThread = QThread::currentThread();
        }
        QVERIFY(callerThread != QThread::currentThread());

        if (expectCallback) {
            QTRY_VERIFY([&] {
                const std::lock_guard<std::mutex> lock(mutex);
                return calls > 0;
            }());
            const std::lock_guard<std::mutex> lock(mutex);
            QCOMPARE(calledOn, expectedThread);
            QCOMPARE(result.status(), VelClipboardReadResult::Failed);
            QCOMPARE(result.mode(), QClipboard::Clipboard);
            QCOMPARE(result.mimeType(), testType);
            QVERIFY(result.data().isEmpty());
            QCOMPARE(result.error(), VelClipboardReadResult::WrongThread);
            QCOMPARE(recorder.messages(), QStringList());
        } else {
            QCOMPARE(recorder.messages().size(), 1);
            QVERIFY2(recorder.messages().constFirst().contains(QLatin1String("thread")),
                     qPrintable(recorder.messages().constFirst()));
            QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
        }
        // Nothing more arrives on either thread: once.
        QVERIFY(deliverPosted());
        if (qthread) {
            QMetaObject::invokeMethod(
                &workerObject, [] {}, Qt::BlockingQueuedConnection);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            QCOMPARE(calls, expectCallback ? 1 : 0);
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), descriptors);

        // The owner was never asked: the next request it sees is this one.
        Results results;
        m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, results.callback());
        QCOMPARE(nextLine(*peer), QByteArray("send text/plain"));
        QVERIFY(results.waitFor(1));
        QCOMPARE(results.list.front().data(), QByteArray("foreign bytes"));
        PeerProcess::stop(peer);
    }

    // A read started before the selection changed still gets what its owner
    // goes on writing, while a read of the new selection runs beside it.
    void readsOutliveTheirSelection()
    {
        const QByteArray content = randomBytes(16 << 20);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {testType}, content, QStringLiteral("slow"));
        QVERIFY(peer);
        Results before;
        m_clipboard->read(QClipboard::Clipboard, testType, this, before.callback());
        QCOMPARE(nextLine(*peer), QByteArray("send ") + testType.toUtf8());

        QVERIFY(copyForeign(QClipboard::Clipboard, "the next copy"));
        Results after;
        m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, after.callback());
        QVERIFY(after.waitFor(1));
        QCOMPARE(after.list.front().data(), QByteArray("the next copy"));
        // The replaced owner is still writing.
        QCOMPARE(before.list.size(), size_t(0));
        QVERIFY(before.waitFor(1));
        QCOMPARE(before.list.front().status(), VelClipboardReadResult::Data);
        QCOMPARE(sha256(before.list.front().data()), sha256(content));
        PeerProcess::stop(peer);
    }

    // A thousand reads, fifty at a time, with cancelled ones among them,
    // leave no descriptor behind.
    void noDescriptorLeaks()
    {
        // The test peer answers each request at once, in its own process:
        // wl-copy forks a writer per request, which fifty at a time on a
        // loaded machine can take longer than the silence limit to start.
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {QStringLiteral("text/plain")}, "foreign bytes");
        QVERIFY(peer);
        Results warmUp;
        m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, warmUp.callback());
        QVERIFY(warmUp.waitFor(1));
        const int before = PeerProcess::openFileDescriptors();
        Results results;
        int cancelled = 0;
        for (int batch = 0; batch < 20; ++batch) {
            QObject context;
            auto cancelledContext = std::make_unique<QObject>();
            for (int i = 0; i < 50; ++i) {
                const bool cancel = i % 10 == 9;
                m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"),
                                  cancel ? cancelledContext.get() : &context, results.callback());
                cancelled += cancel ? 1 : 0;
            }
            cancelledContext.reset();
            QVERIFY(results.waitFor(size_t((batch + 1) * 50 - cancelled)));
        }
        for (const VelClipboardReadResult &result : results.list) {
            QVERIFY2(result.status() == VelClipboardReadResult::Data, qPrintable(result.errorString()));
            QCOMPARE(result.data(), QByteArray("foreign bytes"));
        }
        QCOMPARE(results.list.size(), size_t(1000 - cancelled));
        QCOMPARE(PeerProcess::openFileDescriptors(), before);
        PeerProcess::stop(peer);
    }

    // Many large reads at once, each through a pipe of its own (none is
    // answered from another's bytes: all start before the first ends), all
    // drawing on the one budget of the loop's pass: every one gets all of
    // its bytes.
    void manyReadsAtOnce()
    {
        const QByteArray content = randomBytes(1 << 20);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {testType}, content);
        QVERIFY(peer);
        constexpr int reads = 64;
        MessageRecorder recorder;
        Results results;
        for (int i = 0; i < reads; ++i) {
            m_clipboard->read(QClipboard::Clipboard, testType, this, results.callback());
        }
        QVERIFY(results.waitFor(reads, 120000));
        const QByteArray expected = sha256(content);
        for (const VelClipboardReadResult &result : results.list) {
            QVERIFY2(result.status() == VelClipboardReadResult::Data, qPrintable(result.errorString()));
            QCOMPARE(result.data().size(), content.size());
            QCOMPARE(sha256(result.data()), expected);
        }
        QCOMPARE(results.list.size(), size_t(reads));
        QCOMPARE(recorder.messages(), QStringList());
        PeerProcess::stop(peer);
    }

    // Too few free descriptors for a read: none, one, or the two of a pipe
    // but none for the duplicate libwayland makes of its write end as it
    // sends the request. The read fails alone, by that reason; the
    // connection is not touched (no loss, no reconnect, no change), and the
    // next read, with descriptors to spare, runs on it.
    void descriptorsRunOut_data()
    {
        QTest::addColumn<int>("freeDescriptors");
        QTest::addColumn<bool>("blocking");
        for (const int free : {0, 1, 2}) {
            QTest::addRow("%d free, read()", free) << free << false;
            QTest::addRow("%d free, mimeData()", free) << free << true;
        }
    }

    void descriptorsRunOut()
    {
        QFETCH(int, freeDescriptors);
        QFETCH(bool, blocking);
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {QStringLiteral("text/plain")}, "foreign bytes");
        QVERIFY(peer);
        const QMimeData *offer = m_clipboard->mimeData(QClipboard::Clipboard);
        const int changesBefore = changesOf(QClipboard::Clipboard);
        MessageRecorder recorder;
        Results results;
        {
            const DescriptorShortage shortage(freeDescriptors);
            QVERIFY(shortage.isValid());
            if (blocking) {
                QCOMPARE(offer->data(QStringLiteral("text/plain")), QByteArray());
            } else {
                m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, results.callback());
                QVERIFY(results.waitFor(1));
            }
        }
        if (!blocking) {
            QCOMPARE(results.list.front().status(), VelClipboardReadResult::Failed);
            QCOMPARE(results.list.front().error(), VelClipboardReadResult::TooManyOpenFiles);
        }
        PeerProcess::settle();
        QVERIFY2(recorder.messages().filter(QStringLiteral("data-control connection")).isEmpty(),
                 qPrintable(recorder.messages().join(QLatin1Char('\n'))));
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);
        auto *wayland = backendOf<WaylandClipboard>(m_clipboard);
        QVERIFY(wayland->isValid());
        QVERIFY(wayland->connection() && wayland->connection()->isOwn());
        // The same offer, still current: nothing was lost or read again.
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), offer);
        QCOMPARE(changesOf(QClipboard::Clipboard), changesBefore);
        // The owner was never asked.
        m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this, results.callback());
        QVERIFY(results.waitFor(blocking ? 1 : 2));
        QCOMPARE(results.list.back().data(), QByteArray("foreign bytes"));
        QCOMPARE(nextLine(*peer), QByteArray("send text/plain"));
        QVERIFY(!peer->canReadLine());
        PeerProcess::stop(peer);
    }

    // An owner that writes a byte every 900 ms: the read waits as long as it
    // keeps writing, and the event loop runs on meanwhile: its timer ticks
    // in the owner's pauses, before the read ends. The blocking read of the
    // same owner holds the loop until its end.
    void slowOwnerNeverStallsTheLoop()
    {
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {testType}, QByteArray("abc"), QStringLiteral("trickle"));
        QVERIFY(peer);
        MessageRecorder recorder;
        Results results;
        int ticksBeforeEnd = -1;
        qint64 stall = 0;
        {
            const LoopStallMeter meter;
            m_clipboard->read(QClipboard::Clipboard, testType, this,
                              [&results, &meter, &ticksBeforeEnd](const VelClipboardReadResult &result) {
                                  ticksBeforeEnd = meter.ticks();
                                  results.list.push_back(result);
                              });
            QVERIFY(results.waitFor(1, 60000));
            stall = meter.longestGapMs();
        }
        QCOMPARE(results.list.front().status(), VelClipboardReadResult::Data);
        QCOMPARE(results.list.front().data(), QByteArray("abc"));
        QCOMPARE(recorder.messages(), QStringList());
        qInfo("longest stall during the read: %lld ms", stall);
        // At least one in each of the owner's two pauses.
        QVERIFY2(ticksBeforeEnd >= 2, QByteArray::number(ticksBeforeEnd).constData());
        PeerProcess::stop(peer);

        // The same measure catches a blocking read.
        peer = startPeer(QClipboard::Clipboard, {testType}, QByteArray("abc"), QStringLiteral("trickle"));
        QVERIFY(peer);
        const LoopStallMeter meter;
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard)->data(testType), QByteArray("abc"));
        qInfo("longest stall during the blocking read: %lld ms", meter.longestGapMs());
        QVERIFY(meter.longestGapMs() >= 500);
        PeerProcess::stop(peer);
    }

    // A silent owner fails the read after the silence limit without a byte;
    // the loop's timer, due long before the limit, ticks before the read
    // ends. The result carries the reason, so the library tells it in its
    // debug output only: no warning.
    void silentOwnerFails()
    {
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = 200;
        });
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {testType}, "never", QStringLiteral("silent"));
        QVERIFY(peer);
        const DebugWithoutWarnings debugOnly;
        MessageRecorder recorder;
        Results results;
        int ticksBeforeEnd = -1;
        const LoopStallMeter meter;
        m_clipboard->read(QClipboard::Clipboard, testType, this,
                          [&results, &meter, &ticksBeforeEnd](const VelClipboardReadResult &result) {
                              ticksBeforeEnd = meter.ticks();
                              results.list.push_back(result);
                          });
        QVERIFY(results.waitFor(1, 60000));
        QVERIFY2(ticksBeforeEnd >= 1, QByteArray::number(ticksBeforeEnd).constData());
        QCOMPARE(results.list.front().status(), VelClipboardReadResult::Failed);
        QCOMPARE(results.list.front().error(), VelClipboardReadResult::OwnerSilent);
        // The text names the limit that applied.
        QCOMPARE(results.list.front().errorString(), QStringLiteral("the owner sent nothing for 200 ms"));
        QCOMPARE(recorder.messages(), QStringList {silenceMessage(QClipboard::Clipboard, testType)});
        QCOMPARE(recorder.types(), QList<QtMsgType> {QtDebugMsg});
        QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
        PeerProcess::stop(peer);
    }

    // An owner that writes for ever, and an image that announces a gigabyte
    // of pixels: reads fail cleanly at their limits, and the process's peak
    // memory stays far below what either would take unbounded.
    void memoryStaysBounded_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("image");
        QTest::newRow("endless writer, read()") << QStringLiteral("endless") << false << false;
        QTest::newRow("endless writer, mimeData()") << QStringLiteral("endless") << true << false;
        QTest::newRow("huge image, read()") << QStringLiteral("serve") << false << true;
        QTest::newRow("huge image, imageData()") << QStringLiteral("serve") << true << true;
    }

    void memoryStaysBounded()
    {
        QFETCH(QString, behaviour);
        QFETCH(bool, blocking);
        QFETCH(bool, image);
        const qint64 limit = qint64(64) << 20;
        const QString type = image ? QStringLiteral("image/png") : testType;
        const QByteArray content = image ? pngClaiming(16384, 16384) : randomBytes(1 << 20);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {type}, content, behaviour);
        QVERIFY(peer);
        m_clipboard->setMaximumReadSize(limit);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);

        if (!resetPeakResident()) {
            QSKIP("the kernel does not reset the peak resident size");
        }
        const qint64 peakBefore = peakResidentBytes();
        MessageRecorder recorder;
        // A read() has its reason in its result, and warns of nothing.
        QString expectedWarning;
        if (blocking && image) {
            QVERIFY(!mime->imageData().isValid());
            expectedWarning = QStringLiteral(
                "Clipboard: the owner of the clipboard sent an image/png of 16384 x 16384 pixels, too large to decode");
        } else if (blocking) {
            QCOMPARE(mime->data(type), QByteArray());
            expectedWarning = QStringLiteral("Clipboard: the owner of the clipboard sent more than %1 bytes of %2")
                                  .arg(limit)
                                  .arg(type);
        } else {
            Results results;
            m_clipboard->read(QClipboard::Clipboard, image ? QStringLiteral("application/x-qt-image") : type, this,
                              results.callback());
            QVERIFY(results.waitFor(1));
            if (image) {
                // The encoded bytes only: nothing is decoded.
                QCOMPARE(results.list.front().status(), VelClipboardReadResult::Data);
                QCOMPARE(results.list.front().data(), content);
            } else {
                QCOMPARE(results.list.front().status(), VelClipboardReadResult::Failed);
                QCOMPARE(results.list.front().error(), VelClipboardReadResult::TooLarge);
                QCOMPARE(results.list.front().errorString(),
                         QStringLiteral("the owner sent more than %1 bytes").arg(limit));
            }
        }
        const qint64 growth = peakResidentBytes() - peakBefore;
        QCOMPARE(recorder.messages(), expectedWarning.isEmpty() ? QStringList() : QStringList {expectedWarning});
        qInfo("peak resident growth: %lld MiB", growth >> 20);
        // The limit and its buffer, with room to spare; unbounded, either
        // would reach gigabytes.
        QVERIFY2(growth < qint64(512) << 20, QByteArray::number(growth).constData());
        PeerProcess::stop(peer);
    }
};

QTEST_MAIN(WaylandClipboardReadTest)
#include "waylandclipboardreadtest.moc"
