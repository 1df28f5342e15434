// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "utilpage.h"

#include "gallerypages.h"

#include <VelCursorSaver>
#include <VelIconUtils>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

// Builds three group boxes, stacked from top to bottom: icons with emblems at several sizes, a
// button that blocks the event loop under a wait cursor, and help links. The icons are painted in
// code by documentIcon() and badgeIcon() and combined through VelIconUtils. The boxes are filled
// once, in the constructor; after that only m_taskStatus changes, set up by createCursorBox() and
// rewritten by runBlockingTask() on each click.
GALLERY_PAGE(UtilPage, "GUI utilities", 30);

namespace {

// A sheet of paper with a folded corner and a few lines of text.
QIcon documentIcon()
{
    // The largest size the page asks for is 112 px, so a 256 px drawing leaves room to scale down.
    QPixmap pixmap(256, 256);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(40, 16);
    sheet.lineTo(170, 16);
    sheet.lineTo(216, 62);
    sheet.lineTo(216, 240);
    sheet.lineTo(40, 240);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 100, 120), 6));
    p.setBrush(QColor(245, 247, 250));
    p.drawPath(sheet);
    p.setBrush(QColor(200, 206, 218));
    // The flap's long side runs from (170, 16) to (216, 62), the same slanted edge the sheet was
    // cut along, so it fills the inside of the fold.
    p.drawPolygon(QPolygon({QPoint(170, 16), QPoint(170, 62), QPoint(216, 62)}));
    p.setPen(QPen(QColor(140, 150, 170), 10, Qt::SolidLine, Qt::RoundCap));
    // Gives five lines, at 90, 120, 150, 180 and 210; the first lies clear of the fold, which ends
    // at 62.
    for (int y = 90; y <= 210; y += 30) {
        p.drawLine(70, y, 186, y);
    }
    return QIcon(pixmap);
}

// A round badge in color with a white symbol: 0 tick, 1 cross, 2 plus, 3 dot.
QIcon badgeIcon(const QColor &color, int symbol)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(color);
    // The 4 px pen reaches 2 px beyond the ellipse, so the disc covers 1 to 63 and its rim is not
    // cut off by the 64 px pixmap.
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case 0:
        p.drawPolyline(QPolygon({QPoint(18, 33), QPoint(28, 43), QPoint(46, 22)}));
        break;
    case 1:
        p.drawLine(22, 22, 42, 42);
        p.drawLine(42, 22, 22, 42);
        break;
    case 2:
        p.drawLine(32, 18, 32, 46);
        p.drawLine(18, 32, 46, 32);
        break;
    // Takes every number other than 0, 1 and 2, so an unknown symbol still gives a visible badge.
    default:
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 32), 6, 6);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

UtilPage::UtilPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createEmblemsBox());
    layout->addWidget(createCursorBox());
    layout->addWidget(createHelpBox());
    layout->addStretch();
}

QWidget *UtilPage::createEmblemsBox()
{
    auto *box = new QGroupBox(QStringLiteral("Icon emblems"), this);
    auto *grid = new QGridLayout(box);

    // Keyed by corner, so a corner holds one emblem at most; a second entry for the same corner
    // would not add another.
    const QHash<Qt::Corner, QIcon> emblems = {
        {Qt::BottomRightCorner, badgeIcon(QColor(46, 160, 67), 0)},
        {Qt::BottomLeftCorner, badgeIcon(QColor(215, 58, 73), 1)},
        {Qt::TopLeftCorner, badgeIcon(QColor(3, 102, 214), 2)},
        {Qt::TopRightCorner, badgeIcon(QColor(227, 145, 9), 3)},
    };
    const QIcon icon = VelIconUtils::addOverlays(documentIcon(), emblems);
    // Up to 32 px an emblem is half the icon's width (8 px on 16 px, 16 px on
    // 32 px): four of them cover it, so small sizes get the one emblem an
    // application shows there.
    const QIcon oneEmblem =
        VelIconUtils::addOverlay(documentIcon(), emblems.value(Qt::BottomRightCorner), Qt::BottomRightCorner);

    const QList<int> sizes = {48, 64, 96, 112};
    const QList<int> smallSizes = {16, 22, 32};
    grid->addWidget(new QLabel(QStringLiteral("Four emblems"), box), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Disabled"), box), 2, 0);
    for (int column = 0; column < sizes.size(); ++column) {
        const int size = sizes.at(column);
        auto *caption = new QLabel(QStringLiteral("%1 px").arg(size), box);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, column + 1);
        const QList<QIcon::Mode> modes = {QIcon::Normal, QIcon::Disabled};
        for (int row = 0; row < modes.size(); ++row) {
            auto *label = new QLabel(box);
            label->setPixmap(icon.pixmap(size, size, modes.at(row)));
            label->setAlignment(Qt::AlignCenter | Qt::AlignBottom);
            // Row 0 and column 0 hold the captions, hence the offsets: the disabled icon at 96 px
            // has row 1 and column 2 in the lists and lands in grid cell (2, 3).
            grid->addWidget(label, row + 1, column + 1);
        }
    }

    grid->addWidget(new QLabel(QStringLiteral("One emblem"), box), 4, 0);
    // The small sizes have captions of their own in row 3, because they share the columns of the
    // large ones: 16 px stands below 48 px.
    for (int column = 0; column < smallSizes.size(); ++column) {
        const int size = smallSizes.at(column);
        auto *caption = new QLabel(QStringLiteral("%1 px").arg(size), box);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 3, column + 1);
        auto *label = new QLabel(box);
        label->setPixmap(oneEmblem.pixmap(size, size));
        label->setAlignment(Qt::AlignCenter | Qt::AlignBottom);
        grid->addWidget(label, 4, column + 1);
    }
    auto *smallNote = new QLabel(QStringLiteral("Up to 32 px an emblem is half as wide as the icon (8 px on 16 px, "
                                                "16 px on 32 px): one emblem in a corner leaves the icon readable, "
                                                "four would cover it."),
                                 box);
    smallNote->setWordWrap(true);
    // Spans the caption column and the four size columns, 5 in all; a size added to the list
    // widens the note with it.
    grid->addWidget(smallNote, 5, 0, 1, sizes.size() + 1);

    auto *note =
        new QLabel(QStringLiteral("Emblems are sized from the size being drawn: 8 px below 32 px, then 16, 22, "
                                  "32 and 48 px, and a quarter of the icon above 128 px."),
                   box);
    note->setWordWrap(true);
    grid->addWidget(note, 6, 0, 1, sizes.size() + 1);
    return box;
}

