#include "waylandinhibition_p.h"

#include "solvane_platform_p.h"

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

// One manager for the whole process, alive while some WaylandInhibition holds it.
static std::shared_ptr<ShortcutsInhibitManager> theManager()
{
    static std::weak_ptr<ShortcutsInhibitManager> managerInstance;
    std::shared_ptr<ShortcutsInhibitManager> manager = managerInstance.lock();
    if (!manager) {
        manager = std::make_shared<ShortcutsInhibitManager>();
        managerInstance = manager;
    }
    return manager;
}

WaylandInhibition::WaylandInhibition(QWindow *window) : m_window(window), m_manager(theManager()) { }

WaylandInhibition::~WaylandInhibition() = default;

void WaylandInhibition::enableInhibition()
{
    m_manager->startInhibition(m_window);
}

void WaylandInhibition::disableInhibition()
{
    m_manager->stopInhibition(m_window);
}

bool WaylandInhibition::shortcutsAreInhibited() const
{
    return m_manager->isInhibited(m_window);
}
