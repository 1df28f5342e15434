// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELMODIFIERKEYINFO_H
#define VELMODIFIERKEYINFO_H

#include "solvane_export.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>

class VelModifierKeyInfoProvider;

/**
 * @class VelModifierKeyState velmodifierkeyinfo.h VelModifierKeyInfo
 *
 * The state of one modifier key at one moment, as a value: whether it is
 * pressed (held down), latched (active for the next key only) and locked.
 * A key that is not known is none of these. VelModifierKeyInfo hands it out
 * for the keys every keyboard has, as properties a binding can follow
 * (VelModifierKeyInfo::shift, say); in QML, keys.capsLock.locked.
 */
class SOLVANE_EXPORT VelModifierKeyState
{
    Q_GADGET
    /** Whether the key is held down. */
    Q_PROPERTY(bool pressed READ isPressed CONSTANT FINAL)
    /** Whether the key is latched: active for the next key only. */
    Q_PROPERTY(bool latched READ isLatched CONSTANT FINAL)
    /** Whether the key is locked (Caps Lock on, say). */
    Q_PROPERTY(bool locked READ isLocked CONSTANT FINAL)
public:
    /** Neither pressed, latched nor locked. */
    VelModifierKeyState();
    /** A state with the given parts. */
    VelModifierKeyState(bool pressed, bool latched, bool locked);

    /** Whether the key is held down. */
    bool isPressed() const;
    /** Whether the key is latched: active for the next key only. */
    bool isLatched() const;
    /** Whether the key is locked. */
    bool isLocked() const;

