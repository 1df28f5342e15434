// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Watchers in a process whose session bus takes the connection and then
// answers late or never. The watchers run in a probe process
// (colorschemeprobe.cpp): Qt's D-Bus thread stays stuck on such a bus, and
// with it the exit of the process that used it.
#include "testportalprocess.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool fillAddress(sockaddr_un &address, const QByteArray &path)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= int(sizeof(address.sun_path))) {
        return false;
    }
    qstrcpy(address.sun_path, path.constData());
    return true;
}

// The socket path of the test's own session bus.
QByteArray realBusPath()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray prefix = "unix:path=";
    if (!address.startsWith(prefix)) {
        return QByteArray();
    }
    const int comma = address.indexOf(',');
    return address.mid(prefix.size(), comma < 0 ? -1 : comma - prefix.size());
}

} // namespace

// A session bus that takes connections and says nothing. Listening: the
// socket listens and never accepts, so connecting succeeds at once. Silent:
// a thread accepts every connection and holds it open without reading.
// Relaying: like silent until release(), then every connection is relayed to
// the test's own session bus, as if the bus had woken up.
class StalledBus
{
public:
    enum Mode { Listening, Silent, Relaying };

    StalledBus(const QString &path, Mode mode) : m_mode(mode)
    {
        sockaddr_un address;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || !fillAddress(address, QFile::encodeName(path)) ||
            ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(m_fd, 16) != 0) {
            return;
        }
        m_listening = true;
        if (mode != Listening) {
            m_acceptor = std::thread([this] {
                acceptLoop();
            });
        }
    }

    ~StalledBus()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (const int fd : m_open) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
        m_changed.notify_all();
        if (m_fd >= 0) {
            ::shutdown(m_fd, SHUT_RDWR);
        }
        // No relay starts once the acceptor is gone.
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        for (std::thread &thread : m_relays) {
            thread.join();
        }
        for (const int fd : m_open) {
            ::close(fd);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    bool isListening() const { return m_listening; }

    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    void acceptLoop()
    {
        for (;;) {
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (client < 0 || m_stopping) {
                if (client >= 0) {
                    ::close(client);
                }
                return;
            }
            m_open.push_back(client);
            if (m_mode == Relaying) {
                m_relays.emplace_back([this, client] {
                    relay(client);
                });
            }
        }
    }

    void relay(int client)
    {
        int upstream = -1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_released || m_stopping;
            });
            if (m_stopping) {
                return;
            }
            sockaddr_un address;
            upstream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (upstream < 0) {
                return;
            }
            m_open.push_back(upstream);
            if (!fillAddress(address, realBusPath()) ||
                ::connect(upstream, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
                return;
            }
        }
        // Bytes both ways until either side closes.
        pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        char buffer[65536];
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                return;
            }
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
                if (n <= 0) {
                    ::shutdown(fds[1 - i].fd, SHUT_WR);
                    return;
                }
                for (ssize_t done = 0; done < n;) {
                    const ssize_t written = ::write(fds[1 - i].fd, buffer + done, size_t(n - done));
                    if (written <= 0) {
                        return;
                    }
                    done += written;
                }
            }
        }
    }

    const Mode m_mode;
    int m_fd = -1;
    bool m_listening = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_stopping = false;
    std::vector<int> m_open;
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

class VelColorSchemeWatcherDeadBusTest : public QObject
{
    Q_OBJECT

private:
    QString socketPath(const QString &name) const
    {
        return qEnvironmentVariable("SOLVANE_TEST_TMPDIR") + QStringLiteral("/") + name;
    }

    static void startProbe(QProcess &probe, const QString &busPath, int watchers)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + busPath);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The constructors' wait shortened: the bus never lets them finish sooner.
        probe.start(QStringLiteral(COLOR_SCHEME_PROBE), {QString::number(watchers), QStringLiteral("100")});
    }

    // The next count lines of the probe, waiting at most 20 s for each.
    static QByteArray readLines(QProcess &probe, int count)
    {
        QByteArray lines;
        while (count > 0) {
            if (!probe.canReadLine() && !probe.waitForReadyRead(20000)) {
                break;
            }
            while (count > 0 && probe.canReadLine()) {
                lines += probe.readLine();
                --count;
            }
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(!qEnvironmentVariableIsEmpty("SOLVANE_TEST_TMPDIR")); }

    // Each constructor comes back after its short wait, with no preference,
    // also the second one, made while the first one's connection is stuck.
    void constructorReturns_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("listening, never accepting") << int(StalledBus::Listening);
        QTest::newRow("accepting, never answering") << int(StalledBus::Silent);
    }

    void constructorReturns()
    {
        QFETCH(int, mode);

        const QString path = socketPath(QStringLiteral("dead-bus-%1").arg(mode));
        StalledBus bus(path, StalledBus::Mode(mode));
        QVERIFY(bus.isListening());

        QProcess probe;
        startProbe(probe, path, 2);
        QVERIFY(probe.waitForStarted());
        // The bus holds them for ever: that they come back at all shows they
        // stopped at their own deadline.
        const QByteArray lines = readLines(probe, 2);
        probe.kill();
        probe.waitForFinished();
        QCOMPARE(lines, QByteArrayLiteral("preference 0\npreference 0\n"));
    }

    // A bus that wakes up after the constructors stopped waiting: the
    // watchers then read the portal, and its answer arrives as a change.
    void busWakesUp()
    {
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1")));
        const QString path = socketPath(QStringLiteral("late-bus"));
        StalledBus bus(path, StalledBus::Relaying);
        QVERIFY(bus.isListening());

        QProcess probe;
        startProbe(probe, path, 2);
        QVERIFY(probe.waitForStarted());
        QCOMPARE(readLines(probe, 2), QByteArrayLiteral("preference 0\npreference 0\n"));

        bus.release();
        QByteArray changes = readLines(probe, 2);
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished());
        QCOMPARE(probe.exitCode(), 0);
        changes += probe.readAll();
        QCOMPARE(changes, QByteArrayLiteral("changed 0 1\nchanged 1 1\n"));
        QCOMPARE(portal.readCount(), 2u);
    }
};

QTEST_GUILESS_MAIN(VelColorSchemeWatcherDeadBusTest)

#include "velcolorschemewatcherdeadbustest.moc"
