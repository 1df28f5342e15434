// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Creates colour scheme watchers one after another, as an application would,
// prints each one's preference as soon as its constructor has returned, and
// then each change it signals:
//
//   colorschemeprobe COUNT [WAIT]
//   -> "preference N" per watcher, then "changed I N" (watcher I, new value N)
//
// WAIT is how many milliseconds each constructor waits for the bus and the
// portal (the library's own wait by default).
//
// It ends when standard input closes. It is a process of its own so that a
// test can run it against a session bus that answers late or never: Qt's
// D-Bus thread stays blocked on such a bus, and so would the exit of any
// process that used it.
#include "velcolorschemewatcher_xdg.h"

#include <VelColorSchemeWatcher>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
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
    std::vector<std::unique_ptr<VelColorSchemeWatcher>> watchers;
    for (int i = 0; i < count; ++i) {
        watchers.push_back(std::make_unique<VelColorSchemeWatcher>());
        VelColorSchemeWatcher *watcher = watchers.back().get();
        std::printf("preference %d\n", int(watcher->systemPreference()));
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
