// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "gallerypages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The pages in a list beside them, so that every page is in sight at once,
// whatever the window's width.
class GalleryWindow : public QWidget
{
public:
    GalleryWindow() : m_list(new QListWidget), m_stack(new QStackedWidget)
    {
        setWindowTitle(QStringLiteral("Solvane gallery"));
        auto pages = GalleryPages::all();
        std::stable_sort(pages.begin(), pages.end(), [](const GalleryPage &a, const GalleryPage &b) {
            return a.order < b.order;
        });
        for (const GalleryPage &page : pages) {
            m_list->addItem(page.title);
            m_stack->addWidget(page.create());
        }
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setFixedWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 16);
        m_list->setMinimumHeight(m_list->count() * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth());
        connect(m_list, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
        m_list->setCurrentRow(0);

        auto *layout = new QHBoxLayout(this);
        layout->addWidget(m_list);
        layout->addWidget(m_stack, 1);
    }

    int count() const { return m_stack->count(); }
    QString title(int index) const { return m_list->item(index)->text(); }
    QWidget *page(int index) const { return m_stack->widget(index); }
    void showPage(int index) { m_list->setCurrentRow(index); }

private:
    QListWidget *m_list;
    QStackedWidget *m_stack;
};

// Runs the event loop for ms milliseconds.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Saves one PNG per page into dir and prints each path. A page with an
// invokable "int showcase()" is first driven through its own controls into a
// state that shows its features; it returns how long to let the event loop
// run before the shot. "endShowcase()" afterwards undoes what would outlive
// the gallery, such as a locked Caps Lock.
bool saveScreenshots(GalleryWindow &window, const QString &dir)
{
    if (!QDir().mkpath(dir)) {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < window.count(); ++i) {
        window.showPage(i);
        settle(50);
        QWidget *page = window.page(i);
        int wait = 0;
        if (page->metaObject()->indexOfMethod("showcase()") != -1) {
            QMetaObject::invokeMethod(page, "showcase", Q_RETURN_ARG(int, wait));
        }
        settle(wait + 100);
        QString name = window.title(i).toLower();
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString path =
            QDir(dir).absoluteFilePath(QStringLiteral("%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name));
        if (window.grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            ok = false;
        }
        if (page->metaObject()->indexOfMethod("endShowcase()") != -1) {
            QMetaObject::invokeMethod(page, "endShowcase");
            settle(100);
        }
    }
    return ok;
}

} // namespace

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

    GalleryWindow window;
    window.resize(1060, 680);
    window.show();

    if (parser.isSet(screenshots)) {
        const QString dir = parser.value(screenshots);
        int status = 0;
        // Let the pages settle (D-Bus answers, clipboard offers) before grabbing.
        QTimer::singleShot(500, &app, [&] {
            status = saveScreenshots(window, dir) ? 0 : 1;
            app.quit();
        });
        app.exec();
        return status;
    }
    return app.exec();
}
