// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Wayland clipboard throughput with 64 MiB, against wl-clipboard in the same
// run: reading what wl-copy offers (peer: wl-paste reading the same), and
// serving to wl-paste (peer: wl-copy serving the same); and both against the
// machine's limit, a plain writer and reader moving the same bytes through a
// 1 MiB pipe, in reads of the library's size, into fresh memory as the
// library's reads do (and, for reference, into memory faulted in
// beforehand). And how long the event loop stalls while 64 MiB are read,
// and while 64 reads of 1 MiB are in flight: read() against the blocking
// mimeData(); and while a large image is served as every type it is offered
// as.
#include "benchutil.h"

#include "velsystemclipboard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

const QString s_type = QStringLiteral("application/x-solvane-bench");
constexpr int s_size = 64 * 1024 * 1024;

// Runs the event loop until pred() holds, at most `ms` milliseconds.
template<typename Pred>
bool waitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs wl-paste for the bench type into `out` while this process keeps
// serving its own events; returns the elapsed nanoseconds, or -1.
double timedPaste(const QString &out)
{
    QProcess paste;
    paste.setStandardOutputFile(out);
    QElapsedTimer timer;
    timer.start();
    paste.start(QStringLiteral("wl-paste"), {QStringLiteral("-n"), QStringLiteral("-t"), s_type});
    if (!waitFor(
            [&] {
                return paste.state() == QProcess::NotRunning;
            },
            60000) ||
        paste.exitCode() != 0) {
        return -1;
    }
    return double(timer.nsecsElapsed());
}

// The size the library's reader reads at once.
constexpr size_t s_readSize = size_t(64) * 1024;

// The plain limit: one thread writes payload into a 1 MiB pipe, this one
// reads it with reads of the library's size into memory of its own: fresh
// pages (mapped for the run, so no allocator hands back pages touched
// before and no compiler turns their clearing into a fresh allocation), or
// with prefaulted true the same pages faulted in before the clock starts.
// Returns the nanoseconds, or -1 when the bytes did not arrive intact.
double plainPipeNs(const QByteArray &payload, bool prefaulted)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    const size_t size = size_t(payload.size());
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    auto *target = static_cast<char *>(mapped);
    if (prefaulted) {
        // Written, not advised: kernels without MADV_POPULATE_WRITE count too.
        for (size_t offset = 0; offset < size; offset += 4096) {
            target[offset] = 1;
        }
        Bench::keep(target);
    }
    QElapsedTimer timer;
    timer.start();
    std::thread writer([&] {
        const char *bytes = payload.constData();
        size_t left = size;
        while (left > 0) {
            const ssize_t n = ::write(fds[1], bytes, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            bytes += n;
            left -= size_t(n);
        }
        ::close(fds[1]);
    });
    size_t got = 0;
    while (true) {
        const size_t chunk = std::min(s_readSize, size - got);
        const ssize_t n = ::read(fds[0], target + got, chunk == 0 ? 1 : chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    const double ns = double(timer.nsecsElapsed());
    writer.join();
    ::close(fds[0]);
    // Every byte is compared after the clock stopped: the reads really
    // wrote the destination.
    const bool intact = got == size && std::memcmp(target, payload.constData(), got) == 0;
    munmap(mapped, size);
    return intact ? ns : -1;
}

// The content of sourceFile offered afresh by wl-copy, replacing copy: the
// clipboard keeps what it read of an offer, so every timed read this process
// makes needs an offer of its own. Waits for the selection to clear in
// between, which proves the offer read next is the new one. Returns false
// when the offer did not arrive.
bool offerAfresh(VelSystemClipboard *clipboard, std::unique_ptr<QProcess> &copy, const QString &sourceFile)
{
    const auto offered = [clipboard] {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        return data && data->formats().contains(s_type);
    };
    if (copy) {
        copy->terminate();
        copy->waitForFinished();
    }
    copy.reset();
    clipboard->clear(QClipboard::Clipboard);
    if (!waitFor([&] {
            return !offered();
        })) {
        return false;
    }
    copy = std::make_unique<QProcess>();
    copy->setStandardInputFile(sourceFile);
    copy->start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("-t"), s_type});
    return waitFor(offered);
}

using ReadDone = std::function<void(const QByteArray &)>;

