// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "waylandinhibition_p.h"

#include "solvane_platform_p.h"
#include "waylandproxyguard_p.h"

#include <QGuiApplication>
#include <QWindow>

ShortcutsInhibitor::ShortcutsInhibitor(struct ::zwp_keyboard_shortcuts_inhibitor_v1 *object)
    : QtWayland::zwp_keyboard_shortcuts_inhibitor_v1(object)
{ }

ShortcutsInhibitor::~ShortcutsInhibitor()
{
    if (isInitialized()) {
        destroy();
    }
}

void ShortcutsInhibitor::zwp_keyboard_shortcuts_inhibitor_v1_active()
{
    m_active = true;
}

void ShortcutsInhibitor::zwp_keyboard_shortcuts_inhibitor_v1_inactive()
{
    m_active = false;
}

ShortcutsInhibitManager::ShortcutsInhibitManager() : QWaylandClientExtensionTemplate<ShortcutsInhibitManager>(1)
{
    // Bind a global the compositor has already announced before the
    // constructor returns, so the first recording can be inhibited at once.
    SolvanePlatform::bindWaylandExtension(this);
    WaylandProxyGuard::deleteBeforeDisconnect(this);
}

ShortcutsInhibitManager::~ShortcutsInhibitManager()
{
    if (isInitialized()) {
        destroy();
    }
    // The remaining inhibitors send their own destroy as the hash goes.
}

void ShortcutsInhibitManager::startInhibition(QWindow *window)
{
    if (!window || m_inhibitions.contains(window) || !isInitialized()) {
        return;
    }
    struct ::wl_seat *seat = SolvanePlatform::waylandSeat();
    struct ::wl_surface *surface = SolvanePlatform::waylandSurface(window);
    if (!seat || !surface) {
        return;
    }
    m_inhibitions.insert(window, std::make_shared<ShortcutsInhibitor>(inhibit_shortcuts(surface, seat)));
}

void ShortcutsInhibitManager::stopInhibition(QWindow *window)
{
    m_inhibitions.remove(window);
}

bool ShortcutsInhibitManager::isInhibited(QWindow *window) const
{
    return m_inhibitions.contains(window);
}

const ShortcutsInhibitor *ShortcutsInhibitManager::inhibitor(QWindow *window) const
{
    return m_inhibitions.value(window).get();
}

ShortcutsInhibitManagerShare::ShortcutsInhibitManagerShare() : m_manager(new ShortcutsInhibitManager) { }

ShortcutsInhibitManagerShare::~ShortcutsInhibitManagerShare()
{
    delete m_manager.data();
}

// One manager for the whole process, alive while some WaylandInhibition holds
// it: its users, not the application object, decide when the compositor's
// global is given back, so it is shared through a weak pointer rather than
// kept per application object. WaylandProxyGuard deletes the manager before
// the connection goes while users may still hold the share; a later
// application object's users get a fresh share below.
static std::shared_ptr<ShortcutsInhibitManagerShare> theManager()
{
    static std::weak_ptr<ShortcutsInhibitManagerShare> managerInstance;
    std::shared_ptr<ShortcutsInhibitManagerShare> share = managerInstance.lock();
    // A share whose manager went with an earlier application object is of
    // no use to a new one.
    if (!share || !share->manager()) {
        share = std::make_shared<ShortcutsInhibitManagerShare>();
        managerInstance = share;
    }
    return share;
}

WaylandInhibition::WaylandInhibition(QWindow *window) : m_window(window), m_share(theManager()) { }

WaylandInhibition::~WaylandInhibition() = default;

void WaylandInhibition::enableInhibition()
{
    if (ShortcutsInhibitManager *manager = m_share->manager()) {
        manager->startInhibition(m_window);
    }
}

void WaylandInhibition::disableInhibition()
{
    if (ShortcutsInhibitManager *manager = m_share->manager()) {
        manager->stopInhibition(m_window);
    }
}

bool WaylandInhibition::shortcutsAreInhibited() const
{
    const ShortcutsInhibitManager *manager = m_share->manager();
    return manager && manager->isInhibited(m_window);
}
