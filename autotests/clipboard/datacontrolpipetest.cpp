// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Pipe transfers of the data-control backend against misbehaving peers: the
// other end of a real pipe is held by this test, in another thread when it
// has to act while the transfer blocks.
#include "datacontrolpipe_p.h"
#include "messagerecorder.h"
#include "pipereader_p.h"
#include "pipewriter_p.h"
#include "testtimeouts.h"
#include "transferbudget_p.h"

#include <QLoggingCategory>

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using SolvaneClipboard::PipeReader;
using SolvaneClipboard::PipeWriter;
using SolvaneClipboard::TransferBudget;
namespace DataControlPipe = SolvaneClipboard::DataControlPipe;

namespace {

// More than any transfer of these tests.
constexpr qint64 unlimited = qint64(1) << 30;

// A writer (or reader) that pauses for chunkPauseMs four times keeps the
// transfer going under a silence limit of chunkedSilenceMs, though the
// pauses add up to more than the limit.
constexpr int chunkedSilenceMs = 600;
constexpr int chunkPauseMs = 200;

// What the transfers of these tests carry, as their messages name it: a
// blocking read's, whose failures are warnings.
DataControlPipe::Transfer testTransfer()
{
    return DataControlPipe::Transfer {QClipboard::Clipboard, QStringLiteral("text/plain"), false};
}

QString silenceWarning()
{
    return QStringLiteral("Clipboard: the owner of the clipboard sent nothing for %1 ms when asked for text/plain")
        .arg(SolvaneClipboard::clipboardTimeouts().ownerSilenceMs);
}

QString writeSilenceWarning()
{
    return QStringLiteral(
               "Clipboard: a client that asked for the clipboard as text/plain took nothing for %1 ms; stopped "
               "serving it")
        .arg(SolvaneClipboard::clipboardTimeouts().pipeWriteSilenceMs);
}

const char *const readFailedWarning = "Clipboard: reading text/plain from the clipboard failed: Is a directory";

void shortReadSilence(SolvaneClipboard::ClipboardTimeouts &timeouts)
{
    timeouts.ownerSilenceMs = TestTimeouts::shortMs;
}

struct Pipe
{
    int readEnd = -1;
    int writeEnd = -1;

    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            readEnd = fds[0];
            writeEnd = fds[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool isValid() const { return readEnd >= 0 && writeEnd >= 0; }
    void closeRead()
    {
        if (readEnd >= 0) {
            close(readEnd);
            readEnd = -1;
        }
    }
    void closeWrite()
    {
        if (writeEnd >= 0) {
            close(writeEnd);
            writeEnd = -1;
        }
    }
};

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((unsigned(i) * 131u + unsigned(i) / 4096u) & 0xffu);
    }
    return bytes;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, int(n));
    }
}

std::atomic<int> s_signals {0};

void countSignal(int)
{
    ++s_signals;
}

// A SIGUSR1 handler installed without SA_RESTART, so that the signal makes
// a blocking poll fail with EINTR.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        struct sigaction action = {};
        action.sa_handler = countSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_previous, nullptr); }

private:
    struct sigaction m_previous = {};
};

struct ReaderOutcome
{
    PipeReader::Result result = PipeReader::Result::Failed;
    QByteArray data;
};

// Reads pipe's read end (which the reader takes over) through the event
// loop until the reader ends.
ReaderOutcome readThroughLoop(Pipe &pipe, qint64 maximumSize)
{
    ReaderOutcome outcome;
    bool finished = false;
    const int fd = pipe.readEnd;
    pipe.readEnd = -1;
    QObject owner;
    new PipeReader(
        fd, maximumSize, testTransfer(),
        [&](PipeReader::Result result, const QByteArray &data) {
            outcome.result = result;
            outcome.data = data;
            finished = true;
        },
        &owner);
    if (!QTest::qWaitFor(
            [&] {
                return finished;
            },
            60000)) {
        outcome.result = PipeReader::Result::Failed;
    }
    return outcome;
}

