// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORMIMEDATA_H
#define VELCOLORMIMEDATA_H

#include "solvane_export.h"

#include <QColor>

class QDrag;
class QMimeData;
class QObject;

/**
 * @namespace VelColorMimeData
 * Colours in drag-and-drop and clipboard data. A colour travels twice: as the
 * toolkit's colour data (alpha included) and as \#rrggbb text for applications
 * that only understand text.
 *
 * A colour swatch, a widget with a setColor() of its own, takes a colour that
 * is dropped on it:
 * <!-- example: at file scope; given
 * class Swatch : public QWidget
 * {
 *     void setColor(const QColor &color);
 *     void dropEvent(QDropEvent *event) override;
 * };
 * -->
 * @code
 * void Swatch::dropEvent(QDropEvent *event)
 * {
 *     const QColor color = VelColorMimeData::fromMimeData(event->mimeData());
 *     if (color.isValid()) { // invalid when the data carries no colour
 *         setColor(color);
 *     }
 * }
 * @endcode
 */
namespace VelColorMimeData {

/** Writes @p color into @p mimeData as colour data and as \#rrggbb text. */
SOLVANE_EXPORT void populateMimeData(QMimeData *mimeData, const QColor &color);

/**
 * True when @p mimeData carries colour data, or text of at least four
 * characters starting with "#"; false otherwise.
 */
SOLVANE_EXPORT bool canDecode(const QMimeData *mimeData);

/**
 * The colour carried by @p mimeData, the colour data preferred over the text.
 * Text is read only in its hexadecimal forms (\#rgb, \#rrggbb, ...). Returns
 * an invalid QColor when there is no colour or it cannot be read.
 */
SOLVANE_EXPORT QColor fromMimeData(const QMimeData *mimeData);

/**
 * A new drag carrying @p color, shown as a small framed swatch below and to
 * the right of the cursor. The caller starts it with QDrag::exec(); it is a
 * child of @p dragsource.
 */
SOLVANE_EXPORT QDrag *createDrag(const QColor &color, QObject *dragsource);

} // namespace VelColorMimeData

#endif
