// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef PIPEREADER_P_H
#define PIPEREADER_P_H

#include "datacontrolpipe_p.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace SolvaneClipboard {

// Gathers what the other end writes into a pipe, through the event loop: a
// socket notifier wakes it when bytes are there, and it never waits in a
// call. It owns the descriptor and closes it when it ends or is deleted, so
// deleting it is how a read is cancelled.
class PipeReader : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Complete, // the writer closed its end; the data is everything it wrote
        Silent, // nothing came for clipboardTimeouts().ownerSilenceMs
        TooLarge, // the writer sent more than the maximum size
        Failed // the pipe failed
    };
    using Finished = std::function<void(Result, const QByteArray &)>;

    // Reads fd (made non-blocking) until the writer closes it, taking at most
    // maximumSize bytes, and calls finished once, from the event loop, with
    // the data when the result is Complete (empty otherwise). Each failure
    // is told in the library's category, naming transfer's selection and type.
    PipeReader(int fd, qint64 maximumSize, const DataControlPipe::Transfer &transfer, Finished finished,
               QObject *parent);
    ~PipeReader() override;
    Q_DISABLE_COPY(PipeReader)

private:
    void readAvailable();
    void end(Result result);
    void closeFd();

    int m_fd;
    qint64 m_maximumSize;
    DataControlPipe::Transfer m_transfer;
    Finished m_finished;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_silence;
    QByteArray m_data;
    DataControlPipe::Prefetch m_prefetch;
};

} // namespace SolvaneClipboard

#endif
