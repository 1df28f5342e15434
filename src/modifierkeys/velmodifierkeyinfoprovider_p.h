// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELMODIFIERKEYINFOPROVIDER_P_H
#define VELMODIFIERKEYINFOPROVIDER_P_H

#include "velmodifierkeyinfo.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedData>
#include <QVector>

// The base of the modifier-key providers. It keeps one state per known key
// and one per mouse button, answers the queries from them, and turns a new
// key state into change signals. On its own it is the provider for
// platforms without one: it knows nothing and refuses every request.
class VelModifierKeyInfoProvider : public QObject, public QSharedData
{
    Q_OBJECT
public:
    enum ModifierState {
        Nothing = 0x0,
        Pressed = 0x1,
        Latched = 0x2,
        Locked = 0x4,
    };
    Q_ENUM(ModifierState)
    Q_DECLARE_FLAGS(ModifierStates, ModifierState)

    VelModifierKeyInfoProvider();
    ~VelModifierKeyInfoProvider() override;
    Q_DISABLE_COPY(VelModifierKeyInfoProvider)

    bool isKeyPressed(Qt::Key key) const;
    bool isKeyLatched(Qt::Key key) const;
    bool isKeyLocked(Qt::Key key) const;
    bool isButtonPressed(Qt::MouseButton button) const;
    // The buttons held down right now.
    Qt::MouseButtons pressedButtons() const;
    bool knowsKey(Qt::Key key) const;
    const QList<Qt::Key> knownKeys() const;

    // Where the state of key comes from (see VelModifierKeyInfo).
    virtual VelModifierKeyInfo::StateSource stateSource(Qt::Key key) const;

    // The state of a key bound to the modifier bits mask, from the
    // depressed (held down: base, not effective), latched and locked bits.
    static ModifierStates stateFromMasks(unsigned int mask, unsigned int depressed, unsigned int latched,
                                         unsigned int locked);

    // Ask the window system to latch or lock a modifier; true when the
    // request went out. The new state arrives later through the signals.
    virtual bool setKeyLatched(Qt::Key key, bool latched);
    virtual bool setKeyLocked(Qt::Key key, bool locked);

Q_SIGNALS:
    void keyLatched(Qt::Key key, bool state);
    void keyLocked(Qt::Key key, bool state);
    void keyPressed(Qt::Key key, bool state);
    void buttonPressed(Qt::MouseButton button, bool state);
    void keyAdded(Qt::Key key);
    void keyRemoved(Qt::Key key);
    void stateSourceChanged();
    // The state of key changed: once per change, after the signals of its
    // bits; also when a key that was not Nothing is removed.
    void keyStateChanged(Qt::Key key);

protected:
    using KeyStates = QVector<QPair<Qt::Key, ModifierStates>>;
    using ButtonStates = QVector<QPair<Qt::MouseButton, bool>>;

    // What each entry from the window system (an event, a signal of a
    // platform object) holds while it feeds the writers below. A receiver
    // may delete the last info object, which drops the provider's last
    // reference from outside; the provider then goes when the entry lets
    // go, not in the middle of an emission. Platform providers are always
    // held by such a pointer (their constructors, which nothing receives
    // from yet, hold none).
    class Holder
    {
    public:
        // Takes a reference, unconditionally: an entry always has its
        // provider.
        explicit Holder(VelModifierKeyInfoProvider *provider) : m_provider(*provider) { m_provider.ref.ref(); }
        ~Holder()
        {
            if (!m_provider.ref.deref()) {
                delete &m_provider;
            }
        }
        Q_DISABLE_COPY(Holder)

    private:
        VelModifierKeyInfoProvider &m_provider;
    };

    // The table writers of the platform providers. Each stores every change
    // first and only then emits the signals, in the order given, so that a
    // receiver sees the complete new state. A signal whose change a
    // receiver has overtaken meanwhile (a nested event loop that delivered
    // a newer state) is dropped.

    // New states of the given keys (making them known); one signal per
    // changed bit, per key, in the order pressed, latched, locked.
    void updateKeyStates(const KeyStates &states);
    // Makes exactly these keys known: new ones start as Nothing and are
    // announced with keyAdded() in the given order, the others go with
    // keyRemoved() in the table's order. Known keys keep their state.
    void setKnownKeys(const QVector<Qt::Key> &keys);
    // New pressed states of the given buttons; buttonPressed() for each
    // that changed.
    void updateButtonStates(const ButtonStates &states);
    // Emits stateSourceChanged() when stateSource() of some key differs
    // from what it was at the last call.
    void updateStateSources();

private:
    QHash<Qt::Key, ModifierStates> m_modifierStates;
    QHash<Qt::MouseButton, bool> m_buttonStates;
    QHash<Qt::Key, VelModifierKeyInfo::StateSource> m_stateSources;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VelModifierKeyInfoProvider::ModifierStates)

#endif
