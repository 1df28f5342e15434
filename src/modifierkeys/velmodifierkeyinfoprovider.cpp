// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfoprovider_p.h"

// Answers the queries by looking up hash tables of key and button states, so an answer is as fresh
// as the last write by a platform subclass. The key and button writers work in two passes: they
// store the differences in the table, then walk a local list of them and emit. As a receiver can
// call back into the object, each queued signal is checked against the table just before it goes
// out. updateStateSources() instead compares a rebuilt table as a whole, and has to be called
// after the known keys or their sources change.
VelModifierKeyInfoProvider::VelModifierKeyInfoProvider() = default;

VelModifierKeyInfoProvider::~VelModifierKeyInfoProvider() = default;

bool VelModifierKeyInfoProvider::isKeyPressed(Qt::Key key) const
{
    // An unknown key reads as Nothing, and value() does not add it to the table.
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

Qt::MouseButtons VelModifierKeyInfoProvider::pressedButtons() const
{
    Qt::MouseButtons buttons;
    for (auto it = m_buttonStates.cbegin(); it != m_buttonStates.cend(); ++it) {
        // A released button keeps its entry with the value false, so presence alone does not mean
        // held.
        if (it.value()) {
            buttons |= it.key();
        }
    }
    return buttons;
}

bool VelModifierKeyInfoProvider::knowsKey(Qt::Key key) const
{
    return m_modifierStates.contains(key);
}

const QList<Qt::Key> VelModifierKeyInfoProvider::knownKeys() const
{
    return m_modifierStates.keys();
}

VelModifierKeyInfo::StateSource VelModifierKeyInfoProvider::stateSource(Qt::Key) const
{
    return VelModifierKeyInfo::NoSource;
}

VelModifierKeyInfoProvider::ModifierStates VelModifierKeyInfoProvider::stateFromMasks(unsigned int mask,
                                                                                      unsigned int depressed,
                                                                                      unsigned int latched,
                                                                                      unsigned int locked)
{
    // One common bit is enough for a flag, and a mask of 0 gives Nothing. With mask 0x2, depressed
    // 0x3, latched 0 and locked 0x2 the result is Pressed | Locked.
    ModifierStates state = Nothing;
    if (depressed & mask) {
        state |= Pressed;
    }
    if (latched & mask) {
        state |= Latched;
    }
    if (locked & mask) {
        state |= Locked;
    }
    return state;
}

bool VelModifierKeyInfoProvider::setKeyLatched(Qt::Key, bool)
{
    return false;
}

bool VelModifierKeyInfoProvider::setKeyLocked(Qt::Key, bool)
{
    return false;
}

void VelModifierKeyInfoProvider::updateKeyStates(const KeyStates &states)
{
    struct Change
    {
        Qt::Key key;
        ModifierStates newState;
        ModifierStates changed;
    };
    QVector<Change> changes;
    for (const auto &entry : states) {
        auto it = m_modifierStates.find(entry.first);
        if (it == m_modifierStates.end()) {
            // Starting from Nothing makes every set bit of a new key count as a change. A new key
            // reported as Nothing is added without a signal.
            it = m_modifierStates.insert(entry.first, Nothing);
        }
        // The XOR leaves the bits that differ: from Pressed (0x1) to Pressed | Locked (0x5) it
        // gives 0x4, so keyLocked() is the only bit signal.
        const ModifierStates changed = *it ^ entry.second;
        if (changed) {
            *it = entry.second;
            changes.append({entry.first, entry.second, changed});
        }
    }

    for (const Change &change : qAsConst(changes)) {
        // One bit at a time, each only while the table still says what the
        // signal would announce.
        const auto announce = [&](ModifierState bit, void (VelModifierKeyInfoProvider::*signal)(Qt::Key, bool)) {
            if (!(change.changed & bit)) {
                return;
            }
            // Looked up anew for each bit, since the receiver of the previous signal may have
            // changed the table or removed the key.
            const auto it = m_modifierStates.constFind(change.key);
            if (it == m_modifierStates.constEnd() || (*it & bit) != (change.newState & bit)) {
                return;
            }
            Q_EMIT(this->*signal)(change.key, change.newState & bit);
        };
        announce(Pressed, &VelModifierKeyInfoProvider::keyPressed);
        announce(Latched, &VelModifierKeyInfoProvider::keyLatched);
        announce(Locked, &VelModifierKeyInfoProvider::keyLocked);
        // One signal for the whole change. A newer state delivered meanwhile
        // has had its own.
        const auto it = m_modifierStates.constFind(change.key);
        if (it != m_modifierStates.constEnd() && *it == change.newState) {
            Q_EMIT keyStateChanged(change.key);
        }
    }
}

void VelModifierKeyInfoProvider::setKnownKeys(const QVector<Qt::Key> &keys)
{
    QVector<Qt::Key> added;
    for (Qt::Key key : keys) {
        // A key listed twice is found here the second time, so it is announced once.
        if (!m_modifierStates.contains(key)) {
            m_modifierStates.insert(key, Nothing);
            added.append(key);
        }
    }
    QVector<Qt::Key> removed;
    // A removed key that was pressed, latched or locked is none of them now.
    QVector<Qt::Key> removedActive;
    for (auto it = m_modifierStates.begin(); it != m_modifierStates.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            removed.append(it.key());
            // Read before erase() destroys the entry; erase() then returns the next position, so
            // this branch does not advance the iterator itself.
            if (it.value() != Nothing) {
                removedActive.append(it.key());
            }
            it = m_modifierStates.erase(it);
        }
    }

    for (Qt::Key key : qAsConst(added)) {
        if (m_modifierStates.contains(key)) {
            Q_EMIT keyAdded(key);
        }
    }
    for (Qt::Key key : qAsConst(removed)) {
        if (!m_modifierStates.contains(key)) {
            Q_EMIT keyRemoved(key);
        }
    }
    for (Qt::Key key : qAsConst(removedActive)) {
        if (!m_modifierStates.contains(key)) {
            Q_EMIT keyStateChanged(key);
        }
    }
}

void VelModifierKeyInfoProvider::updateButtonStates(const ButtonStates &states)
{
    ButtonStates changes;
    for (const auto &entry : states) {
        // A button not seen before starts as false, so a first report of "released" emits nothing.
        bool &stored = m_buttonStates[entry.first];
        if (stored != entry.second) {
            stored = entry.second;
            changes.append(entry);
        }
    }

    for (const auto &change : qAsConst(changes)) {
        if (m_buttonStates.value(change.first) == change.second) {
            Q_EMIT buttonPressed(change.first, change.second);
        }
    }
}

void VelModifierKeyInfoProvider::updateStateSources()
{
    QHash<Qt::Key, VelModifierKeyInfo::StateSource> sources;
    for (auto it = m_modifierStates.cbegin(); it != m_modifierStates.cend(); ++it) {
        const VelModifierKeyInfo::StateSource source = stateSource(it.key());
        // Keys without a source are left out, so adding or removing such a key does not count as a
        // change, while removing one that had a source does.
        if (source != VelModifierKeyInfo::NoSource) {
            sources.insert(it.key(), source);
        }
    }
    if (sources == m_stateSources) {
        return;
    }
    // Stored before the signal, so that a nested call compares with the new sources and does not
    // announce them again.
    m_stateSources = sources;
    Q_EMIT stateSourceChanged();
}
