// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolpipe_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "solvane_debug_p.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

// A warning, or debug output where the caller gets the reason anyway.
void report(const DataControlPipe::Transfer &transfer, const QString &message)
{
    if (transfer.failureReported) {
        qCDebug(SOLVANE_LOG, "%s", qPrintable(message));
    } else {
        qCWarning(SOLVANE_LOG, "%s", qPrintable(message));
    }
}

} // namespace

DataControlPipe::ReadResult DataControlPipe::read(int fd, QByteArray &data, qint64 maximumSize,
                                                  const Transfer &transfer)
{
    // Non-blocking, read in large chunks, and poll only when the pipe is
    // empty: a poll before every chunk halves the throughput. The buffer is
    // reused; reading straight into the array's fresh capacity is slower, as
    // the writer waits while each new page is touched.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    constexpr size_t chunkSize = size_t(64) * 1024;
    char buffer[chunkSize];
    // The silence limit restarts with every byte; the deadline does not, so a
    // writer that trickles cannot hold the reader for as long as it likes.
    const ClipboardTimeouts &limits = clipboardTimeouts();
    const int silenceMs = limits.ownerSilenceMs;
    const int deadlineMs = limits.blockingReadDeadlineMs;
    const QDeadlineTimer deadline(deadlineMs);
    const auto fail = [&data](ReadResult result) {
        data.clear();
        return result;
    };
    const auto overdue = [&fail, &transfer, deadlineMs] {
        report(transfer,
               QString::asprintf("Clipboard: the owner of the %s did not finish sending %s within %d ms",
                                 selectionName(transfer.mode).constData(), qPrintable(transfer.type), deadlineMs));
        return fail(ReadResult::Overdue);
    };

    while (true) {
        if (deadline.hasExpired()) {
            return overdue();
        }
        const ssize_t n = ::read(fd, buffer, chunkSize);
        if (n > 0) {
            if (!appendWithinLimit(data, buffer, n, maximumSize, transfer)) {
                return fail(ReadResult::TooLarge);
            }
            continue;
        }
        if (n == 0) {
            return ReadResult::Complete;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            warnReadFailed(transfer, errno);
            return fail(ReadResult::Failed);
        }

        const qint64 remaining = deadline.remainingTime();
        const bool deadlineFirst = remaining < silenceMs;
        pollfd pfd;
        pfd.fd = fd;
        pfd.events = POLLIN;
        const int ready = poll(&pfd, 1, deadlineFirst ? static_cast<int>(remaining) : silenceMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            report(transfer,
                   QString::asprintf("Clipboard: waiting for %s from the %s failed: %s", qPrintable(transfer.type),
                                     selectionName(transfer.mode).constData(), strerror(errno)));
            return fail(ReadResult::Failed);
        }
        if (ready == 0) {
            if (deadlineFirst) {
                return overdue();
            }
            warnSilentWriter(transfer);
            return fail(ReadResult::Silent);
        }
        // Data, the writer's end closed, or an error the next read reports.
    }
}

bool DataControlPipe::appendWithinLimit(QByteArray &data, const char *chunk, qint64 size, qint64 maximumSize,
                                        const Transfer &transfer)
{
    if (size > maximumSize - data.size()) {
        report(transfer,
               QString::asprintf("Clipboard: the owner of the %s sent more than %lld bytes of %s",
                                 selectionName(transfer.mode).constData(), static_cast<long long>(maximumSize),
                                 qPrintable(transfer.type)));
        return false;
    }
    // Grow by doubling, by hand: Qt 6's own growth for append() reallocates
    // a large array by a copy late in a transfer, which held the event loop
    // for tens of milliseconds at the end of a 64 MiB read.
    const qint64 needed = data.size() + size;
    if (needed > data.capacity()) {
        data.reserve(static_cast<int>(std::min(std::max(needed, qint64(data.capacity()) * 2), maximumSize)));
    }
    data.append(chunk, static_cast<int>(size));
    return true;
}

void DataControlPipe::warnSilentWriter(const Transfer &transfer)
{
    report(transfer,
           QString::asprintf("Clipboard: the owner of the %s sent nothing for %d ms when asked for %s",
                             selectionName(transfer.mode).constData(), clipboardTimeouts().ownerSilenceMs,
                             qPrintable(transfer.type)));
}

void DataControlPipe::warnReadFailed(const Transfer &transfer, int error)
{
    report(transfer,
           QString::asprintf("Clipboard: reading %s from the %s failed: %s", qPrintable(transfer.type),
                             selectionName(transfer.mode).constData(), strerror(error)));
}

DataControlPipe::DescriptorHeadroom::DescriptorHeadroom(int reserve) : m_reserve(reserve)
{
    retakeReserve();
}

DataControlPipe::DescriptorHeadroom::~DescriptorHeadroom()
{
    freeReserve();
}

bool DataControlPipe::DescriptorHeadroom::duplicateFits(int fd)
{
    const int duplicate = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        return false;
    }
    close(duplicate);
    return true;
}

void DataControlPipe::DescriptorHeadroom::freeReserve()
{
    for (const int fd : m_held) {
        close(fd);
    }
    m_held.clear();
}

void DataControlPipe::DescriptorHeadroom::retakeReserve()
{
    // Descriptors an event brought may sit where the reserve was: it fills
    // up again once they are closed.
    while (int(m_held.size()) < m_reserve) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        m_held.push_back(fd);
    }
}

} // namespace SolvaneClipboard
