// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDINHIBITION_P_H
#define WAYLANDINHIBITION_P_H

#include "shortcutinhibition_p.h"

#include <QHash>
#include <QPointer>
#include <QtWaylandClient/QWaylandClientExtensionTemplate>

#include "qwayland-keyboard-shortcuts-inhibit-unstable-v1.h"

#include <memory>

class QWindow;

// One inhibitor object of the compositor: while it exists, the compositor
// passes the keys typed into its surface to the client instead of acting on
// its own shortcuts. Destroying it withdraws the request.
class ShortcutsInhibitor : public QtWayland::zwp_keyboard_shortcuts_inhibitor_v1
{
public:
    explicit ShortcutsInhibitor(struct ::zwp_keyboard_shortcuts_inhibitor_v1 *object);
    ~ShortcutsInhibitor() override;
    Q_DISABLE_COPY(ShortcutsInhibitor)

    // The compositor's latest answer: true after `active`, false after `inactive`.
    bool isActive() const { return m_active; }

protected:
    void zwp_keyboard_shortcuts_inhibitor_v1_active() override;
    void zwp_keyboard_shortcuts_inhibitor_v1_inactive() override;

private:
    bool m_active = false;
};

// The compositor's shortcut-inhibit manager global, shared by every
// WaylandInhibition of the process. It keeps at most one inhibitor per window.
class ShortcutsInhibitManager : public QWaylandClientExtensionTemplate<ShortcutsInhibitManager>,
                                public QtWayland::zwp_keyboard_shortcuts_inhibit_manager_v1
{
    Q_OBJECT
public:
    ShortcutsInhibitManager();
    ~ShortcutsInhibitManager() override;
    Q_DISABLE_COPY(ShortcutsInhibitManager)

    void startInhibition(QWindow *window);
    void stopInhibition(QWindow *window);
    // Whether inhibition was requested for the window and not withdrawn; the
    // compositor's active/inactive answer does not change it.
    bool isInhibited(QWindow *window) const;
    // The inhibitor requested for the window, or null.
    const ShortcutsInhibitor *inhibitor(QWindow *window) const;

private:
    QHash<QWindow *, std::shared_ptr<ShortcutsInhibitor>> m_inhibitions;
};

// One share of the process-wide manager. The manager goes with the last
// share or, at the latest, when the application object goes away (it owns
// Wayland proxies, see WaylandProxyGuard); afterwards the share holds null.
class ShortcutsInhibitManagerShare
{
public:
    ShortcutsInhibitManagerShare();
    ~ShortcutsInhibitManagerShare();
    Q_DISABLE_COPY(ShortcutsInhibitManagerShare)

    ShortcutsInhibitManager *manager() const { return m_manager.data(); }

private:
    const QPointer<ShortcutsInhibitManager> m_manager;
};

// Asks the compositor to inhibit its keyboard shortcuts for one window's
// surface while a recording runs there. Once the application object is
// going away nothing is inhibited any more and every call does nothing.
class WaylandInhibition : public ShortcutInhibition
{
public:
    explicit WaylandInhibition(QWindow *window);
    // Releases the share of the manager only: an inhibition still requested
    // for the window stays with the manager until disabled or until the last
    // WaylandInhibition is gone.
    ~WaylandInhibition() override;
    Q_DISABLE_COPY(WaylandInhibition)

    void enableInhibition() override;
    void disableInhibition() override;
    bool shortcutsAreInhibited() const override;

    // The shared manager; null once the application object is going away.
    ShortcutsInhibitManager *manager() const { return m_share->manager(); }

private:
    QWindow *const m_window;
    const std::shared_ptr<ShortcutsInhibitManagerShare> m_share;
};

#endif
