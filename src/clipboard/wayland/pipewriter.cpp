// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "pipewriter_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "solvane_debug_p.h"
#include "transferbudget_p.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

// For its lifetime, a write to a reader that has gone away fails with EPIPE
// and raises no SIGPIPE: the calling thread alone blocks SIGPIPE, and one the
// write left pending is taken before the old mask returns. The process-wide
// action is never touched, so the application's own (which another thread
// may be setting meanwhile) holds throughout. A SIGPIPE pending before is
// the application's own and stays pending for it.
class SigPipeBlocker
{
public:
    SigPipeBlocker()
    {
        sigemptyset(&m_sigPipe);
        sigaddset(&m_sigPipe, SIGPIPE);
        m_blocked = pthread_sigmask(SIG_BLOCK, &m_sigPipe, &m_previousMask) == 0;
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = m_blocked && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigPipeBlocker()
    {
        if (!m_blocked) {
            return;
        }
        // The write's errno is still to be read.
        const int savedErrno = errno;
        if (!m_wasPending) {
            const timespec noWait = {};
            while (sigtimedwait(&m_sigPipe, nullptr, &noWait) < 0 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        errno = savedErrno;
    }
    SigPipeBlocker(const SigPipeBlocker &) = delete;
    SigPipeBlocker &operator=(const SigPipeBlocker &) = delete;

private:
    sigset_t m_sigPipe = {};
    sigset_t m_previousMask = {};
    bool m_blocked = false;
    bool m_wasPending = false;
};

// The most one wake-up writes: with the enlarged pipe, about what it holds.
constexpr qint64 maximumWrite = DataControlPipe::largePipeSize;

} // namespace

PipeWriter::PipeWriter(int fd, const QByteArray &data, const DataControlPipe::Transfer &transfer, QObject *parent)
    : PipeWriter(fd, transfer, parent)
{
    write(data);
}

PipeWriter::PipeWriter(int fd, const DataControlPipe::Transfer &transfer, QObject *parent)
    : QObject(parent), m_fd(fd), m_transfer(transfer)
{ }

void PipeWriter::write(const QByteArray &data)
{
    if (m_fd < 0 || m_notifier) {
        return;
    }
    m_data = data;
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags < 0 || fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        qCWarning(SOLVANE_LOG, "Clipboard: cannot serve the %s as %s to another client: %s",
                  selectionName(m_transfer.mode).constData(), qPrintable(m_transfer.type), strerror(errno));
        end();
        return;
    }
    // A larger pipe lets a large write go ahead in bigger steps, with fewer
    // wake-ups on both sides. Best effort: the system may cap the size
    // (fs.pipe-max-size, per-user pipe limits), and the default still works.
    if (m_data.size() > qsizetype(64) * 1024) {
        fcntl(m_fd, F_SETPIPE_SZ, DataControlPipe::largePipeSize);
    }
    m_silence.setSingleShot(true);
    m_silence.setInterval(clipboardTimeouts().pipeWriteSilenceMs);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: a client that asked for the %s as %s took nothing for %d ms; stopped serving it",
                  selectionName(m_transfer.mode).constData(), qPrintable(m_transfer.type), m_silence.interval());
        end();
    });
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PipeWriter::writeSome);
    m_silence.start();
}

PipeWriter::~PipeWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void PipeWriter::writeSome()
{
    const qint64 remaining = m_data.size() - m_written;
    if (remaining <= 0) {
        end();
        return;
    }
    // From the pass's budget that every transfer of this thread draws on.
    TransferBudget &budget = TransferBudget::ofThisThread();
    const qint64 wanted = qMin(remaining, maximumWrite);
    const qint64 allowed = budget.take(wanted, TransferBudget::Direction::Write);
    const auto waitForNextPass = [this, &budget](bool served) {
        m_notifier->setEnabled(false);
        budget.waitForNextPass(
            this,
            [this] {
                if (m_fd >= 0) {
                    m_notifier->setEnabled(true);
                    writeSome();
                }
            },
            served);
    };
    if (allowed == 0) {
        // The pipe has room, so the reader is not slow: the wait is ours.
        m_silence.start();
        waitForNextPass(false);
        return;
    }
    ssize_t n;
    {
        const SigPipeBlocker sigPipeBlocker;
        do {
            n = ::write(m_fd, m_data.constData() + m_written, size_t(allowed));
        } while (n < 0 && errno == EINTR);
    }
    budget.giveBack(allowed - qMax<qint64>(n, 0), TransferBudget::Direction::Write);
    if (n > 0) {
        m_written += n;
        m_silence.start();
        if (m_written == m_data.size()) {
            end();
        } else if (allowed < wanted) {
            // Cut short by the budget: behind the others in the next pass,
            // not before them again.
            waitForNextPass(true);
        }
        return;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // Typically EPIPE: the reader went away; nobody is left to serve.
        qCDebug(SOLVANE_LOG, "Clipboard: a client that asked for the %s as %s went before taking it all (%s)",
                selectionName(m_transfer.mode).constData(), qPrintable(m_transfer.type), strerror(errno));
        end();
    }
}

void PipeWriter::end()
{
    // Closing tells the reader the content is complete, or that it ended.
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    m_silence.stop();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_data = QByteArray();
    deleteLater();
}

} // namespace SolvaneClipboard
