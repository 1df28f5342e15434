#include "velmodifierkeyinfoprovider_p.h"

VelModifierKeyInfoProvider::VelModifierKeyInfoProvider() = default;

VelModifierKeyInfoProvider::~VelModifierKeyInfoProvider() = default;

bool VelModifierKeyInfoProvider::isKeyPressed(Qt::Key key) const
{
    // value() does not insert, so asking about an unknown key yields Nothing and leaves it
    // unknown.
    return m_modifierStates.value(key, Nothing) & Pressed;
}

bool VelModifierKeyInfoProvider::isKeyLatched(Qt::Key key) const
{
    return m_modifierStates.value(key, Nothing) & Latched;
}

bool VelModifierKeyInfoProvider::isKeyLocked(Qt::Key key) const
{
    return m_modifierStates.value(key, Nothing) & Locked;
}

bool VelModifierKeyInfoProvider::isButtonPressed(Qt::MouseButton button) const
{
    return m_buttonStates.value(button, false);
}

bool VelModifierKeyInfoProvider::knowsKey(Qt::Key key) const
{
    return m_modifierStates.contains(key);
}

const QList<Qt::Key> VelModifierKeyInfoProvider::knownKeys() const
{
    return m_modifierStates.keys();
}

bool VelModifierKeyInfoProvider::setKeyLatched(Qt::Key, bool)
{
    return false;
}

bool VelModifierKeyInfoProvider::setKeyLocked(Qt::Key, bool)
{
    return false;
}

void VelModifierKeyInfoProvider::stateUpdated(Qt::Key key, VelModifierKeyInfoProvider::ModifierStates newState)
{
    auto it = m_modifierStates.find(key);
    if (it == m_modifierStates.end()) {
        it = m_modifierStates.insert(key, Nothing);
    }
    const ModifierStates oldState = *it;
    if (newState == oldState) {
        return;
    }
    // Store first, so that a receiver asking from inside a handler already
    // sees the new state of all three bits.
    *it = newState;
    const ModifierStates changed = oldState ^ newState;
    if (changed & Pressed) {
        Q_EMIT keyPressed(key, newState & Pressed);
    }
    if (changed & Latched) {
        Q_EMIT keyLatched(key, newState & Latched);
    }
    if (changed & Locked) {
        Q_EMIT keyLocked(key, newState & Locked);
    }
}
