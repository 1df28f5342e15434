// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolpipe_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "solvane_debug_p.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

// Kernels before 5.14 do not know MADV_POPULATE_WRITE; once one says so,
// reads fault their pages in as they write them.
std::atomic<bool> s_populateUnsupported {false};

// Faults in the given whole pages, unless the kernel cannot.
void populate(char *begin, char *end)
{
    if (s_populateUnsupported.load(std::memory_order_relaxed) || begin >= end) {
        return;
    }
    if (madvise(begin, size_t(end - begin), MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
        s_populateUnsupported.store(true, std::memory_order_relaxed);
    }
}

} // namespace

// Faults in a blocking read's destination on a thread of its own, while the
// read copies the bytes. In the reading thread, faulting in 1 MiB took
// longer than reading it; with the two at once, a 64 MiB read from wl-copy
// went from about 1300 to about 1700 MiB/s, which is what a read into
// memory faulted in beforehand reaches. Not for the event loop's reads:
// tens of them may run at once, and their calls are short (prefetchSpan()).
// The array may move or shrink only while no call runs: stop() first.
class DataControlPipe::PrefetchThread
{
public:
    PrefetchThread() = default;
    ~PrefetchThread() { stop(); }
    PrefetchThread(const PrefetchThread &) = delete;
    PrefetchThread &operator=(const PrefetchThread &) = delete;

    // Has the whole pages [begin, end) faulted in, after those asked for
    // before; returns at once. Starts the thread when it is not running.
    void request(char *begin, char *end)
    {
        std::unique_lock<std::mutex> locker(m_lock);
        if (m_thread.joinable()) {
            m_next = m_next < m_end ? std::min(m_next, begin) : begin;
            m_end = std::max(m_end, end);
            locker.unlock();
            m_wake.notify_one();
            return;
        }
        m_stopping = false;
        m_next = begin;
        m_end = end;
        try {
            m_thread = std::thread([this] {
                run();
            });
        } catch (const std::system_error &) {
            // No thread to be had: faulted in here, as without one.
            m_next = m_end;
            locker.unlock();
            populate(begin, end);
        }
    }

