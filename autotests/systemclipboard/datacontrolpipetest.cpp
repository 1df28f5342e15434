// Pipe transfers of the data-control backend against misbehaving peers: the
// other end of a real pipe is held by this test, in another thread when it
// has to act while the transfer blocks.
#include "datacontrolpipe_p.h"
#include "messagerecorder.h"

#include <QLoggingCategory>

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// More than any transfer of these tests.
constexpr qint64 unlimited = qint64(1) << 30;

// Owns both ends of a pipe, with -1 marking an end that is closed or was never opened. Tests close
// one end early on purpose, since closing the write end gives the reader end of file and closing
// the read end makes writes fail, and the destructor closes whatever is left.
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
    // A copy would close the same descriptor numbers a second time, when they may already belong
    // to another file.
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool isValid() const { return readEnd >= 0 && writeEnd >= 0; }
    void closeRead()
    {
        if (readEnd >= 0) {
            close(readEnd);
            // The reset makes a repeated call do nothing, such as the destructor's after a test
            // has closed this end itself.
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

// Fills size bytes so that lost, repeated or swapped blocks show up in a comparison. As 4096 * 131
// is a multiple of 256, the first term alone would give identical 4096-byte blocks; the second
// adds 1 per block. Byte 0 is 0, byte 1 is 131 and byte 4096 is 1 instead of 0. Equal blocks come
// back only after 256 of them, 1 MiB.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((unsigned(i) * 131u + unsigned(i) / 4096u) & 0xffu);
    }
    return bytes;
}

// Continues after short writes and EINTR until all is written, and blocks while the pipe is full.
// Empty input skips the loop and counts as success.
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

// Collects bytes until end of file, which comes only once the write end is closed. A test must
// therefore close that end before it joins a thread running this, or both wait forever. A read
// error also ends the loop and returns what has arrived so far.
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

// Lets a test prove that its signal was really delivered. It is atomic because a signal handler
// changes it, and each test using it sets it to zero before starting its thread.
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

