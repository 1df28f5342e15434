// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that quits while an image of its clipboard is encoded:
// it owns an image under Wayland, without focus, and prints "owning"; the
// first reader's encoding of it then never ends (held in the library's
// debug line of its start), and the encoding, once under way, makes the
// application quit. Its exit must neither wait for the
// encoding nor print anything.
#include "velsystemclipboard.h"

#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The library's debug line of an encoding starting, logged on the
    // worker, is where it is held; everything else of the kind stays quiet,
    // so that any other output shows.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type != QtDebugMsg) {
            previous(type, context, message);
            return;
        }
        if (!message.startsWith(QLatin1String("Clipboard: encoding an image of ")) ||
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        for (;;) {
            QThread::sleep(60);
        }
    });
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.debug=true"));
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    auto *mime = new QMimeData;
    mime->setImageData(image);
    VelSystemClipboard::instance()->setMimeData(mime, QClipboard::Clipboard);
    std::printf("owning\n");
    std::fflush(stdout);
    return app.exec();
}
