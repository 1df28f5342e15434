#include "datacontrolpipe_p.h"

#include "solvane_debug_p.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Ignores SIGPIPE for its lifetime: a reader that has gone away must turn a
// write into EPIPE, not end the process.
class SigPipeIgnorer
{
public:
    SigPipeIgnorer()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_saved = sigaction(SIGPIPE, &ignore, &m_previous) == 0;
    }
    ~SigPipeIgnorer()
    {
        if (m_saved) {
            sigaction(SIGPIPE, &m_previous, nullptr);
        }
    }
    SigPipeIgnorer(const SigPipeIgnorer &) = delete;
    SigPipeIgnorer &operator=(const SigPipeIgnorer &) = delete;

private:
    struct sigaction m_previous = {};
    bool m_saved = false;
};

} // namespace

DataControlPipe::ReadResult DataControlPipe::read(int fd, QByteArray &data, qint64 maximumSize)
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
    const QDeadlineTimer deadline(readDeadlineMs);
    const auto fail = [&data](ReadResult result) {
        data.clear();
        return result;
    };
    const auto overdue = [&fail] {
        qCWarning(SOLVANE_LOG, "DataControlOffer: the owner did not finish within %d ms", readDeadlineMs);
        return fail(ReadResult::Overdue);
    };

    while (true) {
        if (deadline.hasExpired()) {
            return overdue();
        }
        const ssize_t n = ::read(fd, buffer, chunkSize);
        if (n > 0) {
            // Checked before the array grows: past the limit nothing more is
            // allocated, and growing a QByteArray past its maximum would throw.
            if (n > maximumSize - data.size()) {
                qCWarning(SOLVANE_LOG, "DataControlOffer: the owner sent more than %lld bytes",
                          static_cast<long long>(maximumSize));
                return fail(ReadResult::TooLarge);
            }
            data.append(buffer, static_cast<int>(n));
            continue;
        }
        if (n == 0) {
            return ReadResult::Complete;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            qCWarning(SOLVANE_LOG, "DataControlOffer: read() failed: %s", strerror(errno));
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
            qCWarning(SOLVANE_LOG, "DataControlOffer: poll() failed: %s", strerror(errno));
            return fail(ReadResult::Failed);
        }
        if (ready == 0) {
            if (deadlineFirst) {
                return overdue();
            }
            qCWarning(SOLVANE_LOG, "DataControlOffer: timeout reading from pipe");
            return fail(ReadResult::Silent);
        }
        // Data, the writer's end closed, or an error the next read reports.
    }
}

bool DataControlPipe::write(int fd, const QByteArray &data)
{
    // Non-blocking, so that a reader that stops taking data cannot hold the
    // GUI thread: each wait for room in the pipe is bounded instead.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        qCWarning(SOLVANE_LOG) << "DataControlSource: cannot make the pipe non-blocking:" << strerror(errno);
        return false;
    }

    // A larger pipe lets a large write go ahead in bigger steps, with fewer
    // wake-ups on both sides. Best effort: the system may cap the size
    // (fs.pipe-max-size, per-user pipe limits), and the default still works.
    if (data.size() > qsizetype(64) * 1024) {
        fcntl(fd, F_SETPIPE_SZ, largePipeSize);
    }

    const SigPipeIgnorer sigPipeIgnorer;
    const char *bytes = data.constData();
    qint64 remaining = data.size();
    while (remaining > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(remaining));
        if (n > 0) {
            bytes += n;
            remaining -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Typically EPIPE: the reader went away; nobody is left to serve.
            qCDebug(SOLVANE_LOG) << "DataControlSource: write() failed:" << strerror(errno);
            return false;
        }

        pollfd pfd;
        pfd.fd = fd;
        pfd.events = POLLOUT;
        int ready;
        do {
            ready = poll(&pfd, 1, silenceMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            qCWarning(SOLVANE_LOG) << "DataControlSource: poll() failed:" << strerror(errno);
            return false;
        }
        if (ready == 0) {
            qCWarning(SOLVANE_LOG) << "DataControlSource: timeout writing to pipe";
            return false;
        }
        // Room, or an error condition that the next write reports.
    }
    return true;
}
