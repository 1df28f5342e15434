// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELWORDWRAP_H
#define VELWORDWRAP_H

#include <solvane_export.h>

#include <QExplicitlySharedDataPointer>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;
class VelWordWrapPrivate;

/**
 * @class VelWordWrap velwordwrap.h VelWordWrap
 *
 * Word-wrap layout of a text in a fixed box.
 *
 * The text is broken into lines that fit the width of a rectangle, measured
 * character by character with a given QFontMetrics. Lines break after spaces,
 * punctuation and symbols, before opening brackets and after the slashes of a
 * path; the last character is never left alone on a line and a line without
 * any break opportunity is cut near the right edge. Every line feed of the
 * text ends its line (two in a row give an empty line); the line feeds take
 * no room and are not part of the laid-out text, but wrappedString() and
 * painting keep them.
 *
 * Obtain a layout with formatText(), then read the wrapped text, a one-line
 * truncation or the bounding rectangle, or paint it with drawText(). Copies
 * share the same immutable layout.
 *
 * Painting a text in a font with a painter:
 * <!-- example: in a function; given QPainter painter; QFont font; QString text; -->
 * @code
 * const QFontMetrics fm(font);
 * const VelWordWrap ww = VelWordWrap::formatText(fm, QRect(0, 0, 200, 60), 0, text);
 * ww.drawText(&painter, 10, 10, VelWordWrap::FadeOut | Qt::AlignHCenter);
 * @endcode
 */
class VelWordWrap
{
public:
    /// Painting flags for drawText(), above the toolkit's alignment flags.
    enum {
        FadeOut = 0x10000000, ///< fade out the last visible line when text remains
        Truncate = 0x20000000, ///< elide the last visible line when text remains
    };

    /**
     * Lays out @p str (or its first @p len characters) in the width of @p r.
     * A height of 0 or more limits the lines that count for the bounding
     * rectangle and for painting; a negative height means no limit.
     * @p flags is not used. A negative @p len or one beyond the length of
     * @p str lays out the whole string; @p len counts line feeds too.
     */
    SOLVANE_EXPORT static VelWordWrap formatText(const QFontMetrics &fm, const QRect &r, int flags, const QString &str,
                                                 int len = -1);

    /// The rectangle at (0, 0) the lines fit in: the widest line by the height of the lines that fit.
    SOLVANE_EXPORT QRect boundingRect() const;

    /// The first line, followed by "..." if @p dots is true and there are more lines.
    SOLVANE_EXPORT QString truncatedString(bool dots = true) const;

    /// The laid-out text with a line feed after every line but the last.
    SOLVANE_EXPORT QString wrappedString() const;

    /**
     * Paints the lines with their top-left corner at (@p textX, @p textY) in
     * the painter's font, which should be the font the layout was made with.
     * @p flags may combine Qt::AlignHCenter or Qt::AlignRight with FadeOut or
     * Truncate; when the lines exceed the height, the last line that fits
     * receives all the remaining text, with a space where a line feed ended
     * a line.
     */
    SOLVANE_EXPORT void drawText(QPainter *painter, int textX, int textY, int flags = Qt::AlignLeft) const;

    /**
     * Paints the line @p t with its baseline starting at (@p x, @p y). If it
     * is wider than @p maxW, it is cut where it reaches @p maxW and its last
     * (at most three) characters fade towards the painter's background colour.
     * Leaves the painter's pen at the last fading colour.
     */
    SOLVANE_EXPORT static void drawFadeoutText(QPainter *p, int x, int y, int maxW, const QString &t);

    /// Paints the line @p t at baseline (@p x, @p y), elided on the right to @p maxW.
    SOLVANE_EXPORT static void drawTruncateText(QPainter *p, int x, int y, int maxW, const QString &t);

    /// Shares @p other's layout.
    SOLVANE_EXPORT VelWordWrap(const VelWordWrap &other);
    /// Shares @p other's layout, releasing this one's.
    SOLVANE_EXPORT VelWordWrap &operator=(const VelWordWrap &other);
    /// Releases this copy's share of the layout.
    SOLVANE_EXPORT ~VelWordWrap();

private:
    explicit VelWordWrap(const QRect &r);
    friend class VelWordWrapPrivate;

    QExplicitlySharedDataPointer<VelWordWrapPrivate> d;
};

#endif