// With a null new action, sigaction only reports the current handler and changes nothing.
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
        // The sizes sit on and one byte past 4096 and 65536, where a loop reading in chunks could
        // stop too early or too late. The last is 5242897 bytes, so that the writer has to block
        // until the reader drains the pipe.
        QTest::addColumn<int>("size");
        QTest::newRow("closes at once") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one chunk") << 4096;
        QTest::newRow("chunk and a byte") << 4097;
        QTest::newRow("one large chunk") << 64 * 1024;
        QTest::newRow("large chunk and a byte") << 64 * 1024 + 1;
        QTest::newRow("beyond the pipe buffer") << 5 * 1024 * 1024 + 17;
    }

    void readsUntilWriterCloses()
    {
        QFETCH(int, size);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const QByteArray content = patternBytes(size);
        // Writing from the test's own thread would block on the large sizes before the read could
        // start. The close at the end is what lets the read finish as Complete.
        std::thread writer([&] {
            writeAll(pipe.writeEnd, content);
            pipe.closeWrite();
        });

        QByteArray data;
        // The result is only stored here and checked after the join. A failing QVERIFY returns
        // from the function at once, and destroying a thread that was not joined terminates the
        // process.
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited) == DataControlPipe::ReadResult::Complete;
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
        std::thread writer([&] {
            // The four pauses add up to 1.6 seconds, so a limit on the whole transfer would fail
            // here where one restarted by each chunk passes. The last pause lies between the final
            // chunk and the close, which covers waiting for end of file too.
            for (int i = 0; i < 4; ++i) {
                writeAll(pipe.writeEnd, QByteArray(100, char('a' + i)));
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            pipe.closeWrite();
        });
        QByteArray data;
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited) == DataControlPipe::ReadResult::Complete;
        writer.join();
        QVERIFY(ok);
        QCOMPARE(data, QByteArray(100, 'a') + QByteArray(100, 'b') + QByteArray(100, 'c') + QByteArray(100, 'd'));
    }

    void silentWriterTimesOut()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        // These few bytes fit into the pipe, so no thread is needed. The write end stays open
        // until the test returns, hence the read sees silence and not end of file.
        QVERIFY(writeAll(pipe.writeEnd, "partial"));
        // Has to be set before the read; the test also fails if this warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "DataControlOffer: timeout reading from pipe");
        QByteArray data;
        QCOMPARE(DataControlPipe::read(pipe.readEnd, data, unlimited), DataControlPipe::ReadResult::Silent);
    }

    // The warnings belong to the library's category, so that logging rules
    // can silence them.
    void warningsFollowTheLoggingRules()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.warning=false"));
        MessageRecorder recorder;
        QByteArray data;
        const DataControlPipe::ReadResult result = DataControlPipe::read(pipe.readEnd, data, unlimited);
        // Filter rules hold for the whole process. They are reset before the checks, because a
        // failing check returns early and would leave the warnings off for later tests that expect
        // them.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(result, DataControlPipe::ReadResult::Silent);
        QCOMPARE(recorder.messages(), QStringList());
    }

    void readFailureIsReported()
    {
        // A directory polls readable and fails to read.
        const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QTest::ignoreMessage(QtWarningMsg, "DataControlOffer: read() failed: Is a directory");
        QByteArray data;
        QCOMPARE(DataControlPipe::read(fd, data, unlimited), DataControlPipe::ReadResult::Failed);
        close(fd);
    }

    void interruptedPollIsRetried()
    {
        // The handler has to be in place before the thread starts, as SIGUSR1 ends the process by
        // default.
        const InterruptingSignal interrupting;
        s_signals = 0;
        Pipe pipe;
        QVERIFY(pipe.isValid());
        // Taken on the thread that will block in the read. The signal is aimed at it directly,
        // since one sent to the whole process could be handled by the writer thread instead.
        const pthread_t reader = pthread_self();
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(reader, SIGUSR1);
            // The data comes only after a second pause, so a read that gave up on the interruption
            // would return without it and fail the checks below.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            writeAll(pipe.writeEnd, "after the signal");
            pipe.closeWrite();
        });
        QByteArray data;
        const bool ok = DataControlPipe::read(pipe.readEnd, data, unlimited) == DataControlPipe::ReadResult::Complete;
        writer.join();
        QCOMPARE(s_signals.load(), 1);
        QVERIFY(ok);
        QCOMPARE(data, QByteArray("after the signal"));
    }

    // A large write asks for a larger pipe first, where the system allows it.
    void largeWriteEnlargesThePipe()
    {
        QFile maxSize(QStringLiteral("/proc/sys/fs/pipe-max-size"));
        QVERIFY(maxSize.open(QIODevice::ReadOnly));
        // An unprivileged process cannot raise a pipe above this system limit, so the size check
        // below could not hold.
        if (maxSize.readAll().trimmed().toInt() < DataControlPipe::largePipeSize) {
            QSKIP("the system caps pipes below the size asked for");
        }
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const QByteArray content = patternBytes(2 * 1024 * 1024);
        QByteArray received;
        std::thread reader([&] {
            received = readAll(pipe.readEnd);
        });
        const bool ok = DataControlPipe::write(pipe.writeEnd, content);
        // Asked while the write end is still open. The kernel rounds a requested size up to a
        // power of two pages, so the exact comparison below needs largePipeSize to be such a size.
        const int size = fcntl(pipe.writeEnd, F_GETPIPE_SZ);
        pipe.closeWrite();
        reader.join();
        QVERIFY(ok);
        QCOMPARE(received, content);
        QCOMPARE(size, DataControlPipe::largePipeSize);
    }

    void writesEverythingToAReader_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("nothing") << 0;
        QTest::newRow("small") << 13;
        QTest::newRow("beyond the pipe buffer") << 16 * 1024 * 1024 + 3;
    }

    void writesEverythingToAReader()
    {
        QFETCH(int, size);
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QByteArray received;
        std::thread reader([&] {
            received = readAll(pipe.readEnd);
        });
        const QByteArray content = patternBytes(size);
        const bool ok = DataControlPipe::write(pipe.writeEnd, content);
        // The reader returns only at end of file, so this close must come before the join. After
        // the join the reader no longer touches the received bytes, and they need no lock.
        pipe.closeWrite();
        reader.join();
        QVERIFY(ok);
        QCOMPARE(received.size(), size);
        QCOMPARE(received, content);
    }

    void slowReaderGetsEverything()
    {
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QByteArray received;
        // Pauses below the silence limit, together well above it.
        std::thread reader([&] {
            char buffer[256 * 1024];
            while (true) {
                // The pause comes before the read, so a full pipe stays full meanwhile and the
                // write has to wait. At 64 KiB a read, 512 KiB would take 8 rounds, or 2.4 seconds
                // of pauses.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const ssize_t n = read(pipe.readEnd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                received.append(buffer, int(n));
            }
        });
        const QByteArray content = patternBytes(512 * 1024);
        const bool ok = DataControlPipe::write(pipe.writeEnd, content);
        pipe.closeWrite();
        reader.join();
        QVERIFY(ok);
        QCOMPARE(received, content);
    }

    void readerThatNeverReadsIsGivenUp()
    {
        // The read end stays open but unused, so the write meets a full pipe and not a broken one.
        Pipe pipe;
        QVERIFY(pipe.isValid());
        QTest::ignoreMessage(QtWarningMsg, "DataControlSource: timeout writing to pipe");
        // More than even the enlarged pipe holds.
        QVERIFY(!DataControlPipe::write(pipe.writeEnd, patternBytes(4 * DataControlPipe::largePipeSize)));
    }

    void vanishedReaderDoesNotKill_data()
    {
        QTest::addColumn<bool>("midWrite");
        QTest::newRow("gone before") << false;
        QTest::newRow("gone mid-write") << true;
    }

    void vanishedReaderDoesNotKill()
    {
        QFETCH(bool, midWrite);
        // Compared again at the end: the write may change how SIGPIPE is handled only while it
        // runs.
        const sighandler_t before = currentSigPipeHandler();
        Pipe pipe;
        QVERIFY(pipe.isValid());
        std::thread reader;
        if (midWrite) {
            reader = std::thread([&] {
                // This read blocks until the first bytes arrive, so the close that follows falls
                // after the write has begun. At most 1000 of the 4 MiB are taken.
                char buffer[1000];
                (void)read(pipe.readEnd, buffer, sizeof buffer);
                pipe.closeRead();
            });
        } else {
            pipe.closeRead();
        }
        // Without SIGPIPE ignored this would end the test process.
        QVERIFY(!DataControlPipe::write(pipe.writeEnd, patternBytes(4 * 1024 * 1024)));
        // In the "gone before" row no thread was started, and joining an empty std::thread throws.
        if (reader.joinable()) {
            reader.join();
        }
        QVERIFY(currentSigPipeHandler() == before);
    }

    void interruptedWriteWaitIsRetried()
    {
        const InterruptingSignal interrupting;
        s_signals = 0;
        Pipe pipe;
        QVERIFY(pipe.isValid());
        const pthread_t writerThread = pthread_self();
        QByteArray received;
        std::thread reader([&] {
            // Nobody reads for the first 400 ms, and the signal is sent halfway through. All
            // content must still arrive afterwards, without gaps or repeats.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(writerThread, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            received = readAll(pipe.readEnd);
        });
        const QByteArray content = patternBytes(1024 * 1024);
        const bool ok = DataControlPipe::write(pipe.writeEnd, content);
        pipe.closeWrite();
        reader.join();
        QCOMPARE(s_signals.load(), 1);
        QVERIFY(ok);
        QCOMPARE(received, content);
    }
};

QTEST_GUILESS_MAIN(DataControlPipeTest)
#include "datacontrolpipetest.moc"
