// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELMODIFIERKEYINFOPROVIDER_WAYLAND_P_H
#define VELMODIFIERKEYINFOPROVIDER_WAYLAND_P_H

#include "velmodifierkeyinfoprovider_p.h"

#include <QPointer>
#include <QtWaylandClient/QWaylandClientExtensionTemplate>

#include "qwayland-org-tavo-brun-keystate.h"

// The client side of the compositor's lock-key state global.
class KeyState : public QWaylandClientExtensionTemplate<KeyState>, public QtWayland::org_tavo_brun_keystate
{
    Q_OBJECT
public:
    KeyState();
    ~KeyState() override;
    Q_DISABLE_COPY(KeyState)

    static Qt::Key toKey(uint32_t key);
    static VelModifierKeyInfoProvider::ModifierState toState(uint32_t state);

Q_SIGNALS:
    void stateChanged(Qt::Key key, VelModifierKeyInfoProvider::ModifierState state);

protected:
    void org_tavo_brun_keystate_stateChanged(uint32_t key, uint32_t state) override;
};

class SeatModifiers;

// The modifier-key provider for Wayland. It knows the three lock keys from
// the start, and the modifier keys the seat keyboard's keymap binds once it
// arrives. Their states come from the keyboard's modifier state, which the
// compositor sends while a window of this process has keyboard focus (the
// last state stays without focus), and, for the latched and locked states
// of the lock keys, from the key-state global wherever the compositor
// offers it, focus or not. Mouse buttons are not reported, and nothing can
// be latched or locked.
class VelModifierKeyInfoProviderWayland : public VelModifierKeyInfoProvider
{
    Q_OBJECT
public:
    VelModifierKeyInfoProviderWayland();
    ~VelModifierKeyInfoProviderWayland() override;
    Q_DISABLE_COPY(VelModifierKeyInfoProviderWayland)

    VelModifierKeyInfo::StateSource stateSource(Qt::Key key) const override;
    bool setKeyLatched(Qt::Key key, bool latched) override;
    bool setKeyLocked(Qt::Key key, bool locked) override;

private:
    // The state of key from both sources, by the rules above.
    ModifierStates combinedState(Qt::Key key) const;
    bool globalIsActive() const;
    // The keys the seat keyboard's keymap binds, in a fixed order.
    QVector<Qt::Key> keymapKeys() const;
    // Feeds the combined states of keys to the base.
    void refresh(const QVector<Qt::Key> &keys);
    void keymapChanged();

    // Guarded: both are deleted when the application object goes away,
    // before the Wayland connection (WaylandProxyGuard).
    QPointer<KeyState> m_keystate;
    QPointer<SeatModifiers> m_seat;
    // The latest latched/locked state of each lock key from the global.
    QHash<Qt::Key, ModifierStates> m_globalStates;
};

#endif
