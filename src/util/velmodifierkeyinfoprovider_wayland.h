#ifndef VELMODIFIERKEYINFOPROVIDER_WAYLAND_H
#define VELMODIFIERKEYINFOPROVIDER_WAYLAND_H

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

    static Qt::Key toKey(uint32_t key);
    static VelModifierKeyInfoProvider::ModifierState toState(uint32_t state);

Q_SIGNALS:
    void stateChanged(Qt::Key key, VelModifierKeyInfoProvider::ModifierState state);

protected:
    void org_tavo_brun_keystate_stateChanged(uint32_t key, uint32_t state) override;
};

// The modifier-key provider for Wayland: the latched and locked state of the
// three lock keys, from the key-state global. Pressed keys and buttons are
// not reported there, and nothing can be latched or locked.
class VelModifierKeyInfoProviderWayland : public VelModifierKeyInfoProvider
{
    Q_OBJECT
public:
    VelModifierKeyInfoProviderWayland();
    ~VelModifierKeyInfoProviderWayland() override;

    bool setKeyLatched(Qt::Key key, bool latched) override;
    bool setKeyLocked(Qt::Key key, bool locked) override;

private:
    // Guarded: a KeyState still alive when the application object goes away
    // is deleted then, before the Wayland connection (WaylandProxyGuard).
    QPointer<KeyState> m_keystate;
};

#endif
