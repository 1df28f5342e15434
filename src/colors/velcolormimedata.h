#ifndef VELCOLORMIMEDATA_H
#define VELCOLORMIMEDATA_H

#include "solvane_export.h"

#include <QColor>

class QDrag;
class QMimeData;
class QObject;

/**
 * Colours in drag-and-drop and clipboard data. A colour travels twice: as the
 * toolkit's colour data (alpha included) and as #rrggbb text for applications
 * that only understand text.
 */
namespace VelColorMimeData {

/** Writes @p color into @p mimeData as colour data and as #rrggbb text. */
SOLVANE_EXPORT void populateMimeData(QMimeData *mimeData, const QColor &color);

/** True when @p mimeData carries colour data or text that looks like a hexadecimal colour. */
SOLVANE_EXPORT bool canDecode(const QMimeData *mimeData);

/** The colour carried by @p mimeData, the colour data preferred over the text; invalid if none. */
SOLVANE_EXPORT QColor fromMimeData(const QMimeData *mimeData);

/**
 * A new drag carrying @p color, shown as a small framed swatch below and to
 * the right of the cursor. The caller starts it with QDrag::exec(); it is a
 * child of @p dragsource.
 */
SOLVANE_EXPORT QDrag *createDrag(const QColor &color, QObject *dragsource);

} // namespace VelColorMimeData

#endif
