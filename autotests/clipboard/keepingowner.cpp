// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that copies and exits, for the tests of keeping content
// after exit:
//
//   keepingowner [--primary] [--no-keep] [--no-loop] [--wait] [--hand-over-ms N]
//                [--text TEXT] [--data TYPE FILE] [--image FILE] [--size N]
//
// It sets one content of the clipboard (or with --primary the primary
// selection) from all the parts given: --text as text, --data as the bytes
// of FILE for TYPE, --image as the image decoded from FILE, --size as a text
// of N bytes. Unless --no-keep it asks for the content to be kept after exit
// and prints "keep true" or "keep false". With --wait it then prints
// "waiting" and waits for a line on its standard input. Then it quits through its event
// loop (aboutToQuit), or with --no-loop returns from main() without one (the
// clipboard's destruction). --hand-over-ms sets how long it waits for the
// keeper.
#include "clipboardtimeouts_p.h"
#include "velsystemclipboard.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QClipboard::Mode mode = QClipboard::Clipboard;
    bool keep = true;
    bool loop = true;
    bool wait = false;
    auto *mime = new QMimeData;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == QLatin1String("--primary")) {
            mode = QClipboard::Selection;
        } else if (argument == QLatin1String("--no-keep")) {
            keep = false;
        } else if (argument == QLatin1String("--wait")) {
            wait = true;
        } else if (argument == QLatin1String("--no-loop")) {
            loop = false;
        } else if (argument == QLatin1String("--hand-over-ms") && !arguments.isEmpty()) {
            SolvaneClipboard::ClipboardTimeouts timeouts;
            timeouts.keeperHandOverMs = arguments.takeFirst().toInt();
            SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
        } else if (argument == QLatin1String("--text") && !arguments.isEmpty()) {
            mime->setText(arguments.takeFirst());
        } else if (argument == QLatin1String("--data") && arguments.size() >= 2) {
            const QString type = arguments.takeFirst();
            QFile file(arguments.takeFirst());
            if (!file.open(QIODevice::ReadOnly)) {
                return 2;
            }
            mime->setData(type, file.readAll());
        } else if (argument == QLatin1String("--image") && !arguments.isEmpty()) {
            mime->setImageData(QImage(arguments.takeFirst()));
        } else if (argument == QLatin1String("--size") && !arguments.isEmpty()) {
            mime->setText(QString(arguments.takeFirst().toInt(), QLatin1Char('k')));
        } else {
            std::fprintf(stderr, "keepingowner: unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }

    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    clipboard->setMimeData(mime, mode);
    if (keep) {
        std::printf("keep %s\n", clipboard->setKeepAfterExit(mode, true) ? "true" : "false");
        std::fflush(stdout);
    }
    if (wait) {
        std::printf("waiting\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) {
            return 2;
        }
    }
    if (!loop) {
        return 0;
    }
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
