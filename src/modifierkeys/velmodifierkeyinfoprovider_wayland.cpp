// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfoprovider_wayland_p.h"

#include "seatmodifiers_p.h"
#include "solvane_platform_p.h"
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

namespace {

const QVector<Qt::Key> &lockKeys()
{
    static const QVector<Qt::Key> keys {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
    return keys;
}

} // namespace

VelModifierKeyInfoProviderWayland::VelModifierKeyInfoProviderWayland()
{
    // The extension template reaches into the Wayland integration at once,
    // which crashes on any other platform.
    if (SolvanePlatform::isWayland()) {
        m_keystate = new KeyState;
        KeyState *keystate = m_keystate;
        connect(keystate, &KeyState::activeChanged, this, [this, keystate] {
            const Holder keep(this);
            if (keystate->isActive()) {
                keystate->fetchStates();
            }
            // The lock keys change source, one way or the other.
            refresh(lockKeys());
            updateStateSources();
        });
        connect(keystate, &KeyState::stateChanged, this, [this](Qt::Key key, ModifierState state) {
            const Holder keep(this);
            m_globalStates.insert(key, state);
            refresh({key});
        });

        m_seat = new SeatModifiers;
        connect(m_seat, &SeatModifiers::keymapChanged, this, &VelModifierKeyInfoProviderWayland::keymapChanged);
        connect(m_seat, &SeatModifiers::modifiersChanged, this, [this] {
            const Holder keep(this);
            refresh(keymapKeys());
            updateStateSources();
        });
    }
    setKnownKeys(lockKeys());
}

VelModifierKeyInfoProviderWayland::~VelModifierKeyInfoProviderWayland()
{
    delete m_seat.data();
    delete m_keystate.data();
}

bool VelModifierKeyInfoProviderWayland::globalIsActive() const
{
    return m_keystate && m_keystate->isActive();
}

VelModifierKeyInfo::StateSource VelModifierKeyInfoProviderWayland::stateSource(Qt::Key key) const
{
    if (lockKeys().contains(key) && globalIsActive()) {
        return VelModifierKeyInfo::WindowSystem;
    }
    if (m_seat && m_seat->hasModifierState() && keymapKeys().contains(key)) {
        return VelModifierKeyInfo::KeyboardFocus;
    }
    return VelModifierKeyInfo::NoSource;
}

QVector<Qt::Key> VelModifierKeyInfoProviderWayland::keymapKeys() const
{
    QVector<Qt::Key> keys;
    if (m_seat) {
        for (const auto &entry : m_seat->keyMasks()) {
            keys.append(entry.first);
        }
    }
    return keys;
}

VelModifierKeyInfoProvider::ModifierStates VelModifierKeyInfoProviderWayland::combinedState(Qt::Key key) const
{
    const ModifierStates keyboard = m_seat ? m_seat->state(key) : ModifierStates(Nothing);
    // Where the global is there, it is the source for whether a lock key is
    // latched or locked, as it reports that without focus too; being held
    // down is known from the keyboard only.
    if (lockKeys().contains(key) && globalIsActive()) {
        return (keyboard & Pressed) | (m_globalStates.value(key, Nothing) & (Latched | Locked));
    }
    return keyboard;
}

void VelModifierKeyInfoProviderWayland::refresh(const QVector<Qt::Key> &keys)
{
    KeyStates states;
    for (Qt::Key key : keys) {
        if (knowsKey(key)) {
            states.append(qMakePair(key, combinedState(key)));
        }
    }
    updateKeyStates(states);
}

void VelModifierKeyInfoProviderWayland::keymapChanged()
{
    const Holder keep(this);
    QVector<Qt::Key> known = keymapKeys();
    for (Qt::Key key : lockKeys()) {
        if (!known.contains(key)) {
            known.append(key);
        }
    }
    // A mapping change keeps the modifier state: re-derive the keys' states
    // from it with the new bits.
    setKnownKeys(known);
    refresh(known);
    updateStateSources();
}

bool VelModifierKeyInfoProviderWayland::setKeyLatched(Qt::Key, bool)
{
    return false;
}

bool VelModifierKeyInfoProviderWayland::setKeyLocked(Qt::Key, bool)
{
    return false;
}