    // Returns once no call runs, and none will until the next request().
    void stop()
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            if (!m_thread.joinable()) {
                return;
            }
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    void run()
    {
        // In steps, so that stop() waits for at most one.
        constexpr std::ptrdiff_t step = std::ptrdiff_t(256) * 1024;
        std::unique_lock<std::mutex> locker(m_lock);
        while (true) {
            m_wake.wait(locker, [this] {
                return m_stopping || m_next < m_end;
            });
            if (m_stopping) {
                return;
            }
            char *const begin = m_next;
            char *const end = m_end - begin > step ? begin + step : m_end;
            m_next = end;
            locker.unlock();
            populate(begin, end);
            locker.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    char *m_next = nullptr;
    char *m_end = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};

namespace {

// Faults in the pages of data's capacity that prefetchSpan() asks for.
void prefetchAhead(const QByteArray &data, DataControlPipe::Prefetch &prefetch, qint64 incoming)
{
    if (data.constData() != prefetch.base) {
        // Grown elsewhere: the bytes so far were copied there, the rest is new.
        prefetch.base = data.constData();
        prefetch.end = data.size();
    }
    const DataControlPipe::PrefetchSpan span =
        DataControlPipe::prefetchSpan(data.size(), data.capacity(), prefetch.end, incoming);
    if (span.from >= span.to) {
        return;
    }
    prefetch.end = span.to;
    if (s_populateUnsupported.load(std::memory_order_relaxed)) {
        return;
    }
    // Whole pages: those at either end hold bytes of the array too, so they
    // belong to its allocation, and faulting them in leaves their bytes be.
    // The array is the reader's to write to: its data is not shared.
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    char *const from = const_cast<char *>(prefetch.base) + span.from;
    char *const to = const_cast<char *>(prefetch.base) + span.to;
    char *const begin = from - (quintptr(from) & (page - 1));
    char *const end = to + ((page - (quintptr(to) & (page - 1))) & (page - 1));
    if (prefetch.thread) {
        prefetch.thread->request(begin, end);
    } else {
        populate(begin, end);
    }
}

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
    // empty: a poll before every chunk halves the throughput.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    // What the pipe holds: one call empties it.
    constexpr qint64 chunkSize = largePipeSize;
    PrefetchThread prefetchThread;
    Prefetch prefetch;
    prefetch.thread = &prefetchThread;
    // The silence limit restarts with every byte; the deadline does not, so a
    // writer that trickles cannot hold the reader for as long as it likes.
    const ClipboardTimeouts &limits = clipboardTimeouts();
    const int silenceMs = limits.ownerSilenceMs;
    const int deadlineMs = limits.blockingReadDeadlineMs;
    const QDeadlineTimer deadline(deadlineMs);
    const auto fail = [&data, &prefetchThread](ReadResult result) {
        prefetchThread.stop();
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
        bool tooLarge = false;
        const ssize_t n = readOnto(fd, data, prefetch, chunkSize, maximumSize, transfer, tooLarge);
        if (tooLarge) {
            return fail(ReadResult::TooLarge);
        }
        if (n > 0) {
            continue;
        }
        if (n == 0) {
            prefetchThread.stop();
            finishRead(data);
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

DataControlPipe::PrefetchSpan DataControlPipe::prefetchSpan(qint64 size, qint64 capacity, qint64 prefetched,
                                                            qint64 incoming)
{
    // Into fresh memory, half of a large read's time went to faulting in the
    // destination page by page as the bytes arrived; faulted in ahead of the
    // data, in one call for many pages, the read ran at about twice the
    // speed. Below largeRead of room the call costs about what it saves.
    // The lead is 2 MiB, but one call adds at most twice what is coming:
    // enough for this read and the lead to grow, while no one call (after
    // the array grew, the lead starts from nothing) takes much longer than
    // the read it is for, which the event loop's reader keeps short.
    constexpr qint64 lead = qint64(2) << 20;
    const qint64 from = std::max(size, prefetched);
    const qint64 to = std::min({capacity, size + lead, from + 2 * std::max<qint64>(incoming, 0)});
    if (capacity < largeRead || to <= from) {
        return {0, 0};
    }
    return {from, to};
}

ssize_t DataControlPipe::readOnto(int fd, QByteArray &data, Prefetch &prefetch, qint64 chunk, qint64 maximumSize,
                                  const Transfer &transfer, bool &tooLarge)
{
    const auto reportTooLarge = [&] {
        report(transfer,
               QString::asprintf("Clipboard: the owner of the %s sent more than %lld bytes of %s",
                                 selectionName(transfer.mode).constData(), static_cast<long long>(maximumSize),
                                 qPrintable(transfer.type)));
        tooLarge = true;
    };
    const qint64 size = data.size();
    const qint64 room = std::min({chunk, qint64(data.capacity()) - size, maximumSize - size});
    if (size < largeRead || room <= 0) {
        // Small so far, or the array full: through a buffer, so that a small
        // read's array is no larger than its bytes need, and an array grows
        // only for bytes that came (not for the end, or what is past the
        // limit).
        constexpr qint64 bufferSize = qint64(64) * 1024;
        char buffer[bufferSize];
        const ssize_t n = ::read(fd, buffer, size_t(std::min(chunk, bufferSize)));
        if (n <= 0) {
            return n;
        }
        if (n > maximumSize - size) {
            reportTooLarge();
            return n;
        }
        // Grown by doubling, by hand: Qt 6's own growth for append()
        // reallocates a large array by a copy late in a transfer, which held
        // the event loop for tens of milliseconds at the end of a 64 MiB read.
        // A large array grows to 32 MiB at once: the C library maps an
        // allocation that large on its own and grows it by remapping its
        // pages, where a smaller one may be copied, into fresh pages, at each
        // doubling (about a millisecond in one pass of the loop at 16 MiB).
        // Room no byte reaches is never touched and costs address space
        // only; finishRead() gives it back.
        if (size + n > data.capacity()) {
            // The array moves: no page of it may be faulted in meanwhile.
            if (prefetch.thread) {
                prefetch.thread->stop();
            }
            qint64 capacity = std::max(size + n, qint64(data.capacity()) * 2);
            if (size + n > largeRead) {
                capacity = std::max(capacity, qint64(32) << 20);
            }
            data.reserve(static_cast<int>(std::min(capacity, maximumSize)));
        }
        data.append(buffer, static_cast<int>(n));
        return n;
    }
    prefetchAhead(data, prefetch, room);
    // Straight into the array's capacity, with no copy through a buffer:
    // resizing within the capacity neither reallocates nor clears.
    data.resize(static_cast<int>(size + room));
    const ssize_t n = ::read(fd, data.data() + size, size_t(room));
    const int error = errno;
    data.resize(static_cast<int>(size + std::max<ssize_t>(n, 0)));
    errno = error;
    return n;
}

void DataControlPipe::finishRead(QByteArray &data)
{
    // Shrinking a large array unmaps its tail; a small one keeps its room,
    // at most what it holds.
    if (data.capacity() - data.size() >= largeRead) {
        data.squeeze();
    }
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
