// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "pipewriter_p.h"

#include "clipboardtimeouts_p.h"
#include "datacontrolpipe_p.h"
#include "solvane_debug_p.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

// Ignores SIGPIPE for its lifetime: a reader that has gone away must turn a
// write into EPIPE, not end the process. Only around the write itself, so
// that the application's own disposition holds everywhere else.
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

// The most one wake-up writes: with the enlarged pipe, about what it holds.
constexpr qint64 maximumWrite = DataControlPipe::largePipeSize;

} // namespace

PipeWriter::PipeWriter(int fd, const QByteArray &data, QObject *parent) : PipeWriter(fd, parent)
{
    write(data);
}

PipeWriter::PipeWriter(int fd, QObject *parent) : QObject(parent), m_fd(fd) { }

void PipeWriter::write(const QByteArray &data)
{
    if (m_fd < 0 || m_notifier) {
        return;
    }
    m_data = data;
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags < 0 || fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        qCWarning(SOLVANE_LOG) << "DataControlSource: cannot make the pipe non-blocking:" << strerror(errno);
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
        qCWarning(SOLVANE_LOG) << "DataControlSource: timeout writing to pipe";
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
    ssize_t n;
    {
        const SigPipeIgnorer sigPipeIgnorer;
        do {
            n = ::write(m_fd, m_data.constData() + m_written, size_t(qMin(remaining, maximumWrite)));
        } while (n < 0 && errno == EINTR);
    }
    if (n > 0) {
        m_written += n;
        m_silence.start();
        if (m_written == m_data.size()) {
            end();
        }
        return;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // Typically EPIPE: the reader went away; nobody is left to serve.
        qCDebug(SOLVANE_LOG) << "DataControlSource: write() failed:" << strerror(errno);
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
