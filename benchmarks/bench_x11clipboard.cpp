// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// How long an X11 selection owner that misbehaves can keep the GUI thread
// from anything else while read() takes its content, under Xvfb with the
// test tree's hostileselectionowner as the owner: one that answers by INCR
// and then appends 10 000 single bytes to the reader's property as fast as
// it can, and one that stores 500 MiB in the property in one value. The peer
// is the same reader with a share per wake-up out of reach, which takes
// whatever is there in one go, as the reader did before it had one.
#include "benchutil.h"

#include "clipboardtimeouts_p.h"
#include "qtclipboard_p.h"
#include "velsystemclipboard.h"
#include "velsystemclipboard_p.h"
#include "x11selectionreader_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>

#include <climits>
#include <cstdio>

namespace {

// Runs the event loop until pred() holds, at most `ms` milliseconds.
template<typename Pred>
bool waitFor(Pred pred, int ms)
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

// The bytes hostileselectionowner serves: the first size of its pattern.
QByteArray ownerContent(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[int(i)] = char('a' + (i * 7 + i / 4093) % 26);
    }
    return bytes;
}

// The longest stall while the clipboard reads what the owner in `behaviour`
// serves, in milliseconds; -1 when the read failed or came back wrong.
double longestStallMs(VelSystemClipboard *clipboard, const QString &behaviour, const QByteArray &content)
{
    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QStringLiteral(HOSTILESELECTIONOWNER),
                {behaviour, QStringLiteral("CLIPBOARD"), QString::number(content.size())});
    if (!owner.waitForReadyRead(10000) || !owner.readLine().startsWith("ready")) {
        return -1;
    }
    // The flooding owner starts once the reader took its announcement, and
    // floods while the reader runs.
    QObject::connect(&owner, &QProcess::readyRead, &owner, [&owner] {
        while (owner.canReadLine()) {
            if (owner.readLine() == "incr\n") {
                owner.write("go\n");
            }
        }
    });
    Bench::StallProbe probe;
    QObject context;
    bool done = false;
    VelClipboardReadResult result(QClipboard::Clipboard, QString(), VelClipboardReadResult::Failed);
    qint64 ticksAtDone = 0;
    probe.start();
    clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), &context,
                    [&](const VelClipboardReadResult &r) {
                        // Compared after the probe: comparing is no part of the read.
                        result = r;
                        done = true;
                        ticksAtDone = probe.ticks();
                    });
    // A stall shows at the tick after it: wait for two more.
    const bool ended = waitFor(
        [&] {
            return done && probe.ticks() >= ticksAtDone + 2;
        },
        120000);
    probe.stop();
    owner.kill();
    owner.waitForFinished();
    const bool intact = result.status() == VelClipboardReadResult::Data && result.data() == content;
    return ended && intact ? probe.longestMs() : -1;
}

// Best of `runs`, with the given share per wake-up.
double bestStallMs(VelSystemClipboard *clipboard, const QString &behaviour, const QByteArray &content,
                   const SolvaneClipboard::X11ReadBudget &budget, int runs)
{
    SolvaneClipboard::setX11ReadBudgetForTesting(budget);
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double ms = longestStallMs(clipboard, behaviour, content);
        if (ms < 0) {
            return -1;
        }
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    auto *backend = qobject_cast<SolvaneClipboard::QtClipboard *>(VelSystemClipboardPrivate::backend(clipboard));
    if (!backend || !backend->selectionReader()) {
        std::fprintf(stderr, "bench_x11clipboard: no X11 clipboard reader\n");
        return 1;
    }
    // The reader taking everything at once may be slow; it is not silence.
    SolvaneClipboard::ClipboardTimeouts timeouts = SolvaneClipboard::clipboardTimeouts();
    timeouts.ownerSilenceMs = 600000;
    SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
    clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);

    const SolvaneClipboard::X11ReadBudget library;
    SolvaneClipboard::X11ReadBudget unbounded;
    unbounded.eventsPerWakeUp = INT_MAX;
    unbounded.slicesPerWakeUp = INT_MAX;
    // The slice size stays: one large slice would cost memory, not time.

    const struct
    {
        QString workload;
        QString behaviour;
        qint64 size;
        int runs;
        double bound;
    } workloads[] = {
        // Both fetch the flooded property once per wake-up; what is left
        // of the stall is the round trips' wait for a server that works
        // through the owner's requests.
        {QStringLiteral("X11 clipboard, longest GUI stall while an INCR owner appends 10 000 single bytes"),
         QStringLiteral("flood-incr"), 10000, 3, 2.0},
        // Storing it takes the server a while: one run.
        {QStringLiteral("X11 clipboard, longest GUI stall reading a 500 MiB property"),
         QStringLiteral("large-property"), qint64(500) * 1024 * 1024, 1, 0.1},
    };
    for (const auto &workload : workloads) {
        const QByteArray content = ownerContent(workload.size);
        const double ours = bestStallMs(clipboard, workload.behaviour, content, library, workload.runs);
        const double peer = bestStallMs(clipboard, workload.behaviour, content, unbounded, workload.runs);
        const QString failed = ours < 0 || peer < 0 ? QStringLiteral(" [READ FAILED]") : QString();
        Bench::row(workload.workload + QStringLiteral(" (vs all in one wake-up)") + failed, ours, peer, "ms",
                   Bench::Goal::AtMost, workload.bound);
    }
    SolvaneClipboard::setX11ReadBudgetForTesting(library);
    return 0;
}
