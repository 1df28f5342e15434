// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORSCHEMEWATCHERBACKEND_H
#define VELCOLORSCHEMEWATCHERBACKEND_H

#include "velcolorschemewatcher.h"

#include <QObject>

// Where a VelColorSchemeWatcher gets the desktop's preference from.
class VelColorSchemeWatcherBackend : public QObject
{
    Q_OBJECT
public:
    VelColorSchemeWatcherBackend() = default;
    ~VelColorSchemeWatcherBackend() override;
    Q_DISABLE_COPY(VelColorSchemeWatcherBackend)

    virtual VelColorSchemeWatcher::ColorPreference systemPreference() const = 0;

Q_SIGNALS:
    // Carries no value, so store the new preference before emitting: receivers must call
    // systemPreference() for it.
    void systemPreferenceChanged();
};

#endif
