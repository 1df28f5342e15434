// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "resultswatch.h"

#include <QPainter>

// Shows one colour so that its alpha can be judged by eye, with its value spelled out below.
// setColor() stores the colour, refreshes the tooltip and schedules a repaint; paintEvent() then
// works from m_color and m_caption alone. sizeHint() and paintEvent() must split the height alike:
// two text lines plus 6 px at the bottom, the rest for the patch.
ResultSwatch::ResultSwatch(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ResultSwatch::setColor(const QColor &color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    setToolTip(m_caption + QLatin1Char('\n') + m_color.name(QColor::HexArgb));
    update();
}

QColor ResultSwatch::color() const
{
    return m_color;
}

QSize ResultSwatch::sizeHint() const
{
    const int line = fontMetrics().height();
    return QSize(120, 48 + 2 * line + 6);
}

void ResultSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int line = fontMetrics().height();
    // At the hinted height with 16 px lines this is 86 - 32 - 6 = 48 px.
    const QRect patch(0, 0, width(), height() - 2 * line - 6);

    // Checkerboard first: a translucent colour shows it through.
    const int cell = 8;
    for (int y = patch.top(); y < patch.bottom(); y += cell) {
        for (int x = patch.left(); x < patch.right(); x += cell) {
            const bool dark = ((x / cell) + (y / cell)) % 2;
            p.fillRect(QRect(x, y, cell, cell).intersected(patch),
                       dark ? QColor(153, 153, 153) : QColor(230, 230, 230));
        }
    }
    if (m_color.isValid()) {
        p.fillRect(patch, m_color);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(patch.adjusted(0, 0, -1, -1));

    p.setPen(palette().color(QPalette::WindowText));
    // QRect::bottom() is the last row inside, 47 for a 48 px patch, so the caption starts at 51.
    const QRect text(0, patch.bottom() + 4, width(), line);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    p.drawText(text.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter,
               m_color.isValid() ? m_color.name(QColor::HexArgb) : QStringLiteral("invalid"));
}