// Writes data to pipe's write end (which the writer takes over) through the
// event loop; true once the writer has ended, by whatever reason.
bool writeThroughLoop(Pipe &pipe, const QByteArray &data)
{
    const int fd = pipe.writeEnd;
    pipe.writeEnd = -1;
    QObject owner;
    QPointer<PipeWriter> writer = new PipeWriter(fd, data, testTransfer(), &owner);
    return QTest::qWaitFor(
        [&] {
            return writer.isNull();
        },
        60000);
}

// Ignores SIGPIPE while it lives, for the test's own writers to a pipe the
// code under test closes.
class SigPipeIgnored
{
public:
    SigPipeIgnored() { m_previous = std::signal(SIGPIPE, SIG_IGN); }
    ~SigPipeIgnored() { std::signal(SIGPIPE, m_previous); }
    SigPipeIgnored(const SigPipeIgnored &) = delete;
    SigPipeIgnored &operator=(const SigPipeIgnored &) = delete;

private:
    sighandler_t m_previous;
};

std::atomic<int> s_sigPipes {0};

void countSigPipe(int)
{
    ++s_sigPipes;
}

// Installs countSigPipe as the process's SIGPIPE handler while it lives.
class SigPipeHandler
{
public:
    SigPipeHandler()
    {
        struct sigaction action = {};
        action.sa_handler = countSigPipe;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, &m_previous);
    }
    ~SigPipeHandler() { sigaction(SIGPIPE, &m_previous, nullptr); }
    SigPipeHandler(const SigPipeHandler &) = delete;
    SigPipeHandler &operator=(const SigPipeHandler &) = delete;

private:
    struct sigaction m_previous = {};
};

