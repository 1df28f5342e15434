// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The clipboard-history example against a burst of copies: one 20 MiB
// content, then 50 texts 20 ms apart while it is still being read, all made
// with wl-copy. Counts the texts the program recorded with their exact
// bytes, recording through read() and through the blocking mimeData(): the
// worst of three runs for read(), the best of three for mimeData().
#include "benchutil.h"
#include "historyscenario.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int s_largeSize = 20 * 1024 * 1024;
constexpr int s_copies = 50;
constexpr int s_intervalMs = 20;

struct Run
{
    int copies = -1; // distinct texts recorded with their exact bytes; -1: the run failed
    bool inOrder = true;
};

Run capturedCopies(const QStringList &arguments)
{
    using namespace HistoryScenario;
    Run run;
    if (!wlCopy({QStringLiteral("--clear")})) {
        return run;
    }
    HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
    if (!history.start(arguments + QStringList {QStringLiteral("--entries"), QString::number(s_copies + 1)})) {
        return run;
    }
    Burst burst = makeBurst(s_largeSize, s_copies);
    runBurst(history, burst, s_intervalMs);
    const Captured result = captured(history, burst);
    if (!burst.copied || !history.quit()) {
        return run;
    }
    std::fprintf(stderr, "bench_clipboardhistory %s: %s\n", arguments.isEmpty() ? "read()" : "mimeData()",
                 qPrintable(result.describe()));
    run.copies = result.distinctTexts();
    run.inOrder = result.inOrder();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int nonBlocking = s_copies;
    int blocking = 0;
    bool inOrder = true;
    for (int i = 0; i < 3; ++i) {
        const Run ours = capturedCopies({});
        const Run peer = capturedCopies({QStringLiteral("--blocking")});
        if (ours.copies < 0 || peer.copies < 0) {
            std::fprintf(stderr, "bench_clipboardhistory: a run failed\n");
            return 1;
        }
        nonBlocking = std::min(nonBlocking, ours.copies);
        blocking = std::max(blocking, peer.copies);
        inOrder = inOrder && ours.inOrder;
    }
    const QString order = inOrder ? QString() : QStringLiteral(" [OUT OF ORDER]");
    Bench::row(QStringLiteral("clipboard-history, copies recorded of 50 made 20 ms apart during a 20 MiB read, "
                              "read() (vs copies made)%1")
                   .arg(order),
               nonBlocking, s_copies, "copies", Bench::Goal::AtLeast, 1.0);
    Bench::row(QStringLiteral("clipboard-history, the same, read() (vs blocking mimeData(), reference)%1").arg(order),
               nonBlocking, blocking, "copies", Bench::Goal::AtLeast, 0.0);
    return 0;
}
