// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLPIPE_P_H
#define DATACONTROLPIPE_P_H

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <QtGlobal>

#include <mutex>
#include <sys/types.h>
#include <vector>

// The limits of a clipboard transfer through a pipe, and the blocking read
// of mimeData(). No transfer waits for good: a silence from the other end
// (clipboardTimeouts(), one second) ends it with a warning, and so does a
// read that outgrows its limit or, when it blocks, has not finished within
// its deadline. The event loop's ends are PipeReader and PipeWriter.
namespace SolvaneClipboard::DataControlPipe {

// The pipe size asked for before large transfers.
constexpr int largePipeSize = 1 << 20;

// What a transfer carries, as its messages name it: the selection and the
// type. A read whose caller gets its failure with the reason (read()) logs
// debug output only; a mimeData() reader learns nothing but that the data is
// missing, so its messages are warnings.
struct Transfer
{
    QClipboard::Mode mode;
    QString type;
    bool failureReported;
};

enum class ReadResult {
    Complete, // the writer closed its end; data holds everything it wrote
    Silent, // the writer kept the pipe open without writing for the silence limit
    Overdue, // the writer had not closed its end by the blocking read's deadline
    TooLarge, // the writer sent more than the read's maximum size
    Failed // poll() or read() failed
};

// Reads fd until the writer closes it, taking at most maximumSize bytes,
// blocking the caller meanwhile (for at most the blocking read's deadline). data holds
// what was read only when the result is Complete.
ReadResult read(int fd, QByteArray &data, qint64 maximumSize, const Transfer &transfer);

// The size from which a read counts as large: its bytes go straight into
// the array, faulted in ahead of them (below it, neither is worth a call).
constexpr qint64 largeRead = qint64(1) << 20;

class PrefetchThread;

// How far a read's destination has been faulted in ahead of its data: the
// array's bytes at base are, up to end. A read keeps one for its array.
// With a thread, the pages are faulted in there, while the read goes on.
struct Prefetch
{
    const char *base = nullptr;
    qint64 end = 0;
    PrefetchThread *thread = nullptr;
};

// The part of an array's capacity to fault in before incoming more bytes
// follow its size bytes, given that it is faulted in up to prefetched:
// offsets [from, to), empty (from >= to) when nothing is to be done now.
struct PrefetchSpan
{
    qint64 from;
    qint64 to;
};
PrefetchSpan prefetchSpan(qint64 size, qint64 capacity, qint64 prefetched, qint64 incoming);

// The rules both reads share, the blocking one and the event loop's
// (PipeReader), with their warnings:
// reads at most chunk bytes of fd onto data's end and returns what read()
// returned, errno included. The array never grows past maximumSize: an
// endless writer costs at most the limit and never reaches the size at which
// a QByteArray throws. Bytes past it set tooLarge, with a warning, and leave
// data as it was. A large read's pages are faulted in ahead of its bytes, as
// prefetchSpan() says, keeping track in prefetch (on its thread, if any).
ssize_t readOnto(int fd, QByteArray &data, Prefetch &prefetch, qint64 chunk, qint64 maximumSize,
                 const Transfer &transfer, bool &tooLarge);
// Gives back the room a complete read's array has beyond its bytes, when
// that room is large.
void finishRead(QByteArray &data);
void warnSilentWriter(const Transfer &transfer);
void warnReadFailed(const Transfer &transfer, int error);

// Serving own content is PipeWriter's, in the event loop.

// Room for the descriptors libwayland needs on a connection. It duplicates
// the descriptor of a request as it sends the request, and it takes a free
// descriptor for each one an event brings; where it cannot, it marks the
// whole connection as broken, and every object and read on it is lost. So
// running out of descriptors has to fail the one request instead:
// - a request that passes a descriptor is made under lock() and only after
//   duplicateFits() said yes, its own descriptors opened under the same lock;
// - the thread that reads the socket keeps a few descriptors in reserve
//   and frees them, under lock(), only for the moment it reads, so that a
//   reader's request (the compositor's send event, with its pipe) finds room.
// Other threads of the process may still take the room meanwhile: that
// cannot be helped without the whole process's cooperation.
class DescriptorHeadroom
{
public:
    // reserve: how many descriptors to hold for events; none where another
    // thread (the toolkit's) reads the socket.
    explicit DescriptorHeadroom(int reserve);
    ~DescriptorHeadroom();
    DescriptorHeadroom(const DescriptorHeadroom &) = delete;
    DescriptorHeadroom &operator=(const DescriptorHeadroom &) = delete;

    std::mutex &lock() { return m_lock; }
    // Whether the process can open one more descriptor now (a duplicate of
    // fd, closed at once); errno says why not.
    static bool duplicateFits(int fd);
    // Under lock(): frees the reserve, and takes it again as far as it can.
    void freeReserve();
    void retakeReserve();

private:
    const int m_reserve;
    std::vector<int> m_held;
    std::mutex m_lock;
};

} // namespace SolvaneClipboard::DataControlPipe

#endif
