// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that quits while its clipboard reads are still running:
//   exitwithreadsinflight clipboard|primary VALUES
// starts a read of "text/plain" with the application object as its context
// and a second one with a context that outlives the application, then quits
// once it has seen VALUES writes of the owner into the property of the first
// read's requestor window (0: at once, before any answer; it watches from
// just after the read started, so a quick first answer may go unseen). Run under
// QT_FATAL_WARNINGS=1, so that a warning on the way out ends it with SIGABRT.
// Exits with 0 when it left with both reads in flight, with 3 when a read
// ended first (the run proved nothing), with 2 when it could not start them.
#include "clipboardtimeouts_p.h"
#include "qtclipboard_p.h"
#include "velsystemclipboard.h"
#include "x11selectionreader_p.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Made before the application and destroyed after it: only the
    // clipboard's end cancels the read it is the context of.
    QObject outlivingContext;
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: exitwithreadsinflight clipboard|primary VALUES\n");
        return 2;
    }
    const QClipboard::Mode mode =
        arguments.at(1) == QLatin1String("primary") ? QClipboard::Selection : QClipboard::Clipboard;
    const int values = arguments.at(2).toInt();

    // A busy machine must not make the owners look silent: a warning of
    // that would end the run as well.
    SolvaneClipboard::ClipboardTimeouts timeouts = SolvaneClipboard::clipboardTimeouts();
    timeouts.x11SilenceMs = 600000;
    SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
    auto *clipboard = qobject_cast<SolvaneClipboard::QtClipboard *>(VelSystemClipboard::instance());
    if (!clipboard || !clipboard->selectionReader()) {
        std::fprintf(stderr, "no X11 clipboard reader\n");
        return 2;
    }
    bool ended = false;
    const auto callback = [&ended](const VelClipboardReadResult &) {
        ended = true;
        QCoreApplication::quit();
    };
    clipboard->read(mode, QStringLiteral("text/plain"), &app, callback);
    const QList<quint32> windows = clipboard->selectionReader()->windows();
    clipboard->read(mode, QStringLiteral("text/plain"), &outlivingContext, callback);
    if (windows.size() != 1) {
        std::fprintf(stderr, "the read has no window of its own\n");
        return 2;
    }

    // The owner's writes, seen on a connection of this program's own.
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x, windows.constFirst(), XCB_CW_EVENT_MASK, &mask);
    // A round trip: the selection is in place before the owner can write.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    int seen = 0;
    const auto countValues = [&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                seen += reinterpret_cast<const xcb_property_notify_event_t *>(event)->state == XCB_PROPERTY_NEW_VALUE;
            }
            std::free(event);
        }
        if (seen >= values) {
            QCoreApplication::quit();
        }
    };
    QSocketNotifier notifier(xcb_get_file_descriptor(x), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, countValues);
    QTimer::singleShot(0, countValues);
    app.exec();
    notifier.setEnabled(false);
    xcb_disconnect(x);
    if (ended) {
        std::printf("a read ended before the exit\n");
        return 3;
    }
    return 0;
}