// Runs `startRead(context, done)` from the event loop under a stall probe;
// the read calls done with the bytes once it has them, unless context has
// gone. Returns the longest stall in milliseconds, or -1 when the read did
// not end or did not give payload back.
template<typename StartRead>
double longestStallMs(const QByteArray &payload, StartRead startRead)
{
    Bench::StallProbe probe;
    QObject context;
    QByteArray received;
    bool done = false;
    qint64 ticksAtDone = 0;
    probe.start();
    QTimer::singleShot(5, &context, [&] {
        startRead(&context, [&](const QByteArray &bytes) {
            received = bytes;
            done = true;
            ticksAtDone = probe.ticks();
        });
    });
    // A stall shows at the tick after it: wait for two more.
    const bool ended = waitFor(
        [&] {
            return done && probe.ticks() >= ticksAtDone + 2;
        },
        60000);
    probe.stop();
    return ended && received == payload ? probe.longestMs() : -1;
}

// Many reads in flight: wl-copy offers 1 MiB and this process reads it 64
// times at once through read(). The loop's longest stall against the 5 ms
// it may stall for at most, and for reference against the stall of one
// blocking mimeData() of the same 64 MiB (blockingStallMs): a clipboard
// keeps what it read of an offer, so 64 blocking reads of one offer would
// read it once.
void manyReadsRows(VelSystemClipboard *clipboard, const QByteArray &payload, double blockingStallMs)
{
    constexpr int reads = 64;
    const QByteArray one = payload.left(1 << 20);
    QTemporaryFile source;
    source.open();
    source.write(one);
    source.flush();
    std::unique_ptr<QProcess> copy;
    double stallMs = 1e30;
    bool intact = true;
    for (int i = 0; i < 3; ++i) {
        // Started together on a fresh offer, none finds the others' bytes
        // kept: 64 pipes, 64 writers.
        const bool offered = offerAfresh(clipboard, copy, source.fileName());
        Bench::StallProbe probe;
        QObject context;
        // The callbacks only keep the (shared) results: checking them is
        // work of the application's, done once the probe has stopped.
        std::vector<VelClipboardReadResult> results;
        qint64 ticksAtDone = -1;
        probe.start();
        QTimer::singleShot(5, &context, [&] {
            for (int r = 0; r < reads; ++r) {
                clipboard->read(QClipboard::Clipboard, s_type, &context, [&](const VelClipboardReadResult &result) {
                    results.push_back(result);
                    if (results.size() == size_t(reads)) {
                        ticksAtDone = probe.ticks();
                    }
                });
            }
        });
        // A stall shows at the tick after it: wait for two more.
        const bool ended = waitFor(
            [&] {
                return ticksAtDone >= 0 && probe.ticks() >= ticksAtDone + 2;
            },
            60000);
        probe.stop();
        intact = intact && offered && ended &&
            std::all_of(results.begin(), results.end(), [&one](const VelClipboardReadResult &result) {
                     return result.status() == VelClipboardReadResult::Data && result.data() == one;
                 });
        stallMs = std::min(stallMs, probe.longestMs());
    }
    copy->terminate();
    copy->waitForFinished();
    const QString corrupted = intact ? QString() : QStringLiteral(" [DATA CORRUPTED]");
    // For reference: what a loop that read the same bytes blocking would
    // stall for, which it must never come near.
    Bench::row(QStringLiteral("Wayland clipboard, longest event-loop stall with 64 reads of 1 MiB in flight, read() "
                              "(vs blocking mimeData() of 64 MiB, reference)%1")
                   .arg(corrupted),
               stallMs, blockingStallMs, "ms", Bench::Goal::AtMost, 1.0);
    Bench::row(QStringLiteral("Wayland clipboard, longest event-loop stall with 64 reads of 1 MiB in flight, read() "
                              "(vs 5 ms)%1")
                   .arg(corrupted),
               stallMs, 5.0, "ms", Bench::Goal::AtMost, 1.0);
}

double mibPerSecond(double ns)
{
    return ns > 0 ? (s_size / 1048576.0) / (ns / 1e9) : 0;
}

