// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELWORDWRAP_H
#define VELWORDWRAP_H

#include "solvane_export.h"

#include <QExplicitlySharedDataPointer>
#include <QFlags>
#include <QObject>
#include <QRect>
#include <QString>

#include <type_traits>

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
 * share the same immutable layout. A default-constructed VelWordWrap is the
 * layout of an empty text: it has no lines, an empty bounding rectangle, and
 * paints nothing, so a class can hold one as a plain member and assign it a
 * layout later.
 *
 * Painting a text in a font with a painter:
 * <!-- example: in a function; given QPainter painter; QFont font; QString text; -->
 * @code
 * const QFontMetrics fm(font);
 * const VelWordWrap ww = VelWordWrap::formatText(fm, QRect(0, 0, 200, 60), text);
 * ww.drawText(&painter, 10, 10, Qt::AlignHCenter, VelWordWrap::FadeOut);
 * @endcode
 */
class SOLVANE_EXPORT VelWordWrap
{
    Q_GADGET
public:
    /** What drawText() does with a last visible line when text remains. */
    enum PaintFlag {
        NoPaintFlags = 0, /**< paint the last visible line with all the remaining text */
        // The values are those the flags had inside the alignment's int, so
        // that the deprecated drawText() overload can tell them apart.
        FadeOut = 0x10000000, /**< fade out the last visible line when text remains */
        Truncate = 0x20000000, /**< elide the last visible line when text remains */
    };
    /** A combination of PaintFlag values. */
    Q_DECLARE_FLAGS(PaintFlags, PaintFlag)
    Q_FLAG(PaintFlags)

    /** An empty layout: no lines, an empty bounding rectangle; paints nothing. */
    VelWordWrap();

    /**
     * Lays out @p str (or its first @p len characters) in the width of @p r.
     * A height of 0 or more limits the lines that count for the bounding
     * rectangle and for painting; a negative height means no limit.
     * A negative @p len or one beyond the length of @p str lays out the whole
     * string; @p len counts line feeds too.
     */
    static VelWordWrap formatText(const QFontMetrics &fm, const QRect &r, const QString &str, int len = -1);

    /** @deprecated Use formatText(fm, r, str, len): @p flags was never used. */
    [[deprecated("use formatText(fm, r, str, len): the flags argument was never used")]] static VelWordWrap
    formatText(const QFontMetrics &fm, const QRect &r, int flags, const QString &str, int len = -1);

    /** The rectangle at (0, 0) the lines fit in: the widest line by the height of the lines that fit. */
    QRect boundingRect() const;

    /** The first line, followed by "..." if @p dots is true and there are more lines. */
    QString truncatedString(bool dots = true) const;

    /** The laid-out text with a line feed after every line but the last. */
    QString wrappedString() const;

    /**
     * Paints the lines with their top-left corner at (@p textX, @p textY) in
     * the painter's font, which should be the font the layout was made with.
     * @p alignment places each line: Qt::AlignHCenter or Qt::AlignRight, else
     * left. When the lines exceed the height, the last line that fits
     * receives all the remaining text, with a space where a line feed ended
     * a line, faded out or elided as @p flags say.
     */
    void drawText(QPainter *painter, int textX, int textY, Qt::Alignment alignment = Qt::AlignLeft,
                  PaintFlags flags = NoPaintFlags) const;

    /**
     * @deprecated Use drawText(painter, textX, textY, alignment, flags): the
     * same with the alignment and the PaintFlags in an int of their own.
     * An int, a single PaintFlag or an old combination of a PaintFlag with
     * an alignment selects this form; an alignment alone selects the new one.
     */
    template<typename Combined,
             std::enable_if_t<std::is_convertible_v<Combined, int> && !std::is_same_v<Combined, Qt::AlignmentFlag> &&
                                  !std::is_same_v<Combined, Qt::Alignment> && !std::is_same_v<Combined, PaintFlags>,
                              int> = 0>
    [[deprecated("use drawText(painter, x, y, alignment, VelWordWrap::PaintFlags)")]] void
    drawText(QPainter *painter, int textX, int textY, Combined flags) const
    {
        // The alignment's own bits stay clear of the paint flags' bits.
        const int paintBits = int(FadeOut | Truncate);
        drawText(painter, textX, textY, Qt::Alignment(QFlag(int(flags) & ~paintBits)),
                 PaintFlags(QFlag(int(flags) & paintBits)));
    }

    /**
     * Paints the line @p t with its baseline starting at (@p x, @p y). If it
     * is wider than @p maxW, it is cut where it reaches @p maxW and its last
     * (at most three) characters fade towards the painter's background colour.
     * Leaves the painter's pen at the last fading colour.
     */
    static void drawFadeoutText(QPainter *p, int x, int y, int maxW, const QString &t);

    /** Paints the line @p t at baseline (@p x, @p y), elided on the right to @p maxW. */
    static void drawTruncateText(QPainter *p, int x, int y, int maxW, const QString &t);

    /** Shares @p other's layout. */
    VelWordWrap(const VelWordWrap &other);
    /** Shares @p other's layout, releasing this one's. */
    VelWordWrap &operator=(const VelWordWrap &other);
    /** Releases this copy's share of the layout. */
    ~VelWordWrap();
    /**
     * Takes over @p other's layout; @p other is left the layout of an empty
     * text, as a default-constructed VelWordWrap.
     */
    VelWordWrap(VelWordWrap &&other) noexcept;
    /**
     * Takes over @p other's layout, releasing this one's; @p other is left
     * the layout of an empty text. Moving a layout onto itself keeps it.
     */
    VelWordWrap &operator=(VelWordWrap &&other) noexcept;
    /** Exchanges the two layouts. */
    void swap(VelWordWrap &other) noexcept { d.swap(other.d); }

private:
    explicit VelWordWrap(const QRect &r);
    friend class VelWordWrapPrivate;

    QExplicitlySharedDataPointer<VelWordWrapPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VelWordWrap::PaintFlags)
Q_DECLARE_SHARED(VelWordWrap)

#endif
