// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORSCHEMEWATCHER_H
#define VELCOLORSCHEMEWATCHER_H

#include "solvane_export.h"

#include <QObject>

#include <memory>

class VelColorSchemeWatcherPrivate;

/**
 * @class VelColorSchemeWatcher velcolorschemewatcher.h VelColorSchemeWatcher
 *
 * Tells whether the user prefers a dark or a light colour scheme, as the
 * desktop publishes it through the XDG desktop portal, and signals changes.
 *
 * The watcher asks the portal once when it is created. How long the
 * constructor waits for that answer is the StartMode:
 * - Wait (the constructor without a StartMode): it waits for 2 seconds at the
 *   most, including the time the session bus takes to accept the connection,
 *   so that systemPreference() holds the desktop's preference at once. Use it
 *   where the first frame must be painted in the right scheme. An answer that
 *   comes later arrives as a change, with systemPreferenceChanged().
 * - DontWait: the constructor returns at once with NoPreference, and the
 *   answer arrives as a change, with systemPreferenceChanged() (none when the
 *   answer is NoPreference). Use it where a stall cannot be afforded: for an
 *   object created while the interface already runs, such as a QML singleton,
 *   which the engine creates inside the first binding that reads it.
 *
 * Without a session bus or a portal, or when the portal answers with an
 * error, the preference stays NoPreference. Only the portal's unsigned
 * integers 0, 1 and 2 are preferences; a value of another type counts as
 * NoPreference. systemPreference is a property, so a binding follows it.
 * VelDesktopAppearance follows the accent colour, contrast and motion
 * preference of the same portal as well.
 *
 * In a widget that has an applyScheme(bool dark) of its own:
 * <!-- example: in a QWidget member function; given void applyScheme(bool dark); -->
 * @code
 * auto *watcher = new VelColorSchemeWatcher(this);
 * connect(watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, [this, watcher] {
 *     applyScheme(watcher->systemPreference() == VelColorSchemeWatcher::PreferDark);
 * });
 * @endcode
 *
 * Created without waiting, for a window that can repaint when the answer
 * comes:
 * <!-- example: in a QWidget member function; given void applyScheme(bool dark); -->
 * @code
 * auto *watcher = new VelColorSchemeWatcher(VelColorSchemeWatcher::DontWait, this);
 * connect(watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, [this, watcher] {
 *     applyScheme(watcher->systemPreference() == VelColorSchemeWatcher::PreferDark);
 * });
 * @endcode
 */
class SOLVANE_EXPORT VelColorSchemeWatcher : public QObject
{
    Q_OBJECT
    /** The desktop's current preference. */
    Q_PROPERTY(ColorPreference systemPreference READ systemPreference NOTIFY systemPreferenceChanged FINAL)
public:
    /** The user's preference, with the portal's numbering. */
    enum ColorPreference {
        NoPreference = 0, /**< no preference, or none could be read */
        PreferDark = 1, /**< the user prefers a dark scheme */
        PreferLight = 2, /**< the user prefers a light scheme */
    };
    Q_ENUM(ColorPreference)

    /** Whether the constructor waits for the portal's first answer. */
    enum StartMode {
        /**
         * Wait for the answer, for 2 seconds at the most: systemPreference()
         * holds it when the constructor returns.
         */
        Wait,
        /**
         * Return at once with NoPreference; the answer arrives as a change,
         * with systemPreferenceChanged().
         */
        DontWait,
    };
    Q_ENUM(StartMode)

    /**
     * Reads the current preference from the portal, waiting for its answer
     * (StartMode Wait), and starts following its changes.
     */
    explicit VelColorSchemeWatcher(QObject *parent = nullptr);
    /**
     * Asks the portal for the current preference and starts following its
     * changes; @p mode says whether the constructor waits for the answer.
     */
    explicit VelColorSchemeWatcher(StartMode mode, QObject *parent = nullptr);
    /** Stops following the portal. */
    ~VelColorSchemeWatcher() override;
    Q_DISABLE_COPY(VelColorSchemeWatcher)

    /** The desktop's current preference. */
    ColorPreference systemPreference() const;

Q_SIGNALS:
    /** The preference changed; read the new one with systemPreference(). */
    void systemPreferenceChanged();

private:
    const std::unique_ptr<VelColorSchemeWatcherPrivate> d;
};

#endif
