// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The QML gallery. With --screenshots DIR it drives the page into a state
// that shows each type at work (Main.qml's showcase()), saves one PNG into
// DIR, prints its path and quits.
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cstdio>

namespace {

// Runs the event loop for ms milliseconds.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool saveScreenshot(QQuickWindow *window, const QString &dir)
{
    if (!QDir().mkpath(dir)) {
        return false;
    }
    QVariant wait;
    QMetaObject::invokeMethod(window, "showcase", Q_RETURN_ARG(QVariant, wait));
    settle(wait.toInt() + 100);
    const QString path = QDir(dir).absoluteFilePath(QStringLiteral("qml-gallery.png"));
    const bool saved = window->grabWindow().save(path);
    if (saved) {
        std::printf("%s\n", qPrintable(path));
    }
    // Undo what would outlive the gallery, such as a locked Caps Lock.
    QMetaObject::invokeMethod(window, "endShowcase");
    settle(100);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("solvane-qml-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The QML types of Solvane, live on one page."));
    parser.addHelpOption();
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Save a PNG of the page into <dir> and quit."),
                                         QStringLiteral("dir"));
    parser.addOption(screenshots);
    parser.process(app);

    QQmlApplicationEngine engine;
    // The module as built, beside this program in the build tree.
    engine.addImportPath(QStringLiteral(SOLVANE_QML_BUILD_DIR));
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        return 1;
    }

    if (parser.isSet(screenshots)) {
        const QString dir = parser.value(screenshots);
        int status = 0;
        // Let the page settle (D-Bus answers, clipboard offers) before the shot.
        QTimer::singleShot(500, &app, [&] {
            status = saveScreenshot(window, dir) ? 0 : 1;
            app.quit();
        });
        app.exec();
        return status;
    }
    return app.exec();
}
