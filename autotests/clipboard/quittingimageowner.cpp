// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that quits while an image of its clipboard is encoded:
// it owns an image under Wayland, without focus, and prints "owning"; the
// first reader's encoding of it then never ends, and the encoding, once
// under way, makes the application quit. Its exit must neither wait for the
// encoding nor print anything.
#include "imageencoding_p.h"
#include "velsystemclipboard.h"

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SolvaneClipboard::setImageEncodingHookForTesting([](const QByteArray &, bool done) {
        if (done) {
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        for (;;) {
            QThread::sleep(60);
        }
    });
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    auto *mime = new QMimeData;
    mime->setImageData(image);
    VelSystemClipboard::instance()->setMimeData(mime, QClipboard::Clipboard);
    std::printf("owning\n");
    std::fflush(stdout);
    return app.exec();
}
