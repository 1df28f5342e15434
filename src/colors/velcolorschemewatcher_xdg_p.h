// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCOLORSCHEMEWATCHER_XDG_P_H
#define VELCOLORSCHEMEWATCHER_XDG_P_H

#include "appearancevalues_p.h"
#include "velcolorschemewatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>

#include <chrono>

// Where a VelColorSchemeWatcher gets the desktop's preference from, and a
// VelDesktopAppearance the whole appearance: it reads the values from the
// desktop portal's Settings interface on the session bus and follows its
// SettingChanged signal. The portal is the only source there is.
//
// Its Scope says what it reads: the colour scheme alone with one Read, as
// the colour-scheme watcher always has, or the four keys of the appearance
// namespace with one ReadAll (one Read per key where the portal has no
// ReadAll). A key the answer lacks is not set.
//
// Started with Wait, the constructor waits for the portal's answer at most startupWait()
// milliseconds in all (2000), including the time the session bus takes to accept the
// connection. That is ten times what a portal started by D-Bus activation
// takes to answer here, and far below the bus's own call timeout (25 s); a
// bus that never answers would hold the constructor for ever. The reads are
// the only calls the constructor waits for, all of them within that bound
// (the Reads that stand in for a missing ReadAll included): it follows the
// portal's signal without asking the bus anything on the way. An answer that
// comes later arrives as an ordinary change, with valuesChanged(). Started
// with DontWait, it waits for nothing: the first answer always arrives that
// way.
class VelColorSchemeWatcherXDG : public QObject
{
    Q_OBJECT
public:
    static int startupWait();
    // For tests: a short wait where a portal is made to answer late, a long
    // one where a loaded machine must not turn a prompt answer into a late one.
    static void setStartupWait(int milliseconds);

    enum class Scope {
        ColorScheme,
        Appearance,
    };

    explicit VelColorSchemeWatcherXDG(VelColorSchemeWatcher::StartMode mode = VelColorSchemeWatcher::Wait,
                                      Scope scope = Scope::ColorScheme);
    ~VelColorSchemeWatcherXDG() override;
    Q_DISABLE_COPY(VelColorSchemeWatcherXDG)

    VelColorSchemeWatcher::ColorPreference systemPreference() const;
    const SolvaneAppearance::Values &values() const;

Q_SIGNALS:
    // The values of keys changed. Emitted once for all keys an answer or a
    // signal changed, as the backend's last act: a receiver may destroy it.
    void valuesChanged(SolvaneAppearance::Keys keys);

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
    // The keys of the scope.
    SolvaneAppearance::Keys scopeKeys() const;
    // Reads keys while the constructor waits, until deadline; what could not
    // be read by then is asked for without waiting.
    void readNow(const QDBusConnection &bus, SolvaneAppearance::Keys keys,
                 std::chrono::steady_clock::time_point deadline);
    // Reads keys without waiting; the answers arrive as changes.
    void readLater(const QDBusConnection &bus, SolvaneAppearance::Keys keys);
    // The message that reads keys: ReadAll of the namespace for the whole
    // scope (unless the portal lacks it), Read for one key.
    QDBusMessage readMessage(SolvaneAppearance::Keys keys) const;
    // The values that reply, the answer to readMessage(keys), holds for
    // keys; a key it lacks, or an error, leaves the key Missing. False where
    // the portal has no ReadAll: m_readAllMissing is then set, and the keys
    // are to be read one by one.
    bool answerValues(SolvaneAppearance::Keys keys, const QDBusMessage &reply, SolvaneAppearance::PortalValues *values);
    // Takes the values of keys, except those a change signal has set since;
    // with announce, as a change (valuesChanged()), else silently (the
    // constructor's answer).
    void takeValues(SolvaneAppearance::Keys keys, const SolvaneAppearance::PortalValues &values, bool announce);
    // Takes newValues, emitting valuesChanged() for what changed.
    void setValues(const SolvaneAppearance::Values &newValues);

    const Scope m_scope;
    SolvaneAppearance::Values m_values;
    // The keys for which a change signal has been handled. The portal sends
    // changes after the answers it gave before, so an answer arriving after
    // a change is older news than the change, for that key.
    SolvaneAppearance::Keys m_changed;
    // The portal answered ReadAll as a method it does not have: each key is
    // read on its own from then on.
    bool m_readAllMissing = false;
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
