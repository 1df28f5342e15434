// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORSCHEMEWATCHER_XDG_H
#define VELCOLORSCHEMEWATCHER_XDG_H

#include "velcolorschemewatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>

// Where a VelColorSchemeWatcher gets the desktop's preference from: it reads
// it from the desktop portal's Settings interface on the session bus and
// follows its SettingChanged signal. The portal is the only source there is.
//
// Started with Wait, the constructor waits for the portal's answer at most startupWait()
// milliseconds in all (2000), including the time the session bus takes to accept the
// connection. That is ten times what a portal started by D-Bus activation
// takes to answer here, and far below the bus's own call timeout (25 s); a
// bus that never answers would hold the constructor for ever. The read is the
// only call the constructor waits for: it follows the portal's signal without
// asking the bus anything on the way. An answer that comes later arrives as an
// ordinary change, with systemPreferenceChanged(). Started with DontWait, it
// waits for nothing: the first answer always arrives that way.
class VelColorSchemeWatcherXDG : public QObject
{
    Q_OBJECT
public:
    static int startupWait();
    // For tests: a short wait where a portal is made to answer late, a long
    // one where a loaded machine must not turn a prompt answer into a late one.
    static void setStartupWait(int milliseconds);

    explicit VelColorSchemeWatcherXDG(VelColorSchemeWatcher::StartMode mode = VelColorSchemeWatcher::Wait);
    ~VelColorSchemeWatcherXDG() override;
    Q_DISABLE_COPY(VelColorSchemeWatcherXDG)

    VelColorSchemeWatcher::ColorPreference systemPreference() const;

Q_SIGNALS:
    void systemPreferenceChanged();

private Q_SLOTS:
    void slotSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
    // SettingChanged from any sender on the bus; only the portal's count.
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value,
                              const QDBusMessage &message);
    void portalOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void portalOwnerFound(const QString &owner);

private:
    // The session bus became usable after the constructor had stopped waiting.
    void sessionBusReady();
    void followPortal(QDBusConnection bus);
    // Asks the bus for the portal's owner, without waiting.
    void askPortalOwner(const QDBusConnection &bus);
    // The portal's owner is now owner (empty: none): the signals held for
    // want of it are taken if they came from it, and dropped otherwise.
    void learnPortalOwner(const QString &owner);
    void readLater(const QDBusConnection &bus);
    void takeAnswer(const QDBusMessage &reply);
    void setPreference(VelColorSchemeWatcher::ColorPreference preference);

    VelColorSchemeWatcher::ColorPreference fromPortalValue(const QVariant &value) const;
    VelColorSchemeWatcher::ColorPreference fdoToInternal(uint value) const;

    VelColorSchemeWatcher::ColorPreference m_preference = VelColorSchemeWatcher::NoPreference;
    // Whether a change signal for the setting has been handled. The portal
    // sends changes after the answers it gave before, so an answer arriving
    // after a change is older news than the change.
    bool m_changeSeen = false;
    // Whether the constructor stopped waiting for the session bus, and the
    // watcher is still to be told when it is there.
    bool m_waitingForBus = false;
    // The unique name of the portal's connection, empty while it has none or
    // it is not known yet.
    QString m_portalOwner;
    // Change signals that came while the owner was not known, in order:
    // QtDBus may hand over a signal of the portal before the bus's
    // NameOwnerChanged that preceded it on the wire.
    struct HeldSignal
    {
        QString sender;
        QString nameSpace;
        QString key;
        QDBusVariant value;
    };
    QList<HeldSignal> m_heldSignals;
};

#endif
