// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEEPINGOWNERRUN_H
#define KEEPINGOWNERRUN_H

#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

// What one run of the keepingowner program left: how it ended, what it
// printed, and the keeper it handed its content to.
struct OwnerRun
{
    bool exitedNormally = false;
    QByteArray out;
    QByteArray err;
    // The keeper's process id, or 0 when none took over.
    qint64 keeper = 0;
};

// Waits for process pid, which is not this process's child, to end: true
// once it has, false when it still runs after timeoutMs (a generous bound:
// the exit is expected at once).
inline bool waitForExit(qint64 pid, int timeoutMs = 20000)
{
    const int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) {
        // Already gone and reaped.
        return errno == ESRCH;
    }
    pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    close(fd);
    return ready == 1;
}

// Runs keepingowner to its end with arguments in environment; beforeExit
// runs once it has set its content (with --wait).
inline OwnerRun runKeepingOwner(const QProcessEnvironment &environment, const QStringList &arguments,
                                const std::function<bool()> &beforeExit)
{
    QProcess owner;
    owner.setProcessEnvironment(environment);
    owner.start(QStringLiteral(KEEPINGOWNER), arguments);
    OwnerRun run;
    QByteArray printed;
    if (beforeExit) {
        while (!printed.endsWith("waiting\n")) {
            if (!owner.canReadLine() && !owner.waitForReadyRead(20000)) {
                return run;
            }
            printed += owner.readLine();
        }
        if (!beforeExit()) {
            return run;
        }
        owner.write("\n");
    }
    if (!owner.waitForFinished(60000)) {
        owner.kill();
        owner.waitForFinished();
        return run;
    }
    run.exitedNormally = owner.exitStatus() == QProcess::NormalExit && owner.exitCode() == 0;
    run.out = printed + owner.readAllStandardOutput();
    run.err = owner.readAllStandardError();
    const QRegularExpression kept(QStringLiteral("Clipboard: process (\\d+) keeps the"));
    const QRegularExpressionMatch match = kept.match(QString::fromUtf8(run.err));
    if (match.hasMatch()) {
        run.keeper = match.captured(1).toLongLong();
    }
    return run;
}

#endif
