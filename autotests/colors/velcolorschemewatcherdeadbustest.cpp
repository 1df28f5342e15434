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
#include <QtEndian>

#include <atomic>
#include <condition_variable>
#include <cstring>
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

// The bus's answer to Hello, the first call on a connection: its serial
// answered with the unique name ":1.1", in the message format of the
// D-Bus specification, little-endian.
QByteArray helloReply(quint32 serial)
{
    QByteArray fields;
    const auto align = [](QByteArray &bytes, int to) {
        while (bytes.size() % to != 0) {
            bytes.append('\0');
        }
    };
    const auto appendUint = [](QByteArray &bytes, quint32 value) {
        const quint32 little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&little), 4);
    };
    const auto appendString = [&](QByteArray &bytes, const QByteArray &text) {
        appendUint(bytes, quint32(text.size()));
        bytes.append(text);
        bytes.append('\0');
    };
    // Each header field: code, then a variant (signature, value); the array
    // starts at offset 16, so aligning in it aligns in the message.
    const auto field = [&](char code, char type) {
        align(fields, 8);
        fields.append(code);
        fields.append('\1');
        fields.append(type);
        fields.append('\0');
    };
    field(5, 'u'); // REPLY_SERIAL
    appendUint(fields, serial);
    field(6, 's'); // DESTINATION
    appendString(fields, ":1.1");
    field(7, 's'); // SENDER
    appendString(fields, "org.freedesktop.DBus");
    field(8, 'g'); // SIGNATURE
    fields.append('\1');
    fields.append("s");
    fields.append('\0');

    QByteArray body;
    appendString(body, ":1.1");

    QByteArray message("l\2\0\1", 4); // little-endian method return, version 1
    appendUint(message, quint32(body.size()));
    appendUint(message, 1);
    appendUint(message, quint32(fields.size()));
    message.append(fields);
    align(message, 8);
    message.append(body);
    return message;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (int done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0) {
            return false;
        }
        done += int(written);
    }
    return true;
}

// A session bus that takes connections and says nothing. Listening: the
// socket listens and never accepts, so connecting succeeds at once. Silent:
// a thread accepts every connection and holds it open without reading.
// Relaying: like silent until release(), then every connection is relayed to
// the test's own session bus, as if the bus had woken up. Greeting: every
// connection is authenticated and its Hello answered, so the client is
// connected; after that the bus reads everything and answers nothing.
class StalledBus
{
public:
    enum Mode { Listening, Silent, Relaying, Greeting };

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
            } else if (m_mode == Greeting) {
                m_relays.emplace_back([client] {
                    greet(client);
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

    // The authentication lines up to BEGIN, then the first message, Hello,
    // answered; what comes later is read and dropped until the client or
    // the destructor closes the connection.
    static void greet(int client)
    {
        QByteArray input;
        char buffer[65536];
        bool authenticated = false;
        bool greeted = false;
        for (;;) {
            const ssize_t n = ::read(client, buffer, sizeof(buffer));
            if (n <= 0) {
                return;
            }
            if (greeted) {
                continue;
            }
            input.append(buffer, int(n));
            // The client starts with one nul byte, then lines ending in CR LF.
            if (input.startsWith('\0')) {
                input.remove(0, 1);
            }
            while (!authenticated) {
                const int end = input.indexOf("\r\n");
                if (end < 0) {
                    break;
                }
                const QByteArray line = input.left(end);
                input.remove(0, end + 2);
                QByteArray answer;
                if (line.startsWith("AUTH")) {
                    answer = "OK 0123456789abcdef0123456789abcdef\r\n";
                } else if (line == "NEGOTIATE_UNIX_FD") {
                    answer = "AGREE_UNIX_FD\r\n";
                } else if (line == "BEGIN") {
                    authenticated = true;
                    continue;
                } else {
                    answer = "ERROR\r\n";
                }
                if (!writeAll(client, answer)) {
                    return;
                }
            }
            // The fixed header: endianness, type, flags, version, body
            // length, serial, length of the header fields' array.
            if (!authenticated || input.size() < 16) {
                continue;
            }
            const bool little = input.at(0) == 'l';
            const auto readUint = [&](int offset) {
                quint32 value;
                std::memcpy(&value, input.constData() + offset, 4);
                return little ? qFromLittleEndian(value) : qFromBigEndian(value);
            };
            const quint32 fieldsLength = readUint(12);
            const quint32 length = 16 + ((fieldsLength + 7) & ~7u) + readUint(4);
            if (quint32(input.size()) < length) {
                continue;
            }
            if (!writeAll(client, helloReply(readUint(8)))) {
                return;
            }
            greeted = true;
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

    static void startProbe(QProcess &probe, const QString &busPath, int watchers, const QStringList &options = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + busPath);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The constructors' wait shortened: the bus never lets them finish sooner.
        probe.start(QStringLiteral(COLOR_SCHEME_PROBE),
                    QStringList {QString::number(watchers), QStringLiteral("100")} + options);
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

    // A bus that connects the client and then answers nothing, not even the
    // calls it answers itself (the owner of a name, say). The probe first
    // makes a call with the bus's own timeout (25 s), and it is still
    // unanswered when each constructor has returned with no preference: the
    // constructors kept to their own short wait and sat out no call to the bus.
    void busAnswersOnlyHello()
    {
        const QString path = socketPath(QStringLiteral("hello-only-bus"));
        StalledBus bus(path, StalledBus::Greeting);
        QVERIFY(bus.isListening());

        QProcess probe;
        startProbe(probe, path, 2, {QStringLiteral("call")});
        QVERIFY(probe.waitForStarted());
        const QByteArray lines = readLines(probe, 2);
        probe.kill();
        probe.waitForFinished();
        QCOMPARE(lines, QByteArrayLiteral("preference 0 pending 1\npreference 0 pending 1\n"));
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