    /** Whether both states have the same parts. */
    friend bool operator==(const VelModifierKeyState &a, const VelModifierKeyState &b)
    {
        return a.m_flags == b.m_flags;
    }
    /** Whether the states differ in some part. */
    friend bool operator!=(const VelModifierKeyState &a, const VelModifierKeyState &b) { return !(a == b); }

private:
    // One bit per part; the other bits are free for parts to come.
    quint8 m_flags;
};
Q_DECLARE_TYPEINFO(VelModifierKeyState, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(VelModifierKeyState)

/**
 * @class VelModifierKeyInfo velmodifierkeyinfo.h VelModifierKeyInfo
 *
 * Live state of the modifier keys (pressed, latched, locked) and of the mouse
 * buttons. "Pressed" means held down: a locked Caps Lock is locked, not
 * pressed.
 *
 * What is known, and when:
 * - X11 (with the keyboard extension): every modifier key the keymap binds
 *   (Shift, Control, Alt, Meta, Super, Hyper, AltGr, Num Lock, Caps Lock,
 *   Scroll Lock) and the left, middle and right mouse buttons, for the whole
 *   screen, focus or not. Keymap changes add and remove keys (keyAdded(),
 *   keyRemoved()). The back and forward buttons (Qt::XButton1,
 *   Qt::XButton2) are not reported: the server's button state does not
 *   carry them, and its buttons 4 and 5 are the scroll wheel, whose turns
 *   change no button's state.
 * - Wayland: Caps Lock, Num Lock and Scroll Lock from the start, and the
 *   modifier keys of the seat keyboard's keymap once it arrives (Alt, Meta,
 *   Super, Hyper, AltGr and Num Lock as far as the keys producing their
 *   keysyms set a modifier; with the default keymap all but Scroll Lock,
 *   as on X11). Their
 *   states follow the keyboard's modifier state while a window of the
 *   application has keyboard focus; without focus the last state known
 *   stays. A compositor that offers the key-state global reports the
 *   latched and locked state of the three lock keys at all times. Mouse
 *   buttons are not reported.
 * - Other platforms, and an X server without the keyboard extension: no
 *   keys; every query answers false.
 *
 * A query answering false may mean "off" or "not known": stateSource()
 * tells which. Setters only ask the window system (X11 only); the change
 * signals follow when it reports the new state back. Signals are emitted
 * only for real changes. All objects of an application share one
 * connection to the window system, so many of them cost no more than one.
 *
 * In a widget with a capsWarning label:
 * <!-- example: in a QWidget member function; given QLabel *capsWarning; -->
 * @code
 * auto *keys = new VelModifierKeyInfo(this);
 * const auto showCapsState = [=] {
 *     if (keys->stateSource(Qt::Key_CapsLock) == VelModifierKeyInfo::NoSource) {
 *         capsWarning->setText(tr("Caps Lock state unknown")); // Wayland before the first focus, say
 *     } else {
 *         capsWarning->setText(keys->isKeyLocked(Qt::Key_CapsLock) ? tr("Caps Lock is on") : QString());
 *     }
 * };
 * showCapsState();
 * connect(keys, &VelModifierKeyInfo::keyLocked, this, showCapsState);
 * connect(keys, &VelModifierKeyInfo::stateSourceChanged, this, showCapsState);
 * @endcode
 */
class SOLVANE_EXPORT VelModifierKeyInfo : public QObject
{
    Q_OBJECT
    /** The state of Shift (Qt::Key_Shift); shiftChanged() follows each change. */
    Q_PROPERTY(VelModifierKeyState shift READ shift NOTIFY shiftChanged FINAL)
    /** The state of Control (Qt::Key_Control). */
    Q_PROPERTY(VelModifierKeyState control READ control NOTIFY controlChanged FINAL)
    /** The state of Alt (Qt::Key_Alt). */
    Q_PROPERTY(VelModifierKeyState alt READ alt NOTIFY altChanged FINAL)
    /** The state of Meta (Qt::Key_Meta). */
    Q_PROPERTY(VelModifierKeyState meta READ meta NOTIFY metaChanged FINAL)
    /** The state of Caps Lock (Qt::Key_CapsLock). */
    Q_PROPERTY(VelModifierKeyState capsLock READ capsLock NOTIFY capsLockChanged FINAL)
    /** The state of Num Lock (Qt::Key_NumLock). */
    Q_PROPERTY(VelModifierKeyState numLock READ numLock NOTIFY numLockChanged FINAL)
    /** The mouse buttons held down. */
    Q_PROPERTY(Qt::MouseButtons pressedButtons READ pressedButtons NOTIFY pressedButtonsChanged FINAL)
    /** The known modifier keys, in no particular order. */
    Q_PROPERTY(QList<Qt::Key> knownKeys READ knownKeys NOTIFY knownKeysChanged FINAL)
public:
    /**
     * Where the state of a key comes from, so that an application can tell
     * "off" from "unknown".
     */
    enum StateSource {
        /** Nothing reports the key's state: false from the queries means "unknown". */
        NoSource,
        /**
         * The keyboard's own modifier state, as the compositor sends it to
         * this application while one of its windows has keyboard focus
         * (Wayland). Without focus the last state known stays.
         */
        KeyboardFocus,
        /** The window system reports every change, focus or not (X11; the key-state global on Wayland). */
        WindowSystem,
    };
    Q_ENUM(StateSource)

    /**
     * Starts following the modifier keys through the window system of the
     * application's platform: X11 under "xcb", Wayland under "wayland" and
     * every "wayland-" plugin such as "wayland-egl". Any other platform is
     * logged as a warning and gives an object that knows no keys. Deleting
     * the object from a slot connected to its own signals is safe.
     */
    explicit VelModifierKeyInfo(QObject *parent = nullptr);
    /** Stops following the window system. */
    ~VelModifierKeyInfo() override;

    /** Whether @p key is a modifier key the window system reports (Shift, Control, Caps Lock, ...). */
    bool knowsKey(Qt::Key key) const;
    /** The known modifier keys, in no particular order. */
    QList<Qt::Key> knownKeys() const;
    /** Whether @p key is held down; false for a key that is not known. */
    bool isKeyPressed(Qt::Key key) const;
    /** Whether @p key is latched (active for the next key only); false for a key that is not known. */
    bool isKeyLatched(Qt::Key key) const;
    /**
     * Asks the window system to latch or unlatch @p key. Returns whether the
     * request was handed to the window system: false for a key that is not
     * known or a platform that cannot latch. keyLatched() follows when the
     * window system reports the change.
     */
    bool setKeyLatched(Qt::Key key, bool latched);
    /** Whether @p key is locked (Caps Lock on, say); false for a key that is not known. */
    bool isKeyLocked(Qt::Key key) const;
    /**
     * Asks the window system to lock or unlock @p key. Returns whether the
     * request was handed to the window system: false for a key that is not
     * known or a platform that cannot lock. keyLocked() follows when the
     * window system reports the change.
     */
    bool setKeyLocked(Qt::Key key, bool locked);
    /**
     * Whether mouse button @p button is held down; false for a button that
     * is not tracked (every button on Wayland; Qt::XButton1 and
     * Qt::XButton2 on X11).
     */
    bool isButtonPressed(Qt::MouseButton button) const;
    /**
     * Where the state of @p key comes from right now; NoSource for a key
     * that is not known, and for a key whose state has not been reported
     * yet. stateSourceChanged() follows every change.
     */
    StateSource stateSource(Qt::Key key) const;

    /**
     * The state of @p key: pressed, latched and locked at once, as
     * isKeyPressed(), isKeyLatched() and isKeyLocked() answer them.
     */
    Q_INVOKABLE VelModifierKeyState keyState(Qt::Key key) const;
    /** The state of Shift. */
    VelModifierKeyState shift() const;
    /** The state of Control. */
    VelModifierKeyState control() const;
    /** The state of Alt. */
    VelModifierKeyState alt() const;
    /** The state of Meta. */
    VelModifierKeyState meta() const;
    /** The state of Caps Lock. */
    VelModifierKeyState capsLock() const;
    /** The state of Num Lock. */
    VelModifierKeyState numLock() const;
    /**
     * The mouse buttons held down, as isButtonPressed() answers for each:
     * none on Wayland.
     */
    Qt::MouseButtons pressedButtons() const;

Q_SIGNALS:
    /** @p key was pressed (@p pressed true) or released. */
    void keyPressed(Qt::Key key, bool pressed);
    /** @p key was latched (@p latched true) or its latch ended. */
    void keyLatched(Qt::Key key, bool latched);
    /** @p key was locked (@p locked true) or unlocked. */
    void keyLocked(Qt::Key key, bool locked);
    /** Mouse button @p button was pressed (@p pressed true) or released. */
    void buttonPressed(Qt::MouseButton button, bool pressed);
    /** The keyboard mapping changed and @p key is now known, for the present neither pressed, latched nor locked. */
    void keyAdded(Qt::Key key);
    /** The keyboard mapping changed and @p key is no longer known. */
    void keyRemoved(Qt::Key key);
    /** stateSource() changed for at least one key. */
    void stateSourceChanged();
    /**
     * shift() changed. Like the other notifiers of the key properties, it is
     * emitted once per change of that key's state, after keyPressed(),
     * keyLatched() and keyLocked() for the change, and never for a change
     * of another key. Keys that share a modifier of the keymap change
     * together (Alt and Meta on the default X11 keymap).
     */
    void shiftChanged();
    /** control() changed. */
    void controlChanged();
    /** alt() changed. */
    void altChanged();
    /** meta() changed. */
    void metaChanged();
    /** capsLock() changed. */
    void capsLockChanged();
    /** numLock() changed. */
    void numLockChanged();
    /** pressedButtons() changed: once per change, after buttonPressed(). */
    void pressedButtonsChanged();
    /** knownKeys() changed: once per key added or removed, after keyAdded() or keyRemoved(). */
    void knownKeysChanged();

private:
    Q_DISABLE_COPY(VelModifierKeyInfo)
    const QExplicitlySharedDataPointer<VelModifierKeyInfoProvider> p;
};

#endif
