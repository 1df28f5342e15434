// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorschemewatcher_xdg_p.h"

#include "solvane_debug_p.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
const QLatin1String portalService("org.freedesktop.portal.Desktop");
const QLatin1String portalPath("/org/freedesktop/portal/desktop");
const QLatin1String settingsInterface("org.freedesktop.portal.Settings");
const QLatin1String busService("org.freedesktop.DBus");
const QLatin1String busPath("/org/freedesktop/DBus");

using SolvaneAppearance::Key;
using SolvaneAppearance::Keys;
using SolvaneAppearance::PortalValue;
using SolvaneAppearance::PortalValues;
using SolvaneAppearance::Values;

// Whether keys is a single key, which one Read reads.
bool isSingle(Keys keys)
{
    for (const Key key : SolvaneAppearance::allKeys) {
        if (keys == key) {
            return true;
        }
    }
    return false;
}

// The value in the answer to Read: the first argument is a variant holding a
// variant holding the value. Anything else gives an invalid QVariant.
QVariant readValue(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return QVariant();
    }
    const QVariant outer = reply.arguments().constFirst();
    if (outer.userType() != qMetaTypeId<QDBusVariant>()) {
        return QVariant();
    }
    const QVariant middle = outer.value<QDBusVariant>().variant();
    if (middle.userType() != qMetaTypeId<QDBusVariant>()) {
        return QVariant();
    }
    return middle.value<QDBusVariant>().variant();
}

// The values of the appearance namespace among keys in an answer to
// ReadAll, a{sa{sv}}; an answer of another signature holds none.
PortalValues readAllValues(const QDBusMessage &reply, Keys keys)
{
    PortalValues values;
    if (reply.signature() != QLatin1String("a{sa{sv}}") || reply.arguments().isEmpty() ||
        reply.arguments().constFirst().userType() != qMetaTypeId<QDBusArgument>()) {
        return values;
    }
    const QDBusArgument all = reply.arguments().constFirst().value<QDBusArgument>();
    all.beginMap();
    while (!all.atEnd()) {
        QString nameSpace;
        all.beginMapEntry();
        all >> nameSpace;
        all.beginMap();
        while (!all.atEnd()) {
            QString name;
            QDBusVariant value;
            all.beginMapEntry();
            all >> name >> value;
            all.endMapEntry();
            Key key;
            if (nameSpace == SolvaneAppearance::portalNamespace() && SolvaneAppearance::keyNamed(name, &key) &&
                (keys & key)) {
                values[key] = SolvaneAppearance::unpack(value.variant());
            }
        }
        all.endMap();
        all.endMapEntry();
    }
    all.endMap();
    return values;
}

void warnIfUnknown(Key key, const PortalValue &value)
{
    if (key == SolvaneAppearance::ColorScheme && SolvaneAppearance::isUnknownColorScheme(value)) {
        qCWarning(SOLVANE_LOG) << "Unhandled org.freedesktop.appearance color-scheme value" << value.number;
    }
}

bool isTimeout(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
         reply.errorName() == QDBusError::errorString(QDBusError::Timeout));
}
} // namespace

static std::atomic<int> s_startupWait {2000};

int VelColorSchemeWatcherXDG::startupWait()
{
    return s_startupWait;
}

void VelColorSchemeWatcherXDG::setStartupWait(int milliseconds)
{
    s_startupWait = milliseconds;
}

// Connecting to the session bus happens in Qt's D-Bus thread, and a bus that
// takes the connection but never answers keeps it there for ever, holding
// every thread that asks for the bus meanwhile. So the bus is asked for from a
// thread of its own, once for the process, and a constructor waits for that
// thread only until its deadline. Watchers that stop waiting are told when the
// bus is there; a watcher that goes first takes itself off the list.
struct SessionBusWait
{
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool finished = false;
    bool connected = false;
    std::vector<VelColorSchemeWatcherXDG *> latecomers;

    // One per process rather than per application object: watchers of any
    // thread share it under its mutex, and the bus is asked for once for the
    // process, not once per application object. Never destroyed: the thread
    // may still wait for the bus when the process ends.
    static SessionBusWait &instance()
    {
        static SessionBusWait *const wait = new SessionBusWait;
        return *wait;
    }
};

