// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Creates colour scheme watchers one after another, as an application would,
// prints each one's preference as soon as its constructor has returned, and
// then each change it signals:
//
//   colorschemeprobe COUNT [WAIT [call]]
//   -> "preference N" per watcher, then "changed I N" (watcher I, new value N)
//
// WAIT is how many milliseconds each constructor waits for the bus and the
// portal (the library's own wait by default). With "call", the probe first
// connects to the session bus itself and calls the bus (GetId) with the bus's
// own timeout, and each watcher's line tells whether that call is still
// unanswered: "preference N pending 1" (or "pending 0").
//
// It ends when standard input closes. It is a process of its own so that a
// test can run it against a session bus that answers late or never: Qt's
// D-Bus thread stays blocked on such a bus, and so would the exit of any
// process that used it.
#include "velcolorschemewatcher_xdg_p.h"

#include <VelColorSchemeWatcher>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    if (argc > 2) {
        VelColorSchemeWatcherXDG::setStartupWait(std::atoi(argv[2]));
    }
    const bool call = argc > 3 && std::strcmp(argv[3], "call") == 0;
    std::unique_ptr<QDBusPendingCall> busCall;
    if (call) {
        busCall =
            std::make_unique<QDBusPendingCall>(QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
    }
    std::vector<std::unique_ptr<VelColorSchemeWatcher>> watchers;
    for (int i = 0; i < count; ++i) {
        watchers.push_back(std::make_unique<VelColorSchemeWatcher>());
        VelColorSchemeWatcher *watcher = watchers.back().get();
        if (busCall) {
            // Qt's D-Bus thread ends the call at its timeout, whatever this
            // thread does.
            std::printf("preference %d pending %d\n", int(watcher->systemPreference()), int(!busCall->isFinished()));
        } else {
            std::printf("preference %d\n", int(watcher->systemPreference()));
        }
        std::fflush(stdout);
        QObject::connect(watcher, &VelColorSchemeWatcher::systemPreferenceChanged, watcher, [i, watcher] {
            std::printf("changed %d %d\n", i, int(watcher->systemPreference()));
            std::fflush(stdout);
        });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    app.exec();
    std::fflush(stdout);
    // Leave without running the destructors of Qt's D-Bus thread, which
    // waits for a bus that never answered.
    std::_Exit(0);
}
