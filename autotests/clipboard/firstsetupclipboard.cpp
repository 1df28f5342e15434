// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A Wayland clipboard built in an application of its own, so that its focus
// watcher makes the application's first seat and keyboard set-up:
//   firstsetupclipboard ROUNDTRIPMS
// builds the clipboard with round trips on the toolkit's connection waiting
// at most ROUNDTRIPMS, and prints "constructed valid" (or "constructed
// invalid") once its constructor returned. For each line "set" on its
// standard input it then sets a text as the clipboard's content and prints
// "owned" when the clipboard hands that content back, else "not owned". It
// leaves at the end of its input, with 0; with 2 when it cannot start.
#include "clipboardbackendaccess.h"
#include "clipboardtimeouts_p.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

int main(int argc, char **argv)
{
    // Raster windows need no EGL; this keeps Mesa's driver out of the process.
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool numeric = false;
    const int roundTripMs = arguments.size() == 2 ? arguments.at(1).toInt(&numeric) : 0;
    if (!numeric) {
        std::fprintf(stderr, "usage: firstsetupclipboard ROUNDTRIPMS\n");
        return 2;
    }
    SolvaneClipboard::ClipboardTimeouts timeouts = SolvaneClipboard::clipboardTimeouts();
    timeouts.toolkitRoundTripMs = roundTripMs;
    SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);

    std::unique_ptr<VelSystemClipboard> clipboard =
        clipboardAround(std::make_unique<SolvaneClipboard::WaylandClipboard>(nullptr));
    const auto *backend = backendOf<SolvaneClipboard::WaylandClipboard>(clipboard.get());
    std::printf("constructed %s\n", backend && backend->isValid() ? "valid" : "invalid");
    std::fflush(stdout);

    // The event loop runs meanwhile, so the clipboard's events are handled
    // as in any application.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        line[got] = '\0';
        if (std::strncmp(line, "set", 3) == 0) {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("after a stop"));
            clipboard->setMimeData(mime, QClipboard::Clipboard);
            std::printf(clipboard->mimeData(QClipboard::Clipboard) == mime ? "owned\n" : "not owned\n");
            std::fflush(stdout);
        }
    });
    app.exec();
    clipboard.reset();
    return 0;
}
