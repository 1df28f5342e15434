// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// solvane-test-compositor: a small Wayland compositor for the tests. See
// README.md in this directory for its command line, commands and records.
#include "compositorserver.h"
#include "controlchannel.h"
#include "datacontrolglobal.h"
#include "inhibitglobal.h"
#include "keystateglobal.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

// The optional globals. A test names them with --global <interface>=<version>.
static const TestGlobalSpec globals[] = {
    {"org_tavo_brun_keystate", 3, "keystate", &KeyStateGlobal::create, &KeyStateGlobal::handler},
    {"zwp_keyboard_shortcuts_inhibit_manager_v1", 1, "inhibitor", &InhibitGlobal::create, &InhibitGlobal::handler},
    {"zwlr_data_control_manager_v1", 2, "datacontrol", &DataControlGlobal::createWlr, &DataControlGlobal::handler},
    {"ext_data_control_manager_v1", 1, "datacontrol", &DataControlGlobal::createExt, &DataControlGlobal::handler},
};

// The handler writes to end 1 and the event loop watches end 0; both are -1 until main creates the
// pair.
static int signalPipe[2] = {-1, -1};

static void onTerminate(int)
{
    const char byte = 1;
    // Quit from the event loop: only write(2) is safe in a signal handler.
    (void)!::write(signalPipe[1], &byte, 1);
}

static int usage(const char *message)
{
    // Messages go to stderr because stdout carries the records and replies that the test parses.
    std::fprintf(stderr, "solvane-test-compositor: %s\n", message);
    std::fprintf(stderr, "usage: solvane-test-compositor --socket NAME [--global INTERFACE=VERSION]...\n");
    return 2;
}

int main(int argc, char **argv)
{
    // The platform plugin is picked while QGuiApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString socketName;
    QList<QPair<const TestGlobalSpec *, int>> chosen;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // An option given as the last argument has no value, fails the bounds test and ends up as
        // "bad argument".
        if (args.at(i) == QLatin1String("--socket") && i + 1 < args.size()) {
            socketName = args.at(++i);
        } else if (args.at(i) == QLatin1String("--global") && i + 1 < args.size()) {
            const QStringList parts = args.at(++i).split(QLatin1Char('='));
            bool ok = false;
            const int version = parts.value(1).toInt(&ok);
            const TestGlobalSpec *spec = nullptr;
            for (const TestGlobalSpec &candidate : globals) {
                if (parts.value(0) == QLatin1String(candidate.interface)) {
                    spec = &candidate;
                }
            }
            // Exactly one "=" is required: "a=b=1" splits into three parts and is refused, as is a
            // name missing from the table.
            if (parts.size() != 2 || !ok || !spec) {
                return usage("unknown global or bad version");
            }
            // With a table maximum of 2, versions 1 and 2 pass, while 0 and 3 are refused.
            if (version < 1 || version > spec->maxVersion) {
                return usage("version out of range");
            }
            chosen.append(qMakePair(spec, version));
        } else {
            return usage("bad argument");
        }
    }
    if (socketName.isEmpty()) {
        return usage("--socket is required");
    }

    // The pair must exist before the handlers are installed, or an early signal would write to
    // descriptor -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
    // The signal becomes an ordinary event here, so quitting happens in the event loop and main's
    // objects are destroyed normally.
    QObject::connect(&terminate, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    // Writing to a pipe or socket whose reader has gone then fails with EPIPE instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    CompositorServer server;
    if (!server.start(socketName)) {
        return usage("cannot create the socket");
    }
    for (const auto &global : qAsConst(chosen)) {
        server.addGlobal(*global.first, global.second);
    }
    server.announce();

    ControlChannel channel;
    QObject::connect(&channel, &ControlChannel::commandReceived, &server, &CompositorServer::handleCommand);
    // When the control channel closes, the compositor quits too, so it need not outlive the test
    // that started it.
    QObject::connect(&channel, &ControlChannel::closed, &app, &QCoreApplication::quit);
    // Written last, once the socket, globals and command connection are in place.
    // TestCompositor::start waits for exactly this line, socket name included.
    ControlChannel::write(QStringLiteral("ready ") + socketName);
    return app.exec();
}
