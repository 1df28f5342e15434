// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELDESKTOPAPPEARANCE_H
#define VELDESKTOPAPPEARANCE_H

#include "solvane_export.h"
#include "velcolorschemewatcher.h"

#include <QColor>
#include <QObject>

#include <memory>

class VelDesktopAppearancePrivate;

/**
 * @class VelDesktopAppearance veldesktopappearance.h VelDesktopAppearance
 *
 * The user's appearance preferences as the desktop publishes them through
 * the XDG desktop portal: the colour scheme, the accent colour, the contrast
 * and the motion preference, with a signal for each change.
 *
 * The object asks the portal for all four values with one call when it is
 * created. How long the constructor waits for that answer is the StartMode:
 * - DontWait (the constructor without a StartMode): it returns at once with
 *   every value not set (no preference, an invalid accent colour), and the
 *   answer arrives as changes, with the change signals of the values it
 *   sets. Use it where a stall cannot be afforded: an object created while
 *   the interface already runs, such as a QML singleton.
 * - Wait: it waits for 2 seconds at the most, including the time the session
 *   bus takes to accept the connection, so that the values hold the desktop's
 *   preferences at once. Use it where the first frame must be painted with
 *   them. An answer that comes later arrives as changes.
 *
 * A value the portal does not have is not set: Debian 12's portal, for
 * one, has only the colour scheme. So is a value of another type or out of
 * its range; without a session bus or a portal, none is set. Each property
 * has its own change signal, emitted only when its value changed, and
 * changed() follows once for every change, however many values it brought.
 * A receiver may destroy the object from any of these signals.
 *
 * A window that follows the desktop's accent colour, given a
 * setHighlight(const QColor &) of its own:
 * <!-- example: in a QWidget member function; given void setHighlight(const QColor &color); -->
 * @code
 * auto *appearance = new VelDesktopAppearance(this);
 * connect(appearance, &VelDesktopAppearance::accentColorChanged, this, [this, appearance] {
 *     // Invalid when the desktop states none: fall back to the palette's.
 *     const QColor accent = appearance->accentColor();
 *     setHighlight(accent.isValid() ? accent : palette().color(QPalette::Highlight));
 * });
 * @endcode
 *
 * Animations that stop when the user prefers reduced motion, read at once:
 * <!-- example: in a QWidget member function; given bool m_animate; -->
 * @code
 * auto *appearance = new VelDesktopAppearance(VelColorSchemeWatcher::Wait, this);
 * m_animate = appearance->reducedMotion() != VelDesktopAppearance::Motion::Reduced;
 * @endcode
 */
class SOLVANE_EXPORT VelDesktopAppearance : public QObject
{
    Q_OBJECT
    /** The desktop's colour-scheme preference. */
    Q_PROPERTY(VelColorSchemeWatcher::ColorPreference colorScheme READ colorScheme NOTIFY colorSchemeChanged FINAL)
    /** The desktop's accent colour, invalid when it states none. */
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentColorChanged FINAL)
    /** The desktop's contrast preference. */
    Q_PROPERTY(Contrast contrast READ contrast NOTIFY contrastChanged FINAL)
    /** The desktop's motion preference. */
    Q_PROPERTY(Motion reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    /** The user's contrast preference. */
    enum class Contrast {
        NoPreference, /**< no preference, or none could be read */
        High, /**< the user prefers higher contrast */
    };
    Q_ENUM(Contrast)

    /** The user's motion preference. */
    enum class Motion {
        NoPreference, /**< no preference, or none could be read */
        Reduced, /**< the user prefers reduced motion: fewer and shorter animations */
    };
    Q_ENUM(Motion)

    /**
     * Asks the portal for the current values without waiting (StartMode
     * DontWait) and starts following their changes.
     */
    explicit VelDesktopAppearance(QObject *parent = nullptr);
    /**
     * Asks the portal for the current values and starts following their
     * changes; @p mode says whether the constructor waits for the answer.
     */
    explicit VelDesktopAppearance(VelColorSchemeWatcher::StartMode mode, QObject *parent = nullptr);
    /** Stops following the portal. */
    ~VelDesktopAppearance() override;
    Q_DISABLE_COPY(VelDesktopAppearance)

    /** The desktop's colour-scheme preference. */
    VelColorSchemeWatcher::ColorPreference colorScheme() const;
    /**
     * The desktop's accent colour, opaque; an invalid QColor when the desktop
     * states none.
     */
    QColor accentColor() const;
    /** The desktop's contrast preference. */
    Contrast contrast() const;
    /** The desktop's motion preference. */
    Motion reducedMotion() const;

Q_SIGNALS:
    /** The colour-scheme preference changed; read it with colorScheme(). */
    void colorSchemeChanged();
    /** The accent colour changed, or was set or unset; read it with accentColor(). */
    void accentColorChanged();
    /** The contrast preference changed; read it with contrast(). */
    void contrastChanged();
    /** The motion preference changed; read it with reducedMotion(). */
    void reducedMotionChanged();
    /**
     * One or more values changed, each of which has had its own signal just
     * before.
     */
    void changed();

private:
    const std::unique_ptr<VelDesktopAppearancePrivate> d;
};

#endif
