#include "gallerypages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// Saves one PNG per page into dir and prints each path.
static bool saveScreenshots(QTabWidget &tabs, const QString &dir)
{
    if (!QDir().mkpath(dir)) {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        QCoreApplication::processEvents();
        QString name = tabs.tabText(i).toLower();
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString path = QDir(dir).absoluteFilePath(QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name));
        if (tabs.window()->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            ok = false;
        }
    }
    return ok;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("solvane-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A tour of the Solvane library, one page per family."));
    parser.addHelpOption();
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Save a PNG of every page into <dir> and quit."),
                                         QStringLiteral("dir"));
    parser.addOption(screenshots);
    parser.process(app);

    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("Solvane gallery"));
    auto pages = GalleryPages::all();
    std::stable_sort(pages.begin(), pages.end(), [](const GalleryPage &a, const GalleryPage &b) {
        return a.order < b.order;
    });
    for (const GalleryPage &page : pages) {
        tabs.addTab(page.create(), page.title);
    }
    tabs.resize(900, 640);
    tabs.show();

    if (parser.isSet(screenshots)) {
        const QString dir = parser.value(screenshots);
        int status = 0;
        // Let the pages settle (D-Bus answers, clipboard offers) before grabbing.
        QTimer::singleShot(500, &app, [&] {
            status = saveScreenshots(tabs, dir) ? 0 : 1;
            app.quit();
        });
        app.exec();
        return status;
    }
    return app.exec();
}