QWidget *UtilPage::createCursorBox()
{
    auto *box = new QGroupBox(QStringLiteral("Cursor saver"), this);
    auto *layout = new QVBoxLayout(box);
    auto *button = new QPushButton(QStringLiteral("Run a blocking task (2 s)"), box);
    // runBlockingTask() writes through this pointer, so it has to be set before a click can
    // arrive.
    m_taskStatus = new QLabel(QStringLiteral("The wait cursor shows while the task blocks the event loop, and goes "
                                             "away however the task ends."),
                              box);
    m_taskStatus->setWordWrap(true);
    connect(button, &QPushButton::clicked, this, &UtilPage::runBlockingTask);
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addWidget(m_taskStatus);
    return box;
}

void UtilPage::runBlockingTask()
{
    // Lives until the function returns, which ties the wait cursor to this scope, early returns
    // included.
    VelCursorSaver saver(Qt::WaitCursor);
    m_taskStatus->setText(QStringLiteral("Working..."));
    // setText() only schedules a paint, and the sleep below keeps the event loop from delivering
    // it; repaint() draws the label at once.
    m_taskStatus->repaint();
    // Handles what is pending before the thread blocks. User input is held back, not dropped, so a
    // second click cannot enter this method again from here but is delivered later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QElapsedTimer timer;
    // Started after the event processing, so the reported time covers the sleep alone: about 2000
    // ms.
    timer.start();
    QThread::msleep(2000);
    // This text is painted once the event loop runs again, after saver has been destroyed, so the
    // cursor is back by the time it can be read.
    m_taskStatus->setText(QStringLiteral("Done after %1 ms; the cursor is back.").arg(timer.elapsed()));
}

QWidget *UtilPage::createHelpBox()
{
    // The gallery is one of the library maker's own applications, so its help
    // links may go to the online documentation.
    if (QCoreApplication::organizationDomain().isEmpty()) {
        // Applies to the whole application, and a domain that is already set is kept. It has to
        // come before the note below, which prints the current domain.
        QCoreApplication::setOrganizationDomain(QStringLiteral(SOLVANE_ORGANIZATION_DOMAIN));
    }

    auto *box = new QGroupBox(QStringLiteral("help: links"), this);
    auto *layout = new QVBoxLayout(box);
    const QString app = QCoreApplication::applicationName();
    // From general to specific: no page, a page of this application, and an anchor within that
    // page.
    const QStringList urls = {
        QStringLiteral("help:/"),
        QStringLiteral("help:/%1/utilities.html").arg(app),
        QStringLiteral("help:/%1/utilities.html#cursor-saver").arg(app),
    };
    QString links;
    for (const QString &url : urls) {
        // The one argument replaces both markers, so the address serves as link target and as
        // visible text.
        links += QStringLiteral("<a href=\"%1\">%1</a><br>").arg(url);
    }
    auto *label = new QLabel(links, box);
    label->setTextFormat(Qt::RichText);
    // Makes the label open a clicked link through QDesktopServices instead of emitting
    // linkActivated().
    label->setOpenExternalLinks(true);
    layout->addWidget(label);

    // The four values go in through a single arg() call, which replaces all markers in one pass; a
    // percent sign inside a value is not taken for a marker.
    auto *note = new QLabel(QStringLiteral("These open the help viewer lectorn when it is installed. Otherwise, for "
                                           "applications of the organisation domain %1, they open the page on %2 in "
                                           "the browser (this application: \"%3\", domain \"%4\").")
                                .arg(QStringLiteral(SOLVANE_ORGANIZATION_DOMAIN), QStringLiteral(SOLVANE_DOCS_BASE_URL),
                                     app, QCoreApplication::organizationDomain()),
                            box);
    note->setWordWrap(true);
    layout->addWidget(note);
    return box;
}
