// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef PIPEWRITER_P_H
#define PIPEWRITER_P_H

#include "datacontrolpipe_p.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace SolvaneClipboard {

// Serves bytes to a reader through a pipe, from the event loop: a socket
// notifier wakes it when the pipe has room, so a reader that is slow or
// never reads costs this process no time while it waits. It owns the
// descriptor, and deletes itself once the transfer has ended: all written
// (then the reader sees the end), the reader gone, or a second
// (clipboardTimeouts().pipeWriteSilenceMs) in which the reader took nothing (a warning).
// A reader that has gone away raises no SIGPIPE.
class PipeWriter : public QObject
{
    Q_OBJECT
public:
    // Starts writing data (shared, not copied) to fd, which it makes
    // non-blocking. parent bounds its life: deleting the parent closes the
    // pipe mid-transfer. transfer names the selection and type in its
    // messages.
    PipeWriter(int fd, const QByteArray &data, const DataControlPipe::Transfer &transfer, QObject *parent);
    // Holds fd, unwritten, until write() gives it the bytes (while they are
    // made). No silence limit runs meanwhile: the wait is this process's,
    // not the reader's. Deleting the parent first closes the pipe unwritten.
    PipeWriter(int fd, const DataControlPipe::Transfer &transfer, QObject *parent);
    ~PipeWriter() override;
    Q_DISABLE_COPY(PipeWriter)

    // Starts writing data, once; as the first constructor does.
    void write(const QByteArray &data);

private:
    void writeSome();
    void end();

    int m_fd;
    QByteArray m_data;
    DataControlPipe::Transfer m_transfer;
    qint64 m_written = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_silence;
};

} // namespace SolvaneClipboard

#endif
