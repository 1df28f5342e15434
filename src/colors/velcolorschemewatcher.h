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
 * The constructor asks the portal once and waits for its answer for 2 seconds
 * at the most, including the time the session bus takes to accept the
 * connection. An answer that comes later arrives as a change, with
 * systemPreferenceChanged(). Without a session bus or a portal, or when the
 * portal answers with an error, the preference stays NoPreference. Only the
 * portal's unsigned integers 0, 1 and 2 are preferences; a value of another
 * type counts as NoPreference.
 *
 * In a widget that has an applyScheme(bool dark) of its own:
 * <!-- example: in a QWidget member function; given void applyScheme(bool dark); -->
 * @code
 * auto *watcher = new VelColorSchemeWatcher(this);
 * connect(watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, [this, watcher] {
 *     applyScheme(watcher->systemPreference() == VelColorSchemeWatcher::PreferDark);
 * });
 * @endcode
 */
class SOLVANE_EXPORT VelColorSchemeWatcher : public QObject
{
    Q_OBJECT
public:
    /** The user's preference, with the portal's numbering. */
    enum ColorPreference {
        NoPreference = 0, ///< no preference, or none could be read
        PreferDark = 1, ///< the user prefers a dark scheme
        PreferLight = 2, ///< the user prefers a light scheme
    };
    Q_ENUM(ColorPreference)

    /** Reads the current preference from the portal and starts following its changes. */
    explicit VelColorSchemeWatcher(QObject *parent = nullptr);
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
