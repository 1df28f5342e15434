// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELFONTUTILS_H
#define VELFONTUTILS_H

#include "solvane_export.h"

#include <QFlags>
#include <QSizeF>

class QPainter;
class QString;

/**
 * @namespace VelFontUtils
 * Fitting a text into an area by choosing the font size.
 *
 * In a widget's paint event, a text as large as it fits:
 * <!-- example: in a QWidget member function; given QString text; -->
 * @code
 * QPainter painter(this);
 * if (VelFontUtils::adaptFontSize(painter, text, rect().size(), 48, 6) != -1) {
 *     painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
 * }
 * @endcode
 */
namespace VelFontUtils {

/** Options of adaptFontSize(). */
enum AdaptFontSizeOption {
    NoFlags = 0, /**< no option: the empty set, equal to AdaptFontSizeOptions() */
    DoNotAllowWordWrap = 0x02, /**< one line per explicit line break; no wrapping at word boundaries */
};
/** A combination of AdaptFontSizeOption values. */
Q_DECLARE_FLAGS(AdaptFontSizeOptions, AdaptFontSizeOption)

/**
 * Finds the largest point size between @p maxFontSize and @p minFontSize at
 * which the painter's current font lays @p string out, centred and (unless
 * @p flags has DoNotAllowWordWrap) wrapped at word boundaries, inside
 * @p width x @p height. The search halves the range to whole-point precision,
 * so the size found may carry a fraction.
 *
 * If not even @p minFontSize fits, a smaller size down to 1 point is searched.
 * On success the painter's font is left at the returned size; only its point
 * size changes. Returns -1 at once, without touching the painter, if a size
 * bound or the area is NaN or infinite, if @p minFontSize is not above 0 or
 * if @p maxFontSize is below it; and -1 if not even a 1-point font fits,
 * which includes an empty string. Sizes of 65535 pixels or more are never
 * taken to fit: the toolkit cannot measure text at such sizes.
 */
SOLVANE_EXPORT qreal adaptFontSize(QPainter &painter, const QString &string, qreal width, qreal height,
                                   qreal maxFontSize = 28.0, qreal minFontSize = 1.0,
                                   AdaptFontSizeOptions flags = NoFlags);

/** The same, with the available area given as a size. */
SOLVANE_EXPORT qreal adaptFontSize(QPainter &painter, const QString &string, const QSizeF &availableSize,
                                   qreal maxFontSize = 28.0, qreal minFontSize = 1.0,
                                   AdaptFontSizeOptions flags = NoFlags);

} // namespace VelFontUtils

Q_DECLARE_OPERATORS_FOR_FLAGS(VelFontUtils::AdaptFontSizeOptions)

#endif
