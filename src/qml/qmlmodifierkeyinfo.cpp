// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlmodifierkeyinfo_p.h"

namespace SolvaneQml {

ModifierKeyInfo::ModifierKeyInfo(QObject *parent)
    : QObject(parent),
      m_shift(addKey(Qt::Key_Shift, &VelModifierKeyInfo::shiftChanged)),
      m_control(addKey(Qt::Key_Control, &VelModifierKeyInfo::controlChanged)),
      m_alt(addKey(Qt::Key_Alt, &VelModifierKeyInfo::altChanged)),
      m_meta(addKey(Qt::Key_Meta, &VelModifierKeyInfo::metaChanged)),
      m_capsLock(addKey(Qt::Key_CapsLock, &VelModifierKeyInfo::capsLockChanged)),
      m_numLock(addKey(Qt::Key_NumLock, &VelModifierKeyInfo::numLockChanged))
{
    connect(&m_info, &VelModifierKeyInfo::pressedButtonsChanged, this, &ModifierKeyInfo::pressedButtonsChanged);
    connect(&m_info, &VelModifierKeyInfo::knownKeysChanged, this, &ModifierKeyInfo::knownKeysChanged);
}

ModifierKeyInfo::~ModifierKeyInfo() = default;

ModifierKey *ModifierKeyInfo::addKey(Qt::Key key, void (VelModifierKeyInfo::*changed)())
{
    auto *group = new ModifierKey(this, key);
    // A key's own notifier covers pressed, latched and locked; whether it is
    // known and where its state comes from change with the keymap and the
    // focus, which the library announces for all keys at once.
    connect(&m_info, changed, group, &ModifierKey::refresh);
    connect(&m_info, &VelModifierKeyInfo::knownKeysChanged, group, &ModifierKey::refresh);
    connect(&m_info, &VelModifierKeyInfo::stateSourceChanged, group, &ModifierKey::refresh);
    return group;
}

int ModifierKeyInfo::pressedButtons() const
{
    return int(m_info.pressedButtons());
}

QList<int> ModifierKeyInfo::knownKeys() const
{
    QList<int> keys;
    const QList<Qt::Key> known = m_info.knownKeys();
    keys.reserve(known.size());
    for (Qt::Key key : known) {
        keys.append(key);
    }
    return keys;
}

bool ModifierKeyInfo::setLatched(Qt::Key key, bool latched)
{
    return m_info.setKeyLatched(key, latched);
}

bool ModifierKeyInfo::setLocked(Qt::Key key, bool locked)
{
    return m_info.setKeyLocked(key, locked);
}

bool ModifierKeyInfo::isButtonPressed(Qt::MouseButton button) const
{
    return m_info.isButtonPressed(button);
}

ModifierKey::ModifierKey(ModifierKeyInfo *info, Qt::Key key) : QObject(info), m_info(info), m_key(key)
{
    // The state the window system reported before the first binding.
    m_known = m_info->info().knowsKey(m_key);
    m_state = m_info->info().keyState(m_key);
    m_source = static_cast<ModifierKeyInfo::StateSource>(m_info->info().stateSource(m_key));
}

bool ModifierKey::setLatched(bool latched)
{
    return m_info->setLatched(m_key, latched);
}

bool ModifierKey::setLocked(bool locked)
{
    return m_info->setLocked(m_key, locked);
}

void ModifierKey::refresh()
{
    const VelModifierKeyInfo &info = m_info->info();
    const bool known = info.knowsKey(m_key);
    const VelModifierKeyState state = info.keyState(m_key);
    const auto source = static_cast<ModifierKeyInfo::StateSource>(info.stateSource(m_key));
    const VelModifierKeyState old = m_state;
    const bool knownChanges = known != m_known;
    const bool sourceChanges = source != m_source;
    // Every part is stored before the first notifier, so that a handler of
    // one of them reads the others as they are now.
    m_known = known;
    m_state = state;
    m_source = source;
    if (knownChanges) {
        Q_EMIT knownChanged();
    }
    if (state.isPressed() != old.isPressed()) {
        Q_EMIT pressedChanged();
    }
    if (state.isLatched() != old.isLatched()) {
        Q_EMIT latchedChanged();
    }
    if (state.isLocked() != old.isLocked()) {
        Q_EMIT lockedChanged();
    }
    if (sourceChanges) {
        Q_EMIT sourceChanged();
    }
}

} // namespace SolvaneQml
