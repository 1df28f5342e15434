#ifndef VELMODIFIERKEYINFO_H
#define VELMODIFIERKEYINFO_H

#include <solvane_export.h>

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>

class VelModifierKeyInfoProvider;

/**
 * Live state of the modifier keys (pressed, latched, locked) and of the mouse
 * buttons, from the X keyboard extension on X11 or from the key-state
 * protocol on Wayland. On other platforms it knows no keys.
 *
 * Setters only ask the window system; the change signals follow when it
 * reports the new state back. Signals are emitted only for real changes.
 */
class SOLVANE_EXPORT VelModifierKeyInfo : public QObject
{
    Q_OBJECT
public:
    explicit VelModifierKeyInfo(QObject *parent = nullptr);
    ~VelModifierKeyInfo() override;

    bool knowsKey(Qt::Key key) const;
    const QList<Qt::Key> knownKeys() const;
    bool isKeyPressed(Qt::Key key) const;
    bool isKeyLatched(Qt::Key key) const;
    // Returns whether the request was handed to the window system.
    bool setKeyLatched(Qt::Key key, bool latched);
    bool isKeyLocked(Qt::Key key) const;
    // Returns whether the request was handed to the window system.
    bool setKeyLocked(Qt::Key key, bool locked);
    bool isButtonPressed(Qt::MouseButton button) const;

Q_SIGNALS:
    void keyPressed(Qt::Key key, bool pressed);
    void keyLatched(Qt::Key key, bool latched);
    void keyLocked(Qt::Key key, bool locked);
    void buttonPressed(Qt::MouseButton button, bool pressed);
    void keyAdded(Qt::Key key);
    void keyRemoved(Qt::Key key);

private:
    Q_DISABLE_COPY(VelModifierKeyInfo)
    const QExplicitlySharedDataPointer<VelModifierKeyInfoProvider> p;
};

#endif
