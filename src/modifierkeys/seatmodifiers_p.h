// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SEATMODIFIERS_P_H
#define SEATMODIFIERS_P_H

#include "velmodifierkeyinfoprovider_p.h"
#include "xkbkeymasks_p.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVector>

namespace SolvanePlatform {
class SeatTracker;
}

// Follows, through the application's seat tracker, the keyboard's modifier
// state as the compositor reports it to this client: the keymap (which
// modifier keys it binds to which modifier bits) and the depressed, latched
// and locked modifiers, which the compositor sends only while a surface of
// this client has focus. Like a keyboard object of its own would, it learns
// the keymap, and the state while focused, from the event loop after it is
// made, never within its constructor.
class SeatModifiers : public QObject
{
    Q_OBJECT
public:
    SeatModifiers();
    ~SeatModifiers() override;
    Q_DISABLE_COPY(SeatModifiers)

    using KeyMasks = SolvaneXkb::KeyMasks;
    // The modifier keys the current keymap binds, in a fixed order, each
    // with its modifier bits; empty before the first keymap.
    const KeyMasks &keyMasks() const { return m_keyMasks; }
    // The modifier keys a keymap in xkbcommon's text form binds, with their
    // modifier bits; false when the text is no keymap. The text comes from
    // the compositor: any bytes are handled.
    static bool keyMasksFromKeymap(const QByteArray &text, KeyMasks *masks);

    // Whether a modifier state has arrived at all.
    bool hasModifierState() const { return m_hasModifierState; }
    // The state of key in the last modifier state; Nothing for a key the
    // keymap does not bind or before any state arrived.
    VelModifierKeyInfoProvider::ModifierStates state(Qt::Key key) const;

Q_SIGNALS:
    // keyMasks() changed.
    void keymapChanged();
    // A new modifier state arrived (it may equal the last one).
    void modifiersChanged();

private:
    void setKeymap(const QByteArray &text);
    void takeModifiers();
    // What the tracker already knows, taken as if it had just been sent.
    void catchUp();

    // Cleared when the tracker goes with the connection.
    QPointer<SolvanePlatform::SeatTracker> m_tracker;
    KeyMasks m_keyMasks;
    bool m_hasModifierState = false;
    uint32_t m_depressed = 0;
    uint32_t m_latched = 0;
    uint32_t m_locked = 0;
};

#endif
