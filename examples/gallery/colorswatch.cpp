// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colorswatch.h"

#include <VelColorMimeData>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

// Lets the user drag a colour out and drop one in. A press stores its position, and a move far
// enough from it starts the drag; drops go through setColor(), which repaints and signals a
// change.
ColorSwatch::ColorSwatch(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setMinimumSize(120, 80);
    setToolTip(QStringLiteral("Drag this colour elsewhere, or drop a colour or #rrggbb text here."));
}

// Ignores invalid and unchanged colours, so a swatch dropped onto itself causes no signal.
void ColorSwatch::setColor(const QColor &color)
{
    if (!color.isValid() || color == m_color) {
        return;
    }
    m_color = color;
    update();
    Q_EMIT colorChanged(m_color);
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    p.setPen(palette().color(QPalette::WindowText));
    // The outline of a drawn rectangle falls one pixel beyond its width and height; without the
    // adjustment the right and bottom edges would be clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->pos();
}

void ColorSwatch::mouseMoveEvent(QMouseEvent *event)
{
    // Small movements during a click must not start a drag.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    QDrag *drag = VelColorMimeData::createDrag(m_color, this);
    drag->exec(Qt::CopyAction);
}

void ColorSwatch::dragEnterEvent(QDragEnterEvent *event)
{
    if (VelColorMimeData::canDecode(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void ColorSwatch::dropEvent(QDropEvent *event)
{
    // Accepted data may still yield no valid colour.
    const QColor color = VelColorMimeData::fromMimeData(event->mimeData());
    if (color.isValid()) {
        setColor(color);
        event->acceptProposedAction();
    }
}
