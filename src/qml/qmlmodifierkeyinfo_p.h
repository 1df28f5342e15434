// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLMODIFIERKEYINFO_P_H
#define QMLMODIFIERKEYINFO_P_H

#include <velmodifierkeyinfo.h>

#include <QList>
#include <QObject>
#include <QtQml/qqml.h>

namespace SolvaneQml {

class ModifierKey;

// ModifierKeyInfo: VelModifierKeyInfo with one group of properties per key,
// each part (known, pressed, latched, locked, source) with a notifier of its
// own, so that a binding on keys.capsLock.locked is re-evaluated only when
// that part changes.
class ModifierKeyInfo : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ModifierKeyInfo)
    Q_PROPERTY(SolvaneQml::ModifierKey *shift READ shift CONSTANT FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKey *control READ control CONSTANT FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKey *alt READ alt CONSTANT FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKey *meta READ meta CONSTANT FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKey *capsLock READ capsLock CONSTANT FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKey *numLock READ numLock CONSTANT FINAL)
    // Qt.MouseButtons as QML sees flags: a number to test with Qt.LeftButton
    // and the like.
    Q_PROPERTY(int pressedButtons READ pressedButtons NOTIFY pressedButtonsChanged FINAL)
    Q_PROPERTY(QList<int> knownKeys READ knownKeys NOTIFY knownKeysChanged FINAL)
public:
    // VelModifierKeyInfo::StateSource under the QML type's name
    // (ModifierKeyInfo.WindowSystem); the values are the library's.
    enum StateSource {
        NoSource = VelModifierKeyInfo::NoSource,
        KeyboardFocus = VelModifierKeyInfo::KeyboardFocus,
        WindowSystem = VelModifierKeyInfo::WindowSystem,
    };
    Q_ENUM(StateSource)

    explicit ModifierKeyInfo(QObject *parent = nullptr);
    ~ModifierKeyInfo() override;

    ModifierKey *shift() const { return m_shift; }
    ModifierKey *control() const { return m_control; }
    ModifierKey *alt() const { return m_alt; }
    ModifierKey *meta() const { return m_meta; }
    ModifierKey *capsLock() const { return m_capsLock; }
    ModifierKey *numLock() const { return m_numLock; }
    int pressedButtons() const;
    // The Qt.Key values of the known keys, in no particular order.
    QList<int> knownKeys() const;

    // Requests: the key's properties follow when the window system reports
    // the new state. The result says whether the request was handed over.
    Q_INVOKABLE bool setLatched(Qt::Key key, bool latched);
    Q_INVOKABLE bool setLocked(Qt::Key key, bool locked);
    Q_INVOKABLE bool isButtonPressed(Qt::MouseButton button) const;

    VelModifierKeyInfo &info() { return m_info; }

Q_SIGNALS:
    void pressedButtonsChanged();
    void knownKeysChanged();

private:
    ModifierKey *addKey(Qt::Key key, void (VelModifierKeyInfo::*changed)());

    VelModifierKeyInfo m_info;
    ModifierKey *m_shift;
    ModifierKey *m_control;
    ModifierKey *m_alt;
    ModifierKey *m_meta;
    ModifierKey *m_capsLock;
    ModifierKey *m_numLock;
};

// One key of a ModifierKeyInfo, as its group property (keys.shift).
class ModifierKey : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ModifierKey)
    QML_UNCREATABLE("A ModifierKey is a key of a ModifierKeyInfo: keys.shift, say.")
    // Whether the window system reports this key.
    Q_PROPERTY(bool known READ isKnown NOTIFY knownChanged FINAL)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged FINAL)
    Q_PROPERTY(bool latched READ isLatched NOTIFY latchedChanged FINAL)
    Q_PROPERTY(bool locked READ isLocked NOTIFY lockedChanged FINAL)
    Q_PROPERTY(SolvaneQml::ModifierKeyInfo::StateSource source READ source NOTIFY sourceChanged FINAL)
    // The key, as Qt.Key_Shift and the like.
    Q_PROPERTY(int key READ key CONSTANT FINAL)
public:
    ModifierKey(ModifierKeyInfo *info, Qt::Key key);

    bool isKnown() const { return m_known; }
    bool isPressed() const { return m_state.isPressed(); }
    bool isLatched() const { return m_state.isLatched(); }
    bool isLocked() const { return m_state.isLocked(); }
    ModifierKeyInfo::StateSource source() const { return m_source; }
    int key() const { return m_key; }

    // Requests, as ModifierKeyInfo::setLatched() and setLocked() for this key.
    Q_INVOKABLE bool setLatched(bool latched);
    Q_INVOKABLE bool setLocked(bool locked);

    // Reads the key's state anew and emits a notifier for each part that
    // changed, and only for those.
    void refresh();

Q_SIGNALS:
    void knownChanged();
    void pressedChanged();
    void latchedChanged();
    void lockedChanged();
    void sourceChanged();

private:
    ModifierKeyInfo *const m_info;
    const Qt::Key m_key;
    bool m_known = false;
    VelModifierKeyState m_state;
    ModifierKeyInfo::StateSource m_source = ModifierKeyInfo::NoSource;
};

} // namespace SolvaneQml

#endif
