// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "pipereader_p.h"

#include "clipboardtimeouts_p.h"
#include "transferbudget_p.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace SolvaneClipboard {

PipeReader::PipeReader(int fd, qint64 maximumSize, const DataControlPipe::Transfer &transfer, Finished finished,
                       QObject *parent)
    : QObject(parent), m_fd(fd), m_maximumSize(maximumSize), m_transfer(transfer), m_finished(std::move(finished))
{
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags < 0 || (!(flags & O_NONBLOCK) && fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) < 0)) {
        DataControlPipe::warnReadFailed(m_transfer, errno);
        // Reported from the event loop, like every other end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                end(Result::Failed);
            },
            Qt::QueuedConnection);
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PipeReader::readAvailable);
    // The silence limit restarts with every byte. There is no overall
    // deadline: a slow writer costs this process nothing while it waits.
    m_silence.setSingleShot(true);
    m_silence.setInterval(clipboardTimeouts().ownerSilenceMs);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        DataControlPipe::warnSilentWriter(m_transfer);
        end(Result::Silent);
    });
    m_silence.start();
}

PipeReader::~PipeReader()
{
    closeFd();
}

void PipeReader::readAvailable()
{
    // A share of the pass's budget, which all transfers of this thread draw
    // on, so that neither a fast writer nor many of them hold the loop; the
    // notifier fires again while bytes are left.
    constexpr qint64 chunkSize = qint64(64) * 1024;
    TransferBudget &budget = TransferBudget::ofThisThread();
    for (int chunk = 0;; ++chunk) {
        const qint64 allowed = budget.take(chunkSize);
        if (allowed == 0) {
            // Bytes are waiting, so the writer is not silent: the wait is ours.
            m_silence.start();
            m_notifier->setEnabled(false);
            budget.waitForNextPass(
                this,
                [this] {
                    if (m_notifier) {
                        m_notifier->setEnabled(true);
                        readAvailable();
                    }
                },
                chunk > 0);
            return;
        }
        bool tooLarge = false;
        const ssize_t n =
            DataControlPipe::readOnto(m_fd, m_data, m_prefetch, allowed, m_maximumSize, m_transfer, tooLarge);
        budget.giveBack(allowed - std::max<qint64>(n, 0));
        if (tooLarge) {
            end(Result::TooLarge);
            return;
        }
        if (n > 0) {
            m_silence.start();
            continue;
        }
        if (n == 0) {
            end(Result::Complete);
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            DataControlPipe::warnReadFailed(m_transfer, errno);
            end(Result::Failed);
            return;
        }
        if (chunk == 0) {
            // Woken with nothing to read: an error condition a read does not
            // report would wake the notifier for ever.
            pollfd pfd = {m_fd, POLLIN, 0};
            if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLNVAL)) && !(pfd.revents & POLLIN)) {
                DataControlPipe::warnReadFailed(m_transfer, EIO);
                end(Result::Failed);
            }
        }
        return;
    }
}

void PipeReader::end(Result result)
{
    closeFd();
    m_silence.stop();
    Finished finished = std::move(m_finished);
    m_finished = nullptr;
    if (result == Result::Complete) {
        DataControlPipe::finishRead(m_data);
    }
    const QByteArray data = result == Result::Complete ? std::move(m_data) : QByteArray();
    m_data = QByteArray();
    if (finished) {
        finished(result, result == Result::Complete && data.isNull() ? QByteArray("") : data);
    }
}

void PipeReader::closeFd()
{
    if (m_notifier) {
        // Later: this may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace SolvaneClipboard
