// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorschemewatcher.h"

#include "velcolorschemewatcher_xdg_p.h"

class VelColorSchemeWatcherPrivate
{
public:
    std::unique_ptr<VelColorSchemeWatcherXDG> portal;
};

// Waiting stays the default: applications built before StartMode existed
// read systemPreference() right after construction to paint their first frame.
VelColorSchemeWatcher::VelColorSchemeWatcher(QObject *parent) : VelColorSchemeWatcher(Wait, parent) { }

VelColorSchemeWatcher::VelColorSchemeWatcher(StartMode mode, QObject *parent)
    : QObject(parent), d(new VelColorSchemeWatcherPrivate)
{
    d->portal = std::make_unique<VelColorSchemeWatcherXDG>(mode);
    // The backend's scope is the colour scheme alone: every change it
    // announces is one of the preference.
    connect(d->portal.get(), &VelColorSchemeWatcherXDG::valuesChanged, this,
            &VelColorSchemeWatcher::systemPreferenceChanged);
}

VelColorSchemeWatcher::~VelColorSchemeWatcher() = default;

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcher::systemPreference() const
{
    return d->portal->systemPreference();
}
