// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TESTCOMPOSITOR_H
#define TESTCOMPOSITOR_H

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>

class QSocketNotifier;

// Runs solvane-test-compositor for one test and talks to it.
//
// A Qt client test must create its QGuiApplication after the compositor is
// up, so it needs its own main() instead of QTEST_MAIN:
//
//   int main(int argc, char **argv)
//   {
//       TestCompositor compositor;
//       if (!compositor.start({QStringLiteral("org_tavo_brun_keystate=3")}))
//           return 1;
//       QGuiApplication app(argc, argv); // now on the test compositor
//       MyTest test(&compositor);
//       return QTest::qExec(&test, argc, argv);
//   }
//
// start() picks a fresh socket in $XDG_RUNTIME_DIR and sets WAYLAND_DISPLAY,
// QT_QPA_PLATFORM=wayland and QT_WAYLAND_DISABLE_WINDOWDECORATION=1 for the
// application created afterwards.
// Records arrive while the event loop runs (QTRY_*, QSignalSpy::wait), or
// during command() and waitForRecord().
class TestCompositor : public QObject
{
    Q_OBJECT
public:
    explicit TestCompositor(QObject *parent = nullptr);
    ~TestCompositor() override;

    // Starts the compositor with the given globals ("interface=version")
    // and blocks until it has announced them. Call it before the
    // QGuiApplication exists; false (with the reason on stderr) if it fails.
    bool start(const QStringList &globals = QStringList(), int timeoutMs = 10000);
    // Stops the compositor (SIGTERM) and waits for it to exit.
    void stop();
    bool isRunning() const { return m_pid > 0; }
    // The compositor's process, for a test that stops it (SIGSTOP) to see
    // how a client copes with a compositor that does not answer.
    qint64 processId() const { return m_pid; }
    QString socketName() const { return m_socketName; }

    // Sends one control command and waits for its reply. Returns false on an
    // "error" reply (whose text goes to *error) or when no reply comes.
    bool command(const QString &line, QString *error = nullptr, int timeoutMs = 5000);

    // Makes sure every request this process has sent reached the compositor
    // and is in records(): a display round trip, then a "sync" command.
    // Needs the QGuiApplication on the wayland platform.
    bool sync();
    // A further round trip for sync(), on a connection other than the
    // toolkit's that the process under test opened itself (false: broken).
    void addRoundtrip(std::function<bool()> roundtrip) { m_roundtrips.append(std::move(roundtrip)); }

    // Record lines received so far (replies excluded), oldest first.
    QStringList records() const { return m_records; }
    void clearRecords() { m_records.clear(); }
    // Waits until a record equal to line has arrived (also true if it is
    // already among records()).
    bool waitForRecord(const QString &line, int timeoutMs = 5000);

Q_SIGNALS:
    void recorded(const QString &line);

private:
    bool readAvailable(int timeoutMs);
    void takeLines();
    void ensureNotifier();

    qint64 m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    QString m_socketName;
    QByteArray m_buffer;
    QStringList m_records;
    QStringList m_replies;
    QSocketNotifier *m_notifier = nullptr;
    QList<std::function<bool()>> m_roundtrips;
};

#endif
