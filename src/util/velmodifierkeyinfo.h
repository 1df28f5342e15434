#ifndef VELMODIFIERKEYINFO_H
#define VELMODIFIERKEYINFO_H

#include <solvane_export.h>

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>

class VelModifierKeyInfoProvider;

/**
 * @class VelModifierKeyInfo velmodifierkeyinfo.h VelModifierKeyInfo
 *
 * Live state of the modifier keys (pressed, latched, locked) and of the mouse
 * buttons, from the X keyboard extension on X11 or from the key-state
 * protocol on Wayland. On other platforms, on an X server without the
 * keyboard extension and on a compositor without the key-state protocol it
 * knows no keys: every query answers false and every setter returns false.
 *
 * Setters only ask the window system; the change signals follow when it
 * reports the new state back. Signals are emitted only for real changes.
 *
 * @code
 * auto *keys = new VelModifierKeyInfo(this);
 * capsWarning->setVisible(keys->isKeyLocked(Qt::Key_CapsLock));
 * connect(keys, &VelModifierKeyInfo::keyLocked, this, [this](Qt::Key key, bool locked) {
 *     if (key == Qt::Key_CapsLock) {
 *         capsWarning->setVisible(locked);
 *     }
 * });
 * @endcode
 */
class SOLVANE_EXPORT VelModifierKeyInfo : public QObject
{
    Q_OBJECT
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
     * application's platform ("xcb" or "wayland"); any other platform is
     * logged as a warning and gives an object that knows no keys.
     */
    explicit VelModifierKeyInfo(QObject *parent = nullptr);
    /** Stops following the window system. */
    ~VelModifierKeyInfo() override;

    /** Whether @p key is a modifier key the window system reports (Shift, Control, Caps Lock, ...). */
    bool knowsKey(Qt::Key key) const;
    /** The known modifier keys, in no particular order. */
    const QList<Qt::Key> knownKeys() const;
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
    /** Whether mouse button @p button is held down; false for a button that is not tracked. */
    bool isButtonPressed(Qt::MouseButton button) const;
    /**
     * Where the state of @p key comes from right now; NoSource for a key
     * that is not known, and for a key whose state has not been reported
     * yet. stateSourceChanged() follows every change.
     */
    StateSource stateSource(Qt::Key key) const;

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

private:
    Q_DISABLE_COPY(VelModifierKeyInfo)
    const QExplicitlySharedDataPointer<VelModifierKeyInfoProvider> p;
};

#endif