VelColorSchemeWatcherXDG::VelColorSchemeWatcherXDG(VelColorSchemeWatcher::StartMode mode, Scope scope) : m_scope(scope)
{
    // Qt 6's QtDBus connects a slot taking a QDBusVariant only once the type
    // is registered; without it the connection fails without a word.
    qRegisterMetaType<QDBusVariant>();
    using Clock = std::chrono::steady_clock;
    // Without waiting, the deadline is now: a bus not connected yet is
    // followed once it is, and the read is always asked for asynchronously.
    const int waitFor = mode == VelColorSchemeWatcher::Wait ? startupWait() : 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitFor);

    SessionBusWait &wait = SessionBusWait::instance();
    {
        std::unique_lock<std::mutex> lock(wait.mutex);
        // A bus that could not be reached may be there by now: ask again.
        if (!wait.started || (wait.finished && !wait.connected)) {
            wait.started = true;
            wait.finished = false;
            std::thread([&wait] {
                const bool connected = QDBusConnection::sessionBus().isConnected();
                const std::lock_guard<std::mutex> threadLock(wait.mutex);
                wait.finished = true;
                wait.connected = connected;
                // Without a bus, the watchers that stopped waiting keep no
                // preference, as they would have had they waited.
                const std::vector<VelColorSchemeWatcherXDG *> latecomers =
                    connected ? wait.latecomers : std::vector<VelColorSchemeWatcherXDG *>();
                wait.latecomers.clear();
                for (VelColorSchemeWatcherXDG *watcher : latecomers) {
                    // Delivered in the watcher's thread, and dropped if the
                    // watcher is destroyed first.
                    QMetaObject::invokeMethod(
                        watcher,
                        [watcher] {
                            watcher->sessionBusReady();
                        },
                        Qt::QueuedConnection);
                }
                wait.done.notify_all();
            }).detach();
        }
        if (!wait.done.wait_until(lock, deadline, [&wait] {
                return wait.finished;
            })) {
            wait.latecomers.push_back(this);
            m_waitingForBus = true;
            return;
        }
        // No bus at all: the preference stays NoPreference.
        if (!wait.connected) {
            return;
        }
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Connected before the read, so a change between the two is not missed.
    followPortal(bus);
    readNow(bus, scopeKeys(), deadline);
}

SolvaneAppearance::Keys VelColorSchemeWatcherXDG::scopeKeys() const
{
    if (m_scope == Scope::ColorScheme) {
        return SolvaneAppearance::ColorScheme;
    }
    return Keys(SolvaneAppearance::ColorScheme) | SolvaneAppearance::AccentColor | SolvaneAppearance::Contrast |
        SolvaneAppearance::ReducedMotion;
}

QDBusMessage VelColorSchemeWatcherXDG::readMessage(Keys keys) const
{
    const QString nameSpace = SolvaneAppearance::portalNamespace();
    if (isSingle(keys)) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        message << nameSpace << SolvaneAppearance::keyName(Key(int(keys)));
        return message;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("ReadAll"));
    message << QStringList {nameSpace};
    return message;
}

void VelColorSchemeWatcherXDG::readNow(const QDBusConnection &bus, Keys keys,
                                       std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    while (keys) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 1) {
            readLater(bus, keys);
            return;
        }
        // Once the portal turned ReadAll down, each key is asked for alone.
        Keys asked = keys;
        if (!isSingle(keys) && m_readAllMissing) {
            for (const Key key : SolvaneAppearance::allKeys) {
                if (keys & key) {
                    asked = key;
                    break;
                }
            }
        }
        const QDBusMessage reply = bus.call(readMessage(asked), QDBus::Block, int(left));
        if (isTimeout(reply)) {
            // The answer to this call is lost with its timeout; ask again and
            // take that answer as a change.
            readLater(bus, keys);
            return;
        }
        PortalValues values;
        if (answerValues(asked, reply, &values)) {
            takeValues(asked, values, false);
            keys &= ~asked;
        }
    }
}

VelColorSchemeWatcherXDG::~VelColorSchemeWatcherXDG()
{
    if (!m_waitingForBus) {
        return;
    }
    SessionBusWait &wait = SessionBusWait::instance();
    const std::lock_guard<std::mutex> lock(wait.mutex);
    wait.latecomers.erase(std::remove(wait.latecomers.begin(), wait.latecomers.end(), this), wait.latecomers.end());
}

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcherXDG::systemPreference() const
{
    return m_values.colorScheme;
}

const SolvaneAppearance::Values &VelColorSchemeWatcherXDG::values() const
{
    return m_values;
}

void VelColorSchemeWatcherXDG::sessionBusReady()
{
    m_waitingForBus = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    followPortal(bus);
    readLater(bus, scopeKeys());
}

// Nothing here waits for the bus. Given the portal's well-known name as the
// sender, QtDBus would ask the bus for the name's owner with a blocking call
// (the bus's 25 s timeout) in its own thread while this thread waits for that
// one, so a bus that has stopped answering would hold the constructor far past
// its wait. With no sender, QtDBus makes no call: it adds the match rule
// without waiting for the answer, and delivers the signal from every sender.
// The watcher therefore keeps to the portal's connection itself, whose unique
// name it learns from an asynchronous GetNameOwner and from NameOwnerChanged.
// QtDBus connects the latter without a call too (the bus's own name is never
// looked up) and delivers it only from the bus itself.
void VelColorSchemeWatcherXDG::followPortal(QDBusConnection bus)
{
    bus.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), {QString(portalService)},
                QString(), this, SLOT(portalOwnerChanged(QString, QString, QString)));
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant, QDBusMessage)));
    // Asked after both match rules, and before any read: an owner that changes
    // after the answer comes as NameOwnerChanged.
    askPortalOwner(bus);
}

