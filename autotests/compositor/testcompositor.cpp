// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "testcompositor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client-core.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the test compositor as a child process and talks to it over two pipes, one for commands and
// one for its output. Output passes from readAvailable through m_buffer to takeLines, which sorts
// it into replies for command and records for waitForRecord. A successful start comes first; it
// also sets this process's environment, so a QGuiApplication created afterwards connects to the
// child. stop ends the child and may be called repeatedly.
TestCompositor::TestCompositor(QObject *parent) : QObject(parent) { }

TestCompositor::~TestCompositor()
{
    stop();
}

bool TestCompositor::start(const QStringList &globals, int timeoutMs)
{
    if (m_pid > 0) {
        return false;
    }
    // The counter gives each start its own socket name: process 4200 uses solvane-test-4200-1,
    // then solvane-test-4200-2.
    static int serial = 0;
    m_socketName = QStringLiteral("solvane-test-%1-%2").arg(::getpid()).arg(++serial);

    int toChild[2];
    int fromChild[2];
    // Close-on-exec drops the child's spare pipe ends, while the dup2 copies on stdin and stdout
    // survive. Otherwise the child would hold its own stdin's write end open and never see end of
    // file.
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }

    QList<QByteArray> argStorage {QByteArrayLiteral(SOLVANE_TEST_COMPOSITOR_PATH), QByteArrayLiteral("--socket"),
                                  m_socketName.toUtf8()};
    for (const QString &global : globals) {
        argStorage << QByteArrayLiteral("--global") << global.toUtf8();
    }
    QVector<char *> argv;
    // These pointers refer into argStorage, so it must not change before execv. Building the array
    // before fork also leaves no allocation to the child.
    for (QByteArray &arg : argStorage) {
        argv.append(arg.data());
    }
    argv.append(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Set before waiting for readiness, so that stop can end and reap the child if the wait fails.
    // A failed execv exits with 127 and shows up here as end of file.
    m_pid = pid;
    m_input = toChild[1];
    m_output = fromChild[0];

    QDeadlineTimer deadline(timeoutMs);
    const QString ready = QStringLiteral("ready ") + m_socketName;
    while (!m_records.contains(ready)) {
        if (deadline.hasExpired() || !readAvailable(int(deadline.remainingTime()))) {
            std::fprintf(stderr, "TestCompositor: the compositor did not become ready\n");
            stop();
            return false;
        }
    }
    // Only the ready line is dropped; other records that arrived before it are kept for the test.
    m_records.removeAll(ready);
    qputenv("WAYLAND_DISPLAY", m_socketName.toUtf8());
    qputenv("QT_QPA_PLATFORM", "wayland");
    // Client-side decorations would make the first shown window set up EGL
    // (leaking inside Mesa) and change window geometry; tests need neither.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    return true;
}

void TestCompositor::stop()
{
    // The notifier goes first because it must not watch a descriptor that is closed further down.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGTERM);
        int status = 0;
        // Waiting reaps the child, and the loop resumes the wait if a signal interrupts it.
        while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
}

// Reads what the compositor wrote, waiting at most timeoutMs for the first
// bytes; false when nothing came or the compositor has gone.
bool TestCompositor::readAvailable(int timeoutMs)
{
    if (m_output < 0) {
        return false;
    }
    pollfd fd {m_output, POLLIN, 0};
    int ready;
    do {
        // poll treats a negative timeout as endless, hence the clamp to 0.
        ready = ::poll(&fd, 1, qMax(timeoutMs, 0));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(m_output, chunk, sizeof chunk);
    if (n <= 0) {
        // End of file: the compositor exited.
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_output);
        m_output = -1;
        return false;
    }
    // A chunk can end in the middle of a line; the rest stays in m_buffer until a later read
    // completes it.
    m_buffer.append(chunk, int(n));
    takeLines();
    return true;
}

void TestCompositor::takeLines()
{
    int newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(newline));
        // The line leaves the buffer before recorded is emitted, so a slot that reads again
        // doesn't meet it twice.
        m_buffer.remove(0, newline + 1);
        // With "ok\nbind x 1\nreq" buffered, "ok" becomes a reply, "bind x 1" a record, and "req"
        // waits for its newline.
        if (line == QLatin1String("ok") || line.startsWith(QLatin1String("error "))) {
            m_replies.append(line);
        } else {
            m_records.append(line);
            Q_EMIT recorded(line);
        }
    }
}

// Once an application exists, records are also read from its event loop, so
// that QTRY_* and signal spies see them without further calls.
void TestCompositor::ensureNotifier()
{
    // start may run before the application exists, so command and waitForRecord call this each
    // time; it does nothing once a notifier is present.
    if (m_notifier || m_output < 0 || !QCoreApplication::instance()) {
        return;
    }
    m_notifier = new QSocketNotifier(m_output, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        readAvailable(0);
    });
}

bool TestCompositor::command(const QString &line, QString *error, int timeoutMs)
{
    ensureNotifier();
    if (m_input < 0) {
        return false;
    }
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    if (::write(m_input, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        return false;
    }
    // Wait for the reply while the event loop runs, so that the client keeps
    // dispatching its Wayland events meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    while (m_replies.isEmpty() && m_output >= 0 && !deadline.hasExpired()) {
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        readAvailable(0);
        if (m_replies.isEmpty()) {
            // Short waits of at most 10 ms keep returning control to the event loop.
            readAvailable(qMin(10, int(deadline.remainingTime())));
        }
    }
    if (m_replies.isEmpty()) {
        if (error) {
            *error = QStringLiteral("no reply");
        }
        return false;
    }
    const QString reply = m_replies.takeFirst();
    if (reply == QLatin1String("ok")) {
        return true;
    }
    // The reply starts with "error ", six characters, so "error usage: x" is reported as "usage:
    // x".
    if (error) {
        *error = reply.mid(6);
    }
    return false;
}

bool TestCompositor::sync()
{
    auto *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    // The roundtrip makes the compositor handle the requests this client has sent so far. The
    // extra roundtrips follow, and the sync command comes last; as replies and records share one
    // pipe, records written before its reply are already filed when it returns.
    if (!display || wl_display_roundtrip(display) < 0) {
        return false;
    }
    for (const std::function<bool()> &roundtrip : qAsConst(m_roundtrips)) {
        if (!roundtrip()) {
            return false;
        }
    }
    return command(QStringLiteral("sync"));
}

bool TestCompositor::waitForRecord(const QString &line, int timeoutMs)
{
    ensureNotifier();
    QDeadlineTimer deadline(timeoutMs);
    // The whole line must match, and a found record stays in the list, so one that arrived earlier
    // satisfies the wait at once.
    while (!m_records.contains(line)) {
        if (deadline.hasExpired() || m_output < 0) {
            return false;
        }
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        readAvailable(qMin(10, int(deadline.remainingTime())));
    }
    return true;
}