// Serving an image: this process owns a 2048 x 2048 image and one wl-paste
// per offered image type reads it, all at once. The event loop's longest
// stall meanwhile, against the longest one encoding of the image takes on
// this thread: what an owner that encodes on its GUI thread stalls for.
void imageServeRow(VelSystemClipboard *clipboard)
{
    constexpr int side = 2048;
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator generator(7);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Smooth areas with some noise, like a photo or a screenshot.
            line[x] = qRgb(((x / 8) & 0xf0) | int(generator.bounded(16)), ((y / 8) & 0xf0) | int(generator.bounded(16)),
                           ((x ^ y) & 0xc0) | int(generator.bounded(64)));
        }
    }
    auto *mime = new QMimeData;
    mime->setImageData(image);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    QProcess list;
    list.start(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    waitFor([&] {
        return list.state() == QProcess::NotRunning;
    });
    QStringList types;
    for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
        const QString type = QString::fromUtf8(line);
        if (type == QStringLiteral("application/x-qt-image") || type.startsWith(QStringLiteral("image/"))) {
            types.append(type);
        }
    }
    std::vector<std::unique_ptr<QProcess>> readers;
    std::vector<std::unique_ptr<QTemporaryFile>> outputs;
    Bench::StallProbe probe;
    probe.start();
    QElapsedTimer served;
    served.start();
    for (const QString &type : qAsConst(types)) {
        outputs.push_back(std::make_unique<QTemporaryFile>());
        outputs.back()->open();
        readers.push_back(std::make_unique<QProcess>());
        readers.back()->setStandardOutputFile(outputs.back()->fileName());
        readers.back()->start(QStringLiteral("wl-paste"), {QStringLiteral("-t"), type});
    }
    const bool ended = waitFor(
        [&] {
            return std::all_of(readers.begin(), readers.end(), [](const std::unique_ptr<QProcess> &reader) {
                return reader->state() == QProcess::NotRunning;
            });
        },
        600000);
    probe.stop();
    const double servedMs = double(served.elapsed());
    bool complete = ended && !types.isEmpty();
    for (size_t i = 0; i < readers.size(); ++i) {
        complete = complete && readers[i]->exitCode() == 0 && outputs[i]->size() > 0;
    }
    // PNG, the type readers ask for, decodes to the image.
    const qsizetype png = types.indexOf(QStringLiteral("image/png"));
    complete = complete && png >= 0 &&
        QImage(outputs[size_t(png)]->fileName(), "PNG").convertToFormat(QImage::Format_ARGB32) == image;
    double slowestMs = 0;
    for (const QString &type : qAsConst(types)) {
        const QByteArray format =
            type == QStringLiteral("application/x-qt-image") ? QByteArray("PNG") : type.mid(6).toUpper().toLatin1();
        QElapsedTimer timer;
        timer.start();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format.constData());
        Bench::keep(bytes);
        slowestMs = std::max(slowestMs, double(timer.nsecsElapsed()) / 1e6);
    }
    std::fprintf(stderr, "bench_clipboard: %lld image types served in %.0f ms\n", qlonglong(types.size()), servedMs);
    Bench::row(QStringLiteral("Wayland clipboard, longest event-loop stall while wl-paste reads a 2048x2048 image as "
                              "each of %1 types (vs its slowest encoding on the GUI thread)%2")
                   .arg(types.size())
                   .arg(complete ? QString() : QStringLiteral(" [INCOMPLETE]")),
               probe.longestMs(), slowestMs, "ms", Bench::Goal::AtMost, 0.05);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    if (!clipboard) {
        std::fprintf(stderr, "bench_clipboard: no clipboard\n");
        return 1;
    }

    QByteArray payload(s_size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(payload.data()), s_size / 4);
    QTemporaryFile source;
    source.open();
    source.write(payload);
    source.flush();
    QTemporaryFile sink;
    sink.open();

    // Reading: wl-copy owns the selection; this process and wl-paste read it,
    // this process each time from an offer of its own.
    std::unique_ptr<QProcess> copy;
    double readNs = 1e30;
    bool intact = true;
    for (int i = 0; i < 3; ++i) {
        if (!offerAfresh(clipboard, copy, source.fileName())) {
            std::fprintf(stderr, "bench_clipboard: wl-copy's offer did not arrive\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const QByteArray read = clipboard->mimeData(QClipboard::Clipboard)->data(s_type);
        readNs = std::min(readNs, double(timer.nsecsElapsed()));
        intact = intact && read == payload;
    }
    double pasteNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        pasteNs = std::min(pasteNs, timedPaste(sink.fileName()));
    }
    double limitNs = 1e30;
    double prefaultedLimitNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        const double ns = plainPipeNs(payload, false);
        limitNs = ns > 0 ? std::min(limitNs, ns) : limitNs;
        const double prefaultedNs = plainPipeNs(payload, true);
        prefaultedLimitNs = prefaultedNs > 0 ? std::min(prefaultedLimitNs, prefaultedNs) : prefaultedLimitNs;
    }
    const QString corrupted = intact ? QString() : QStringLiteral(" [DATA CORRUPTED]");
    Bench::row(QStringLiteral("Wayland clipboard, read 64 MiB from wl-copy (vs wl-paste)%1").arg(corrupted),
               mibPerSecond(readNs), mibPerSecond(pasteNs), "MiB/s", Bench::Goal::AtLeast, 1.5);
    Bench::row(QStringLiteral("Wayland clipboard, read 64 MiB from wl-copy (vs plain 1 MiB pipe into fresh memory, "
                              "same machine)%1")
                   .arg(corrupted),
               mibPerSecond(readNs), mibPerSecond(limitNs), "MiB/s", Bench::Goal::AtLeast, 1.0);
    // The floor with no page faults at all, for reference.
    Bench::row(QStringLiteral("Wayland clipboard, read 64 MiB from wl-copy (vs plain 1 MiB pipe into memory faulted "
                              "in beforehand, reference)%1")
                   .arg(corrupted),
               mibPerSecond(readNs), mibPerSecond(prefaultedLimitNs), "MiB/s", Bench::Goal::AtLeast, 0.0);

    // Stalls: the same read through read() and through mimeData(), each
    // best of three, each from an offer of its own.
    double nonBlockingStallMs = 1e30;
    double blockingStallMs = 1e30;
    bool stallReadsIntact = true;
    for (int i = 0; i < 3; ++i) {
        stallReadsIntact = stallReadsIntact && offerAfresh(clipboard, copy, source.fileName());
        const double nonBlocking = longestStallMs(payload, [&](QObject *context, const ReadDone &done) {
            clipboard->read(QClipboard::Clipboard, s_type, context, [done](const VelClipboardReadResult &result) {
                done(result.status() == VelClipboardReadResult::Data ? result.data() : QByteArray());
            });
        });
        stallReadsIntact = stallReadsIntact && offerAfresh(clipboard, copy, source.fileName());
        const double blocking = longestStallMs(payload, [&](QObject *, const ReadDone &done) {
            done(clipboard->mimeData(QClipboard::Clipboard)->data(s_type));
        });
        stallReadsIntact = stallReadsIntact && nonBlocking >= 0 && blocking >= 0;
        nonBlockingStallMs = std::min(nonBlockingStallMs, nonBlocking);
        blockingStallMs = std::min(blockingStallMs, blocking);
    }
    Bench::row(QStringLiteral("Wayland clipboard, longest event-loop stall while reading 64 MiB, read() (vs blocking "
                              "mimeData())%1")
                   .arg(stallReadsIntact ? QString() : QStringLiteral(" [DATA CORRUPTED]")),
               nonBlockingStallMs, blockingStallMs, "ms", Bench::Goal::AtMost, 1.0 / 30);
    copy->terminate();
    copy->waitForFinished();
    manyReadsRows(clipboard, payload, blockingStallMs);

    // Serving: this process owns the selection, without focus, and wl-paste
    // reads it; then wl-copy owns the same content and wl-paste reads it.
    auto *mime = new QMimeData;
    mime->setData(s_type, payload);
    // setMimeData makes a round trip: the compositor knows the new owner when it returns.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    double serveNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        serveNs = std::min(serveNs, timedPaste(sink.fileName()));
    }
    // Byte-exact, as wl-paste wrote it.
    QFile written(sink.fileName());
    const bool served = written.open(QIODevice::ReadOnly) && written.readAll() == payload;
    written.close();
    QProcess copy2;
    copy2.setStandardInputFile(source.fileName());
    copy2.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("-t"), s_type});
    // wl-copy owns the selection once this process sees its offer instead of its own data.
    waitFor([&] {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        return data && data != mime && data->formats().contains(s_type);
    });
    double peerServeNs = 1e30;
    for (int i = 0; i < 3; ++i) {
        peerServeNs = std::min(peerServeNs, timedPaste(sink.fileName()));
    }
    copy2.terminate();
    copy2.waitForFinished();
    const QString incomplete = served ? QString() : QStringLiteral(" [INCOMPLETE]");
    Bench::row(QStringLiteral("Wayland clipboard, serve 64 MiB to wl-paste (vs wl-copy)%1").arg(incomplete),
               mibPerSecond(serveNs), mibPerSecond(peerServeNs), "MiB/s", Bench::Goal::AtLeast, 1.0);
    // For reference: wl-paste's own writing to its output file is part of
    // the serve figure, so this fraction has no goal of its own.
    Bench::row(QStringLiteral("Wayland clipboard, serve 64 MiB to wl-paste (vs plain 1 MiB pipe, reference)%1")
                   .arg(incomplete),
               mibPerSecond(serveNs), mibPerSecond(limitNs), "MiB/s", Bench::Goal::AtLeast, 0.0);
    imageServeRow(clipboard);
    return 0;
}
