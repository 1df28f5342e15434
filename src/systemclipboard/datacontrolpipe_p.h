#ifndef DATACONTROLPIPE_P_H
#define DATACONTROLPIPE_P_H

#include <QByteArray>

#include <QtGlobal>

// The two ends of a clipboard transfer: the pipe an owner writes into and
// the reader drains. Neither ever blocks for good: one second without
// progress from the other end ends the transfer with a warning, and so does
// a read that has not finished within its deadline or outgrows its limit.
namespace DataControlPipe {

// One second without data from the other end ends a transfer.
constexpr int silenceMs = 1000;

// No read takes longer than this, however steadily the writer trickles.
constexpr int readDeadlineMs = 5000;

// The pipe size asked for before large transfers.
constexpr int largePipeSize = 1 << 20;

enum class ReadResult {
    Complete, // the writer closed its end; data holds everything it wrote
    Silent, // the writer kept the pipe open without writing for silenceMs
    Overdue, // the writer had not closed its end after readDeadlineMs
    TooLarge, // the writer sent more than the read's maximum size
    Failed // poll() or read() failed
};

// Reads fd until the writer closes it, taking at most maximumSize bytes.
// data holds what was read only when the result is Complete.
ReadResult read(int fd, QByteArray &data, qint64 maximumSize);

// Writes all of data to fd. Gives up when the reader has taken nothing for
// silenceMs, and survives a reader that has gone away. Does not close fd.
bool write(int fd, const QByteArray &data);

} // namespace DataControlPipe

#endif
