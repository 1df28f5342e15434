#ifndef VELCOLORSCHEMEWATCHER_H
#define VELCOLORSCHEMEWATCHER_H

#include "solvane_export.h"

#include <QObject>

#include <memory>

class VelColorSchemeWatcherPrivate;

/**
 * Tells whether the user prefers a dark or a light colour scheme, as the
 * desktop publishes it through the XDG desktop portal, and signals changes.
 *
 * The constructor asks the portal once and waits for its answer; without a
 * portal the preference stays NoPreference.
 */
class SOLVANE_EXPORT VelColorSchemeWatcher : public QObject
{
    Q_OBJECT
public:
    enum ColorPreference {
        NoPreference = 0,
        PreferDark = 1,
        PreferLight = 2,
    };
    Q_ENUM(ColorPreference)

    explicit VelColorSchemeWatcher(QObject *parent = nullptr);
    ~VelColorSchemeWatcher() override;

    /** The desktop's current preference. */
    ColorPreference systemPreference() const;

Q_SIGNALS:
    /** The preference changed; read the new one with systemPreference(). */
    void systemPreferenceChanged();

private:
    const std::unique_ptr<VelColorSchemeWatcherPrivate> d;
};

#endif