sighandler_t currentSigPipeHandler()
{
    struct sigaction current = {};
    sigaction(SIGPIPE, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class DataControlPipeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsUntilWriterCloses_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("closes at once") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one chunk") << 4096;
        QTest::newRow("chunk and a byte") << 4097;
        QTest::newRow("one large chunk") << 64 * 1024;
        QTest::newRow("large chunk and a byte") << 64 * 1024 + 1;
        QTest::newRow("beyond the pipe buffer") << 5 * 1024 * 1024 + 17;
        // The array moves to grow while its pages are being faulted in ahead.
        QTest::newRow("past a large array's first room") << 40 * 1024 * 1024 + 3;
    }

    void readsUntilWriterCloses()
    {
        QFETCH(int, size);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const QByteArray content = patternBytes(size);
        std::thread writer([&] {
            writeAll(pipe.writeEnd, content);
            pipe.closeWrite();
        });

        QByteArray data;
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited, testTransfer()) ==
            DataControlPipe::ReadResult::Complete;
        writer.join();
        QVERIFY(ok);
        QCOMPARE(data.size(), size);
        QCOMPARE(data, content);
        // A writer that closes without writing gives valid, empty bytes.
        QVERIFY(!data.isNull() || size == 0);
    }

    void readKeepsWaitingWhileChunksArrive()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        // Each pause is well below the silence limit, together they exceed it.
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = chunkedSilenceMs;
        });
        std::thread writer([&] {
            for (int i = 0; i < 4; ++i) {
                writeAll(pipe.writeEnd, QByteArray(100, char('a' + i)));
                std::this_thread::sleep_for(std::chrono::milliseconds(chunkPauseMs));
            }
            pipe.closeWrite();
        });
        QByteArray data;
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited, testTransfer()) ==
            DataControlPipe::ReadResult::Complete;
        writer.join();
        QVERIFY(ok);
        QCOMPARE(data, QByteArray(100, 'a') + QByteArray(100, 'b') + QByteArray(100, 'c') + QByteArray(100, 'd'));
    }

    void silentWriterTimesOut()
    {
        const TestTimeouts timeouts(shortReadSilence);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QVERIFY(writeAll(pipe.writeEnd, "partial"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(silenceWarning()));
        QByteArray data;
        QCOMPARE(DataControlPipe::read(pipe.readEnd, data, unlimited, testTransfer()),
                 DataControlPipe::ReadResult::Silent);
    }

    // The warnings belong to the library's category, so that logging rules
    // can silence them.
    void warningsFollowTheLoggingRules()
    {
        const TestTimeouts timeouts(shortReadSilence);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.warning=false"));
        MessageRecorder recorder;
        QByteArray data;
        const DataControlPipe::ReadResult result = DataControlPipe::read(pipe.readEnd, data, unlimited, testTransfer());
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(result, DataControlPipe::ReadResult::Silent);
        QCOMPARE(recorder.messages(), QStringList());
    }

    void readFailureIsReported()
    {
        // A directory polls readable and fails to read.
        const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QTest::ignoreMessage(QtWarningMsg, readFailedWarning);
        QByteArray data;
        QCOMPARE(DataControlPipe::read(fd, data, unlimited, testTransfer()), DataControlPipe::ReadResult::Failed);
        close(fd);
    }

    void interruptedPollIsRetried()
    {
        // The writer's pauses put the signal into the poll; the limit stays
        // out of the way however late the writer runs.
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = TestTimeouts::patientMs;
        });
        const InterruptingSignal interrupting;
        s_signals = 0;
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const pthread_t reader = pthread_self();
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            writeAll(pipe.writeEnd, "after the signal");
            pipe.closeWrite();
        });
        QByteArray data;
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited, testTransfer()) ==
            DataControlPipe::ReadResult::Complete;
        writer.join();
        QCOMPARE(s_signals.load(), 1);
        QVERIFY(ok);
        QCOMPARE(data, QByteArray("after the signal"));
    }

    // The event loop's reader gathers everything up to the writer's end,
    // in wake-ups of bounded size.
    void pipeReaderReadsUntilWriterCloses_data() { readsUntilWriterCloses_data(); }

    void pipeReaderReadsUntilWriterCloses()
    {
        QFETCH(int, size);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const QByteArray content = patternBytes(size);
        std::thread writer([&] {
            writeAll(pipe.writeEnd, content);
            pipe.closeWrite();
        });
        const ReaderOutcome outcome = readThroughLoop(pipe, unlimited);
        writer.join();
        QCOMPARE(outcome.result, PipeReader::Result::Complete);
        QCOMPARE(outcome.data.size(), size);
        QCOMPARE(outcome.data, content);
        QVERIFY(!outcome.data.isNull());
    }

    void pipeReaderWaitsWhileChunksArrive()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        // Each pause is well below the silence limit, together they exceed it.
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = chunkedSilenceMs;
        });
        std::thread writer([&] {
            for (int i = 0; i < 4; ++i) {
                writeAll(pipe.writeEnd, QByteArray(100, char('a' + i)));
                std::this_thread::sleep_for(std::chrono::milliseconds(chunkPauseMs));
            }
            pipe.closeWrite();
        });
        MessageRecorder recorder;
        const ReaderOutcome outcome = readThroughLoop(pipe, unlimited);
        writer.join();
        QCOMPARE(outcome.result, PipeReader::Result::Complete);
        QCOMPARE(outcome.data,
                 QByteArray(100, 'a') + QByteArray(100, 'b') + QByteArray(100, 'c') + QByteArray(100, 'd'));
        QCOMPARE(recorder.messages(), QStringList());
    }

    // A silent writer ends the read after the silence limit, with the
    // blocking read's warning; the event loop runs meanwhile: a timer due
    // long before the limit fires before the read ends (a read that blocked
    // the loop would end first, on the data that is there at once).
    void pipeReaderGivesUpOnSilence()
    {
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = 200;
        });
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QVERIFY(writeAll(pipe.writeEnd, "partial"));
        MessageRecorder recorder;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] {
            ++ticks;
        });
        ticker.start(10);
        const ReaderOutcome outcome = readThroughLoop(pipe, unlimited);
        QCOMPARE(outcome.result, PipeReader::Result::Silent);
        QCOMPARE(outcome.data, QByteArray());
        QVERIFY2(ticks >= 1, QByteArray::number(ticks).constData());
        QCOMPARE(recorder.messages(), QStringList {silenceWarning()});
        QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
    }

    void pipeReaderLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("fits");
        const int limit = 4 * 1024 * 1024;
        QTest::newRow("exactly the limit") << limit << false << true;
        QTest::newRow("one byte over") << limit + 1 << false << false;
        QTest::newRow("writes for ever") << 64 * 1024 << true << false;
    }

    // Past the limit the read fails before the array grows, and the pipe
    // closes, which ends even a writer that would go on for ever.
    void pipeReaderLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, endless);
        QFETCH(bool, fits);
        const qint64 limit = 4 * 1024 * 1024;
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const QByteArray content = patternBytes(size);
        const SigPipeIgnored sigPipeIgnored;
        std::thread writer([&] {
            while (writeAll(pipe.writeEnd, content) && endless) { }
            pipe.closeWrite();
        });
        MessageRecorder recorder;
        const ReaderOutcome outcome = readThroughLoop(pipe, limit);
        writer.join();
        if (fits) {
            QCOMPARE(outcome.result, PipeReader::Result::Complete);
            QCOMPARE(outcome.data, content);
            QCOMPARE(recorder.messages(), QStringList());
        } else {
            QCOMPARE(outcome.result, PipeReader::Result::TooLarge);
            QCOMPARE(outcome.data, QByteArray());
            QCOMPARE(recorder.messages(),
                     QStringList {
                         QStringLiteral("Clipboard: the owner of the clipboard sent more than %1 bytes of text/plain")
                             .arg(limit)});
        }
    }

    void pipeReaderReportsFailure()
    {
        // A directory polls readable and fails to read.
        const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        MessageRecorder recorder;
        PipeReader::Result result = PipeReader::Result::Complete;
        bool finished = false;
        new PipeReader(
            fd, unlimited, testTransfer(),
            [&](PipeReader::Result r, const QByteArray &) {
                result = r;
                finished = true;
            },
            this);
        QTRY_VERIFY(finished);
        QCOMPARE(result, PipeReader::Result::Failed);
        QCOMPARE(recorder.messages(), QStringList {QString::fromLatin1(readFailedWarning)});
        // The reader closed what it owned.
        QCOMPARE(fcntl(fd, F_GETFD), -1);
        qDeleteAll(findChildren<PipeReader *>());
    }

    // Deleting the reader is cancelling it: the pipe closes, and a writer
    // blocked on it gets its error.
    void deletedPipeReaderClosesThePipe()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        std::atomic<bool> writerFailed {false};
        std::atomic<qint64> writtenBytes {0};
        const SigPipeIgnored sigPipeIgnored;
        std::thread writer([&] {
            const QByteArray chunk = patternBytes(64 * 1024);
            while (writeAll(pipe.writeEnd, chunk)) {
                writtenBytes += chunk.size();
            }
            writerFailed = true;
        });
        bool called = false;
        const int fd = pipe.readEnd;
        pipe.readEnd = -1;
        auto *reader = new PipeReader(
            fd, unlimited, testTransfer(),
            [&called](PipeReader::Result, const QByteArray &) {
                called = true;
            },
            this);
        // Deleted mid-transfer: once the writer got further than the pipe
        // holds, the reader has taken some of it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return writtenBytes.load() > 2 * DataControlPipe::largePipeSize;
            },
            60000));
        delete reader;
        writer.join();
        QVERIFY(writerFailed);
        QVERIFY(!called);
    }

    // The event loop's writer: everything reaches a reader that reads.
    void pipeWriterWritesEverything_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("nothing") << 0;
        QTest::newRow("small") << 13;
        QTest::newRow("beyond the pipe buffer") << 16 * 1024 * 1024 + 3;
    }

    void pipeWriterWritesEverything()
    {
        QFETCH(int, size);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QByteArray received;
        std::thread reader([&] {
            received = readAll(pipe.readEnd);
        });
        const QByteArray content = patternBytes(size);
        QVERIFY(writeThroughLoop(pipe, content));
        reader.join();
        QCOMPARE(received.size(), size);
        QCOMPARE(received, content);
    }

    // A large write asks for a larger pipe first, where the system allows it.
    void pipeWriterEnlargesThePipe()
    {
        QFile maxSize(QStringLiteral("/proc/sys/fs/pipe-max-size"));
        QVERIFY(maxSize.open(QIODevice::ReadOnly));
        if (maxSize.readAll().trimmed().toInt() < DataControlPipe::largePipeSize) {
            QSKIP("the system caps pipes below the size asked for");
        }
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const int fd = pipe.writeEnd;
        pipe.writeEnd = -1;
        QPointer<PipeWriter> writer = new PipeWriter(fd, patternBytes(2 * 1024 * 1024), testTransfer(), this);
        QCOMPARE(fcntl(pipe.readEnd, F_GETPIPE_SZ), DataControlPipe::largePipeSize);
        QByteArray received;
        std::thread reader([&] {
            received = readAll(pipe.readEnd);
        });
        QTRY_VERIFY(!writer);
        reader.join();
        QCOMPARE(received, patternBytes(2 * 1024 * 1024));
    }

    void pipeWriterServesASlowReader()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QByteArray received;
        // Pauses below the silence limit, together well above it.
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.pipeWriteSilenceMs = chunkedSilenceMs;
        });
        std::thread reader([&] {
            char buffer[512 * 1024];
            while (true) {
                std::this_thread::sleep_for(std::chrono::milliseconds(chunkPauseMs));
                const ssize_t n = read(pipe.readEnd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                received.append(buffer, int(n));
            }
        });
        MessageRecorder recorder;
        const QByteArray content = patternBytes(3 * DataControlPipe::largePipeSize);
        QVERIFY(writeThroughLoop(pipe, content));
        reader.join();
        QCOMPARE(received, content);
        QCOMPARE(recorder.messages(), QStringList());
    }

    // A reader that takes nothing is given up after the silence limit, with
    // a warning, while the event loop runs on: a timer due long before the
    // limit fires before the writer ends.
    void pipeWriterGivesUpOnAReaderThatNeverReads()
    {
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.pipeWriteSilenceMs = 200;
        });
        Pipe pipe;
        QVERIFY(pipe.isValid());
        MessageRecorder recorder;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] {
            ++ticks;
        });
        ticker.start(10);
        // More than even the enlarged pipe holds.
        QVERIFY(writeThroughLoop(pipe, patternBytes(4 * DataControlPipe::largePipeSize)));
        QVERIFY2(ticks >= 1, QByteArray::number(ticks).constData());
        QCOMPARE(recorder.messages(), QStringList {writeSilenceWarning()});
        // The pipe is closed: the reader sees what fitted, then the end.
        QVERIFY(readAll(pipe.readEnd).size() < 4 * DataControlPipe::largePipeSize);
    }

    // A reader that has gone away makes the write fail with EPIPE, and the
    // process lives on whatever the application does with SIGPIPE: under the
    // default action (which would end the process), and with a process-wide
    // handler of its own, which stays installed throughout (another thread
    // watches it while the writer runs) and is never called.
    void pipeWriterSurvivesAVanishedReader_data()
    {
        QTest::addColumn<bool>("midWrite");
        QTest::addColumn<bool>("handler");
        QTest::newRow("gone before, default action") << false << false;
        QTest::newRow("gone mid-write, default action") << true << false;
        QTest::newRow("gone before, handler") << false << true;
        QTest::newRow("gone mid-write, handler") << true << true;
    }

    void pipeWriterSurvivesAVanishedReader()
    {
        QFETCH(bool, midWrite);
        QFETCH(bool, handler);
        std::optional<SigPipeHandler> installed;
        if (handler) {
            installed.emplace();
        }
        const sighandler_t before = currentSigPipeHandler();
        s_sigPipes = 0;
        Pipe pipe;
        QVERIFY(pipe.isValid());
        std::thread reader;
        if (midWrite) {
            reader = std::thread([&] {
                char buffer[1000];
                (void)read(pipe.readEnd, buffer, sizeof buffer);
                pipe.closeRead();
            });
        } else {
            pipe.closeRead();
        }
        std::atomic<bool> writing {true};
        std::atomic<int> otherActionsSeen {0};
        std::thread watcher([&] {
            while (writing) {
                if (currentSigPipeHandler() != before) {
                    ++otherActionsSeen;
                }
            }
        });
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.debug=true"));
        MessageRecorder recorder;
        // Under the default action, a SIGPIPE would end the test process.
        const bool ended = writeThroughLoop(pipe, patternBytes(4 * DataControlPipe::largePipeSize));
        writing = false;
        watcher.join();
        QLoggingCategory::setFilterRules(QString());
        if (reader.joinable()) {
            reader.join();
        }
        QVERIFY(ended);
        QCOMPARE(otherActionsSeen.load(), 0);
        QVERIFY(currentSigPipeHandler() == before);
        QCOMPARE(s_sigPipes.load(), 0);
        const QString brokenPipe = QString::fromLocal8Bit(strerror(EPIPE));
        QVERIFY2(std::any_of(recorder.messages().cbegin(), recorder.messages().cend(),
                             [&](const QString &message) {
                                 return message.contains(brokenPipe);
                             }),
                 qPrintable(recorder.messages().join(QLatin1Char('\n'))));
        // Not silence: no warning.
        QCOMPARE(recorder.count(QtWarningMsg, writeSilenceWarning()), 0);
    }

    // The writer takes only the SIGPIPE its own write raised. One the
    // application holds blocked and pending stays pending for it; with
    // SIGPIPE blocked and nothing pending, none is left behind.
    void pipeWriterKeepsAPendingSigPipe_data()
    {
        QTest::addColumn<bool>("pendingBefore");
        QTest::newRow("pending before") << true;
        QTest::newRow("blocked, none pending") << false;
    }

    void pipeWriterKeepsAPendingSigPipe()
    {
        QFETCH(bool, pendingBefore);
        sigset_t sigPipe;
        sigemptyset(&sigPipe);
        sigaddset(&sigPipe, SIGPIPE);
        sigset_t previousMask;
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &sigPipe, &previousMask), 0);
        if (pendingBefore) {
            pthread_kill(pthread_self(), SIGPIPE);
        }
        Pipe pipe;
        const bool valid = pipe.isValid();
        pipe.closeRead();
        const bool ended = valid && writeThroughLoop(pipe, patternBytes(4 * DataControlPipe::largePipeSize));
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        const bool pendingAfter = sigismember(&pending, SIGPIPE) == 1;
        // Taken before the mask is restored, whatever the outcome.
        const timespec noWait = {};
        while (sigtimedwait(&sigPipe, nullptr, &noWait) == SIGPIPE) { }
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        QVERIFY(ended);
        QCOMPARE(pendingAfter, pendingBefore);
    }

    // Deleting the writer's parent ends the transfer: the reader sees the end.
    void pipeWriterEndsWithItsParent()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        auto parent = std::make_unique<QObject>();
        const int fd = pipe.writeEnd;
        pipe.writeEnd = -1;
        new PipeWriter(fd, patternBytes(4 * DataControlPipe::largePipeSize), testTransfer(), parent.get());
        // Deleted mid-transfer: once the first bytes are in the pipe.
        QVERIFY(QTest::qWaitFor(
            [&] {
                int queued = 0;
                return ioctl(pipe.readEnd, FIONREAD, &queued) == 0 && queued > 0;
            },
            60000));
        parent.reset();
        QVERIFY(readAll(pipe.readEnd).size() < 4 * DataControlPipe::largePipeSize);
    }

    // How far ahead a read's destination is faulted in: only in arrays of
    // at least 1 MiB, up to 2 MiB ahead of the data, by at most twice what
    // is coming at once, never past the capacity, never again over what is
    // done.
    void prefetchSpan_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("prefetched");
        QTest::addColumn<qint64>("incoming");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        constexpr qint64 mib = 1 << 20;
        constexpr qint64 kib = 1 << 10;
        // Empty spans are written as 0, 0.
        QTest::newRow("small array") << qint64(0) << 512 * kib << qint64(0) << 64 * kib << qint64(0) << qint64(0);
        QTest::newRow("a byte short of large")
            << 64 * kib << mib - 1 << qint64(0) << 64 * kib << qint64(0) << qint64(0);
        QTest::newRow("exactly large") << 64 * kib << mib << qint64(0) << 64 * kib << 64 * kib << 192 * kib;
        QTest::newRow("large, fresh") << mib << 64 * mib << mib << 64 * kib << mib << mib + 128 * kib;
        QTest::newRow("large, fresh, one large read") << mib << 64 * mib << mib << mib << mib << 3 * mib;
        QTest::newRow("lead grows") << mib << 64 * mib << 2 * mib << 64 * kib << 2 * mib << 2 * mib + 128 * kib;
        QTest::newRow("lead full") << mib << 64 * mib << 3 * mib << 64 * kib << qint64(0) << qint64(0);
        QTest::newRow("grown, the copy faulted in")
            << 32 * mib << 64 * mib << 32 * mib << 64 * kib << 32 * mib << 32 * mib + 128 * kib;
        QTest::newRow("up to the capacity")
            << 64 * mib - 64 * kib << 64 * mib << 64 * mib - 64 * kib << mib << 64 * mib - 64 * kib << 64 * mib;
        QTest::newRow("capacity done") << 64 * mib - 64 * kib << 64 * mib << 64 * mib << 64 * kib << qint64(0)
                                       << qint64(0);
        QTest::newRow("nothing coming") << mib << 64 * mib << mib << qint64(0) << qint64(0) << qint64(0);
    }

    void prefetchSpan()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, capacity);
        QFETCH(qint64, prefetched);
        QFETCH(qint64, incoming);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        const DataControlPipe::PrefetchSpan span = DataControlPipe::prefetchSpan(size, capacity, prefetched, incoming);
        if (from == to) {
            QVERIFY2(span.from >= span.to, qPrintable(QStringLiteral("%1..%2").arg(span.from).arg(span.to)));
        } else {
            QCOMPARE(span.from, from);
            QCOMPARE(span.to, to);
        }
    }

    // One budget for the pass, whoever takes from it; it comes back once
    // the loop has handled what was posted meanwhile, and then the
    // transfers that waited resume: those that got nothing before those
    // that got some, each once, and none whose owner has gone.
    void budgetIsSharedPerPass()
    {
        TransferBudget &budget = TransferBudget::ofThisThread();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(budget.take(TransferBudget::bytesPerPass - 10), TransferBudget::bytesPerPass - 10);
        QCOMPARE(budget.take(64 * 1024), qint64(10));
        QCOMPARE(budget.take(1), qint64(0));
        budget.giveBack(4);
        QCOMPARE(budget.take(64 * 1024), qint64(4));
        QCOMPARE(budget.take(1), qint64(0));

        QStringList resumed;
        QObject served;
        QObject starved;
        auto gone = std::make_unique<QObject>();
        budget.waitForNextPass(
            &served,
            [&] {
                resumed << QStringLiteral("served");
            },
            true);
        budget.waitForNextPass(
            gone.get(),
            [&] {
                resumed << QStringLiteral("gone");
            },
            false);
        budget.waitForNextPass(
            &starved,
            [&] {
                resumed << QStringLiteral("starved");
            },
            false);
        gone.reset();
        QCOMPARE(resumed, QStringList());
        QCOMPARE(budget.take(1), qint64(0));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(resumed, (QStringList {QStringLiteral("starved"), QStringLiteral("served")}));
        QCOMPARE(budget.take(TransferBudget::bytesPerPass + 1), TransferBudget::bytesPerPass);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(resumed.size(), 2);
        QCOMPARE(budget.take(1), qint64(1));
        QCoreApplication::sendPostedEvents();
    }

    // A byte written costs a quarter of a byte read: a pass's budget buys
    // four times the bytes of writing, reads and writes draw on the same
    // budget at their own prices, and what a short write gives back comes
    // back at the write's price.
    void budgetWeighsWritesLess_data()
    {
        QTest::addColumn<bool>("firstWrites");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<bool>("thenWrites");
        QTest::addColumn<qint64>("givenBack");
        QTest::addColumn<qint64>("thenGranted");
        constexpr qint64 pass = TransferBudget::bytesPerPass;
        constexpr qint64 weight = TransferBudget::writeWeight;
        QTest::newRow("writes alone") << true << pass * weight - 8 << true << qint64(0) << qint64(8);
        QTest::newRow("a write after a read") << false << pass / 2 << true << qint64(0) << pass / 2 * weight;
        QTest::newRow("a read after a write") << true << pass * weight / 2 << false << qint64(0) << pass / 2;
        QTest::newRow("a write's bytes back, to a read") << true << pass * weight << false << 4 * weight << qint64(4);
        QTest::newRow("a read's bytes back, to a write") << false << pass << true << qint64(4) << 4 * weight;
    }

    void budgetWeighsWritesLess()
    {
        QFETCH(bool, firstWrites);
        QFETCH(qint64, first);
        QFETCH(bool, thenWrites);
        QFETCH(qint64, givenBack);
        QFETCH(qint64, thenGranted);
        using Direction = TransferBudget::Direction;
        const Direction firstDirection = firstWrites ? Direction::Write : Direction::Read;
        const Direction thenDirection = thenWrites ? Direction::Write : Direction::Read;
        TransferBudget &budget = TransferBudget::ofThisThread();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(budget.take(first, firstDirection), first);
        budget.giveBack(givenBack, firstDirection);
        QCOMPARE(budget.take(TransferBudget::bytesPerPass * TransferBudget::writeWeight, thenDirection), thenGranted);
        QCOMPARE(budget.take(1, Direction::Write), qint64(0));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(budget.take(TransferBudget::bytesPerPass * TransferBudget::writeWeight + 1, Direction::Write),
                 TransferBudget::bytesPerPass * TransferBudget::writeWeight);
        QCoreApplication::sendPostedEvents();
    }

    // Many transfers at once, all on this thread's budget, each parked and
    // resumed many times over: every one ends with its own bytes, and none
    // is taken for silent. With the writers in this loop too, or in
    // threads of their own.
    void manyTransfersAtOnce_data()
    {
        QTest::addColumn<bool>("writersInLoop");
        QTest::newRow("writers in the loop") << true;
        QTest::newRow("writers in threads") << false;
    }

    void manyTransfersAtOnce()
    {
        QFETCH(bool, writersInLoop);
        constexpr int transfers = 64;
        std::vector<std::unique_ptr<Pipe>> pipes;
        std::vector<QByteArray> contents;
        std::vector<ReaderOutcome> outcomes(transfers);
        std::vector<std::thread> writers;
        int finished = 0;
        // Run as an application's loop runs, not in steps with pauses
        // between them (qWaitFor()): the transfers' pace is the loop's.
        QEventLoop loop;
        QObject owner;
        MessageRecorder recorder;
        const SigPipeIgnored sigPipeIgnored;
        for (int i = 0; i < transfers; ++i) {
            pipes.push_back(std::make_unique<Pipe>());
            QVERIFY(pipes.back()->isValid());
            // Of different sizes and bytes, so that no read can pass for another.
            QByteArray content = patternBytes((1 << 20) + i * 4099);
            content[0] = char(i);
            contents.push_back(content);
        }
        for (int i = 0; i < transfers; ++i) {
            Pipe &pipe = *pipes[size_t(i)];
            if (writersInLoop) {
                const int fd = pipe.writeEnd;
                pipe.writeEnd = -1;
                new PipeWriter(fd, contents[size_t(i)], testTransfer(), &owner);
            } else {
                writers.emplace_back([&pipe, &content = contents[size_t(i)]] {
                    writeAll(pipe.writeEnd, content);
                    pipe.closeWrite();
                });
            }
            const int fd = pipe.readEnd;
            pipe.readEnd = -1;
            new PipeReader(
                fd, unlimited, testTransfer(),
                [&outcomes, &finished, &loop, i](PipeReader::Result result, const QByteArray &data) {
                    outcomes[size_t(i)] = {result, data};
                    if (++finished == transfers) {
                        loop.quit();
                    }
                },
                &owner);
        }
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool allFinished = finished == transfers;
        for (std::thread &writer : writers) {
            writer.join();
        }
        QVERIFY(allFinished);
        for (int i = 0; i < transfers; ++i) {
            QCOMPARE(outcomes[size_t(i)].result, PipeReader::Result::Complete);
            QCOMPARE(outcomes[size_t(i)].data.size(), contents[size_t(i)].size());
            QVERIFY2(outcomes[size_t(i)].data == contents[size_t(i)], qPrintable(QString::number(i)));
        }
        QCOMPARE(recorder.messages(), QStringList());
    }
};

QTEST_GUILESS_MAIN(DataControlPipeTest)
#include "datacontrolpipetest.moc"
