#ifndef VELCOLORSCHEMEWATCHER_XDG_H
#define VELCOLORSCHEMEWATCHER_XDG_H

#include "velcolorschemewatcherbackend.h"

#include <QDBusVariant>

// Reads the preference from the desktop portal's Settings interface on the
// session bus and follows its SettingChanged signal.
class VelColorSchemeWatcherXDG : public VelColorSchemeWatcherBackend
{
    Q_OBJECT
public:
    VelColorSchemeWatcherXDG();

    VelColorSchemeWatcher::ColorPreference systemPreference() const override;

private Q_SLOTS:
    void slotSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    VelColorSchemeWatcher::ColorPreference fdoToInternal(uint value) const;

    VelColorSchemeWatcher::ColorPreference m_preference = VelColorSchemeWatcher::NoPreference;
};

#endif
