// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The clipboard keeper: holds one selection's content after the
// application that copied it has exited. The application starts it in a
// session of its own, with descriptor 3 a sealed memory file holding the
// content (keeperhandover_p.h) and descriptor 4 the pipe it waits on. The
// keeper takes the selection of the display server its argument names
// (--wayland or --x11), and once the display server has confirmed
// that, writes "ready PID" there (else "error REASON") and serves every
// reader until another client takes the selection, the display server goes
// away or a signal ends the session.
#include "keeperbackend.h"
#include "keeperhandover_p.h"
#include "waylandkeeper.h"
#include "x11keeper.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using SolvaneClipboard::KeeperHandOver::Content;

namespace {

constexpr int contentFd = 3;
constexpr int channelFd = 4;
constexpr int requiredSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
// The largest record of maximumContentBytes: the header and each type's
// name and lengths besides the bytes.
constexpr qint64 largestRecord = SolvaneClipboard::KeeperHandOver::maximumContentBytes + 20 +
    qint64(SolvaneClipboard::KeeperHandOver::maximumTypes) * (8 + SolvaneClipboard::KeeperHandOver::maximumTypeLength);

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 0;
    const ssize_t written = write(signalPipe[1], &byte, 1);
    static_cast<void>(written);
}

bool report(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    qint64 done = 0;
    while (done < out.size()) {
        const ssize_t n = write(channelFd, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

// The application's next line, without its end; empty once the
// application closed its end.
QByteArray readLine()
{
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t n = read(channelFd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || line.size() > 64) {
            return QByteArray();
        }
        if (c == '\n') {
            return line;
        }
        line.append(c);
    }
}

// The record in the memory file, which must be sealed against any change,
// so that the bytes checked are the bytes served.
bool readContent(Content *content, QString *error)
{
    const int seals = fcntl(contentFd, F_GET_SEALS);
    if (seals < 0 || (seals & requiredSeals) != requiredSeals) {
        *error = QStringLiteral("the content is not in a sealed memory file");
        return false;
    }
    struct stat status = {};
    if (fstat(contentFd, &status) != 0 || status.st_size < 0 || status.st_size > largestRecord) {
        *error = QStringLiteral("the content's file has no valid size");
        return false;
    }
    QByteArray bytes(int(status.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(contentFd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *error = QStringLiteral("the content's file cannot be read");
            return false;
        }
        done += n;
    }
    close(contentFd);
    return SolvaneClipboard::KeeperHandOver::decode(bytes, content, error);
}

} // namespace

int main(int argc, char **argv)
{
    // Nobody's child from here on: the application reaps the first process
    // at once, and the keeper outlives it without waiting to be reaped.
    const pid_t child = fork();
    if (child < 0) {
        report(QByteArrayLiteral("error fork() failed"));
        return 1;
    }
    if (child > 0) {
        _exit(0);
    }
    // A reader that goes away, and an application that stopped waiting,
    // must not end the keeper with a signal.
    signal(SIGPIPE, SIG_IGN);

    Content content;
    QString error;
    if (!readContent(&content, &error)) {
        report("error " + error.toUtf8());
        return 1;
    }

    QCoreApplication app(argc, argv);
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        report(QByteArrayLiteral("error pipe2() failed"));
        return 1;
    }
    // The session ends, or someone ends the keeper: it lets go at once.
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        signal(number, onSignal);
    }
    QSocketNotifier signals(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The application names the display server whose selection it had.
    std::unique_ptr<SolvaneClipboardKeeper::KeeperBackend> backend;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--wayland"))) {
        backend = std::make_unique<SolvaneClipboardKeeper::WaylandKeeper>();
    } else if (arguments.contains(QStringLiteral("--x11"))) {
        backend = std::make_unique<SolvaneClipboardKeeper::X11Keeper>();
    }
    if (!backend) {
        report(QByteArrayLiteral("error no display server to keep the content for"));
        return 1;
    }
    // Queued: lost() may come from inside take() or a listener.
    QObject::connect(backend.get(), &SolvaneClipboardKeeper::KeeperBackend::lost, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!backend->prepare(content, &error)) {
        report("error " + error.toUtf8());
        return 1;
    }
    content = Content();
    // The application lets the keeper take the selection only while it is
    // still the application's; one that closes instead has seen another
    // client copy, or gave up waiting.
    if (!report(QByteArrayLiteral("prepared")) || readLine() != "go") {
        return 1;
    }
    if (!backend->take(&error)) {
        report("error " + error.toUtf8());
        return 1;
    }
    // An application that gave up waiting meanwhile has closed its end: it
    // goes on as without a keeper, so the keeper lets go too.
    if (!report("ready " + QByteArray::number(qint64(getpid())))) {
        return 1;
    }
    close(channelFd);
    const int result = app.exec();
    backend.reset();
    return result;
}
