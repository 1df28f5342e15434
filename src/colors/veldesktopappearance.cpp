// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "veldesktopappearance.h"

#include "velcolorschemewatcher_xdg_p.h"

#include <QPointer>

#include <utility>

class VelDesktopAppearancePrivate
{
public:
    std::unique_ptr<VelColorSchemeWatcherXDG> portal;
};

// Not waiting is the default: the class is new, so no application reads it
// right after construction expecting the portal's answer, and the common
// user, a QML singleton, is created inside a binding where a stall shows.
VelDesktopAppearance::VelDesktopAppearance(QObject *parent)
    : VelDesktopAppearance(VelColorSchemeWatcher::DontWait, parent)
{ }

VelDesktopAppearance::VelDesktopAppearance(VelColorSchemeWatcher::StartMode mode, QObject *parent)
    : QObject(parent), d(new VelDesktopAppearancePrivate)
{
    d->portal = std::make_unique<VelColorSchemeWatcherXDG>(mode, VelColorSchemeWatcherXDG::Scope::Appearance);
    connect(d->portal.get(), &VelColorSchemeWatcherXDG::valuesChanged, this, [this](SolvaneAppearance::Keys keys) {
        // Each signal's receiver may destroy this object, and the portal
        // backend with it: nothing is touched once it is gone.
        const QPointer<VelDesktopAppearance> alive(this);
        const std::pair<SolvaneAppearance::Key, void (VelDesktopAppearance::*)()> notifiers[] = {
            {SolvaneAppearance::ColorScheme, &VelDesktopAppearance::colorSchemeChanged},
            {SolvaneAppearance::AccentColor, &VelDesktopAppearance::accentColorChanged},
            {SolvaneAppearance::Contrast, &VelDesktopAppearance::contrastChanged},
            {SolvaneAppearance::ReducedMotion, &VelDesktopAppearance::reducedMotionChanged},
        };
        for (const auto &[key, notify] : notifiers) {
            if (keys & key) {
                Q_EMIT(this->*notify)();
                if (!alive) {
                    return;
                }
            }
        }
        Q_EMIT changed();
    });
}

VelDesktopAppearance::~VelDesktopAppearance() = default;

VelColorSchemeWatcher::ColorPreference VelDesktopAppearance::colorScheme() const
{
    return d->portal->values().colorScheme;
}

QColor VelDesktopAppearance::accentColor() const
{
    return d->portal->values().accentColor;
}

VelDesktopAppearance::Contrast VelDesktopAppearance::contrast() const
{
    return d->portal->values().contrast;
}

VelDesktopAppearance::Motion VelDesktopAppearance::reducedMotion() const
{
    return d->portal->values().reducedMotion;
}
