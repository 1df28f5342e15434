// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolormimedata.h"

#include "solvane_qtcompat_p.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

// Carries a colour through mime data in two forms and reads it back, trying the colour data before
// the text. createDrag() fills its data through populateMimeData(), and fromMimeData() leaves it
// to canDecode() whether text may be parsed.
void VelColorMimeData::populateMimeData(QMimeData *mimeData, const QColor &color)
{
    mimeData->setColorData(color);
    mimeData->setText(color.name());
}

bool VelColorMimeData::canDecode(const QMimeData *mimeData)
{
    if (mimeData->hasColor()) {
        return true;
    }
    if (mimeData->hasText()) {
        const QString colorName = mimeData->text();
        // Only the hexadecimal forms are taken from text: a plain word that
        // happens to be a colour name is more likely ordinary text.
        if (colorName.length() >= 4 && colorName.startsWith(QLatin1Char('#'))) {
            // Only length and prefix count: "#zzzz" passes here, yet fromMimeData() returns an
            // invalid colour for it.
            return true;
        }
    }
    return false;
}

QColor VelColorMimeData::fromMimeData(const QMimeData *mimeData)
{
    if (mimeData->hasColor()) {
        const QVariant colorData = mimeData->colorData();
        if (colorData.userType() == QMetaType::QColor) {
            return colorData.value<QColor>();
        }
        QVariant converted = colorData;
        if (SolvaneQt::convertTo(converted, QMetaType::QColor)) {
            return converted.value<QColor>();
        }
        // Unconvertible colour data ends the search; the text is not tried.
        return QColor();
    }
    if (canDecode(mimeData)) {
        QColor color;
        color.setNamedColor(mimeData->text());
        return color;
    }
    return QColor();
}

QDrag *VelColorMimeData::createDrag(const QColor &color, QObject *dragsource)
{
    QDrag *drag = new QDrag(dragsource);
    QMimeData *mime = new QMimeData;
    populateMimeData(mime, color);
    drag->setMimeData(mime);

    QPixmap colorpix(25, 20);
    colorpix.fill(color);
    QPainter p(&colorpix);
    p.setPen(Qt::black);
    // The one-pixel outline reaches one pixel past the given size, so 24 by 19 frames the 25 by 20
    // pixmap exactly.
    p.drawRect(0, 0, 24, 19);
    p.end();

    drag->setPixmap(colorpix);
    // Being negative, the hot spot puts the swatch's corner 5 pixels right of and 7 below the
    // cursor.
    drag->setHotSpot(QPoint(-5, -7));
    return drag;
}
