#include "velmodifierkeyinfoprovider_wayland.h"

#include "waylandproxyguard_p.h"

#include <QGuiApplication>

KeyState::KeyState() : QWaylandClientExtensionTemplate<KeyState>(3)
{
    WaylandProxyGuard::deleteBeforeDisconnect(this);
}

KeyState::~KeyState()
{
    // Tell the compositor, so it drops its side of the object too.
    if (object()) {
        destroy();
    }
}

Qt::Key KeyState::toKey(uint32_t key)
{
    switch (key) {
    case key_capslock:
        return Qt::Key_CapsLock;
    case key_numlock:
        return Qt::Key_NumLock;
    case key_scrolllock:
        return Qt::Key_ScrollLock;
    }
    return Qt::Key_unknown;
}

VelModifierKeyInfoProvider::ModifierState KeyState::toState(uint32_t state)
{
    switch (state) {
    case state_unlocked:
        return VelModifierKeyInfoProvider::Nothing;
    case state_latched:
        return VelModifierKeyInfoProvider::Latched;
    case state_locked:
        return VelModifierKeyInfoProvider::Locked;
    }
    // Not a state: callers check the raw value before mapping.
    return VelModifierKeyInfoProvider::Nothing;
}

void KeyState::org_tavo_brun_keystate_stateChanged(uint32_t key, uint32_t state)
{
    // Values a newer compositor might send are not ours to guess at.
    if (key > key_scrolllock || state > state_locked) {
        return;
    }
    Q_EMIT stateChanged(toKey(key), toState(state));
}

VelModifierKeyInfoProviderWayland::VelModifierKeyInfoProviderWayland()
{
    // The extension template reaches into the Wayland integration at once,
    // which crashes on any other platform.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        m_keystate = new KeyState;
        KeyState *keystate = m_keystate;
        connect(keystate, &KeyState::activeChanged, this, [keystate] {
            if (keystate->isActive()) {
                keystate->fetchStates();
            }
        });
        connect(keystate, &KeyState::stateChanged, this, &VelModifierKeyInfoProviderWayland::stateUpdated);
    }
    stateUpdated(Qt::Key_CapsLock, Nothing);
    stateUpdated(Qt::Key_NumLock, Nothing);
    stateUpdated(Qt::Key_ScrollLock, Nothing);
}

VelModifierKeyInfoProviderWayland::~VelModifierKeyInfoProviderWayland()
{
    delete m_keystate.data();
}

bool VelModifierKeyInfoProviderWayland::setKeyLatched(Qt::Key, bool)
{
    return false;
}

bool VelModifierKeyInfoProviderWayland::setKeyLocked(Qt::Key, bool)
{
    return false;
}
