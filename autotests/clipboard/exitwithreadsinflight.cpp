// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that quits while its clipboard reads are still running:
//   exitwithreadsinflight clipboard|primary BYTES
// starts a read of "text/plain" with the application object as its context
// and a second one with a context that outlives the application, then quits
// once the reader has fetched at least BYTES bytes of the owner's properties
// (0: at once, before any answer). Run under QT_FATAL_WARNINGS=1, so that a
// warning on the way out ends it with SIGABRT. Exits with 0 when it left with
// both reads in flight, with 3 when a read ended first (the run proved
// nothing), with 2 when it could not start them.
#include "clipboardbackendaccess.h"
#include "clipboardtimeouts_p.h"
#include "qtclipboard_p.h"
#include "velsystemclipboard.h"
#include "x11selectionreader_p.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    // Made before the application and destroyed after it: only the
    // clipboard's end cancels the read it is the context of.
    QObject outlivingContext;
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: exitwithreadsinflight clipboard|primary BYTES\n");
        return 2;
    }
    const QClipboard::Mode mode =
        arguments.at(1) == QLatin1String("primary") ? QClipboard::Selection : QClipboard::Clipboard;
    const quint64 bytes = arguments.at(2).toULongLong();

    // A busy machine must not make the owners look silent: a warning of
    // that would end the run as well.
    SolvaneClipboard::ClipboardTimeouts timeouts = SolvaneClipboard::clipboardTimeouts();
    timeouts.ownerSilenceMs = 600000;
    SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    auto *backend = backendOf<SolvaneClipboard::QtClipboard>(clipboard);
    if (!backend || !backend->selectionReader()) {
        std::fprintf(stderr, "no X11 clipboard reader\n");
        return 2;
    }
    const SolvaneClipboard::X11SelectionReader *reader = backend->selectionReader();
    bool ended = false;
    const auto callback = [&ended](const VelClipboardReadResult &) {
        ended = true;
        QCoreApplication::quit();
    };
    clipboard->read(mode, QStringLiteral("text/plain"), &app, callback);
    clipboard->read(mode, QStringLiteral("text/plain"), &outlivingContext, callback);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (reader->bytesFetched() >= bytes) {
            QCoreApplication::quit();
        }
    });
    watch.start(0);
    app.exec();
    if (ended) {
        std::printf("a read ended before the exit\n");
        return 3;
    }
    return 0;
}
