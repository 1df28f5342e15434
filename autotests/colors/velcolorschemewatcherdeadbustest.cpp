#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A session bus that takes the connection and then never says a word. The
// socket listens, so connecting succeeds at once; with accepting, a thread
// also accepts every connection and holds it open without reading.
class DeadBus
{
public:
    DeadBus(const QString &path, bool accepting)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        if (m_fd < 0 || encoded.size() >= int(sizeof(address.sun_path))) {
            return;
        }
        qstrcpy(address.sun_path, encoded.constData());
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(m_fd, 16) != 0) {
            return;
        }
        m_listening = true;
        if (accepting) {
            m_acceptor = std::thread([this] {
                for (;;) {
                    const int client = ::accept(m_fd, nullptr, nullptr);
                    if (client < 0 || m_stopping) {
                        if (client >= 0) {
                            ::close(client);
                        }
                        return;
                    }
                    m_clients.push_back(client);
                }
            });
        }
    }

    ~DeadBus()
    {
        m_stopping = true;
        if (m_fd >= 0) {
            ::shutdown(m_fd, SHUT_RDWR);
        }
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        for (const int client : m_clients) {
            ::close(client);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    bool isListening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
    std::atomic<bool> m_stopping {false};
    std::thread m_acceptor;
    std::vector<int> m_clients;
};

// Watchers in a process whose session bus accepts the connection and never
// answers: each constructor returns after its short wait, with no preference.
class VelColorSchemeWatcherDeadBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructorReturns_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::newRow("listening, never accepting") << false;
        QTest::newRow("accepting, never answering") << true;
    }

    void constructorReturns()
    {
        QFETCH(bool, accepting);

        const QString tmp = qEnvironmentVariable("SOLVANE_TEST_TMPDIR");
        QVERIFY(!tmp.isEmpty());
        const QString socketPath = tmp + QStringLiteral("/dead-bus-") + QString::number(int(accepting));
        DeadBus bus(socketPath, accepting);
        QVERIFY(bus.isListening());

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + socketPath);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        probe.start(QStringLiteral(COLOR_SCHEME_PROBE), {QStringLiteral("2")});
        QVERIFY(probe.waitForStarted());

        // Two watchers, the second made while the first one's connection is
        // still stuck: both come back. The bound is 2 s each; the bus would
        // hold them for ever.
        QByteArray lines;
        while (lines.count('\n') < 2 && probe.waitForReadyRead(20000)) {
            lines += probe.readAll();
        }
        const qint64 elapsed = timer.elapsed();
        probe.kill();
        probe.waitForFinished();
        QCOMPARE(lines, QByteArrayLiteral("preference 0\npreference 0\n"));
        QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    }
};

QTEST_GUILESS_MAIN(VelColorSchemeWatcherDeadBusTest)

#include "velcolorschemewatcherdeadbustest.moc"