void VelColorSchemeWatcherXDG::askPortalOwner(const QDBusConnection &bus)
{
    QDBusMessage ownerCall =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetNameOwner"));
    ownerCall << QString(portalService);
    // An error (no owner yet, or no answer) leaves the owner unknown.
    bus.callWithCallback(ownerCall, this, SLOT(portalOwnerFound(QString)), nullptr);
}

void VelColorSchemeWatcherXDG::portalOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    learnPortalOwner(newOwner);
}

void VelColorSchemeWatcherXDG::portalOwnerFound(const QString &owner)
{
    learnPortalOwner(owner);
}

void VelColorSchemeWatcherXDG::learnPortalOwner(const QString &owner)
{
    m_portalOwner = owner;
    const QList<HeldSignal> held = std::exchange(m_heldSignals, {});
    // A change may make a receiver destroy the watcher.
    const QPointer<VelColorSchemeWatcherXDG> alive(this);
    for (const HeldSignal &signal : held) {
        if (!owner.isEmpty() && signal.sender == owner) {
            slotSettingChanged(signal.nameSpace, signal.key, signal.value);
            if (!alive) {
                return;
            }
        }
    }
}

void VelColorSchemeWatcherXDG::portalSettingChanged(const QString &nameSpace, const QString &key,
                                                    const QDBusVariant &value, const QDBusMessage &message)
{
    // Any client on the bus can send a signal of this path, interface and
    // name; the desktop's setting is what the portal's connection sends.
    // While the owner is not known, a signal is held until it is: QtDBus may
    // deliver the portal's first change before the NameOwnerChanged that
    // came before it on the wire, and dropping it would lose the change.
    // The bus is asked again, in case that answer was the one given before
    // the portal started. A bounded number is held: only a client flooding
    // look-alike signals before the portal answers fills it, and the read's
    // answer still comes.
    if (m_portalOwner.isEmpty()) {
        constexpr int maximumHeld = 16;
        if (m_heldSignals.size() < maximumHeld) {
            m_heldSignals.append({message.service(), nameSpace, key, value});
            askPortalOwner(QDBusConnection::sessionBus());
        }
        return;
    }
    if (message.service() != m_portalOwner) {
        return;
    }
    slotSettingChanged(nameSpace, key, value);
}

void VelColorSchemeWatcherXDG::readLater(const QDBusConnection &bus, Keys keys)
{
    if (!isSingle(keys) && m_readAllMissing) {
        for (const Key key : SolvaneAppearance::allKeys) {
            if (keys & key) {
                readLater(bus, key);
            }
        }
        return;
    }
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(readMessage(keys)), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, keys] {
        call->deleteLater();
        PortalValues values;
        if (!answerValues(keys, call->reply(), &values)) {
            readLater(QDBusConnection::sessionBus(), keys);
            return;
        }
        takeValues(keys, values, true);
    });
}

bool VelColorSchemeWatcherXDG::answerValues(Keys keys, const QDBusMessage &reply, PortalValues *values)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A portal older than ReadAll (or a stand-in without it) still has
        // Read, key by key.
        if (!isSingle(keys) && reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
            m_readAllMissing = true;
            return false;
        }
        // Any other error, the portal's "not found" for a key it lacks
        // included: the keys are not set.
        return true;
    }
    if (isSingle(keys)) {
        (*values)[Key(int(keys))] = SolvaneAppearance::unpack(readValue(reply));
    } else {
        *values = readAllValues(reply, keys);
    }
    return true;
}

void VelColorSchemeWatcherXDG::takeValues(Keys keys, const PortalValues &values, bool announce)
{
    Values newValues = m_values;
    for (const Key key : SolvaneAppearance::allKeys) {
        if (!(keys & key) || (m_changed & key)) {
            continue;
        }
        warnIfUnknown(key, values[key]);
        newValues = SolvaneAppearance::withValue(newValues, key, values[key]);
    }
    if (announce) {
        setValues(newValues);
    } else {
        m_values = newValues;
    }
}

void VelColorSchemeWatcherXDG::slotSettingChanged(const QString &nameSpace, const QString &key,
                                                  const QDBusVariant &value)
{
    Key setting;
    if (nameSpace != SolvaneAppearance::portalNamespace() || !SolvaneAppearance::keyNamed(key, &setting) ||
        !(scopeKeys() & setting)) {
        return;
    }
    m_changed |= setting;
    const PortalValue portalValue = SolvaneAppearance::unpack(value.variant());
    warnIfUnknown(setting, portalValue);
    setValues(SolvaneAppearance::withValue(m_values, setting, portalValue));
}

void VelColorSchemeWatcherXDG::setValues(const Values &newValues)
{
    const Keys changed = SolvaneAppearance::differences(m_values, newValues);
    m_values = newValues;
    if (changed) {
        Q_EMIT valuesChanged(changed);
    }
}
