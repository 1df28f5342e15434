// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorschemewatcher_xdg.h"

#include "solvane_debug_p.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDebug>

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
const QLatin1String appearanceNamespace("org.freedesktop.appearance");
const QLatin1String colorSchemeKey("color-scheme");
const QLatin1String busService("org.freedesktop.DBus");
const QLatin1String busPath("/org/freedesktop/DBus");

QDBusMessage readMessage()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << QString(appearanceNamespace) << QString(colorSchemeKey);
    return message;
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

VelColorSchemeWatcherXDG::VelColorSchemeWatcherXDG(VelColorSchemeWatcher::StartMode mode)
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
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 1) {
        readLater(bus);
        return;
    }
    const QDBusMessage reply = bus.call(readMessage(), QDBus::Block, int(left));
    if (isTimeout(reply)) {
        // The answer to this call is lost with its timeout; ask again and
        // take that answer as a change.
        readLater(bus);
        return;
    }
    // No portal, an error or an empty answer all leave NoPreference.
    m_preference = fromPortalValue(readValue(reply));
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
    return m_preference;
}

void VelColorSchemeWatcherXDG::sessionBusReady()
{
    m_waitingForBus = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    followPortal(bus);
    readLater(bus);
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
    for (const HeldSignal &signal : held) {
        if (!owner.isEmpty() && signal.sender == owner) {
            slotSettingChanged(signal.nameSpace, signal.key, signal.value);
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

void VelColorSchemeWatcherXDG::readLater(const QDBusConnection &bus)
{
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(readMessage()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        takeAnswer(call->reply());
    });
}

void VelColorSchemeWatcherXDG::takeAnswer(const QDBusMessage &reply)
{
    if (m_changeSeen || reply.type() != QDBusMessage::ReplyMessage) {
        return;
    }
    setPreference(fromPortalValue(readValue(reply)));
}

void VelColorSchemeWatcherXDG::slotSettingChanged(const QString &nameSpace, const QString &key,
                                                  const QDBusVariant &value)
{
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    m_changeSeen = true;
    setPreference(fromPortalValue(value.variant()));
}

void VelColorSchemeWatcherXDG::setPreference(VelColorSchemeWatcher::ColorPreference preference)
{
    if (preference == m_preference) {
        return;
    }
    m_preference = preference;
    Q_EMIT systemPreferenceChanged();
}

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcherXDG::fromPortalValue(const QVariant &value) const
{
    // The setting is an unsigned 32-bit integer. A value of another type
    // (the text "1", the number 1.9) is no value of it and counts as 0,
    // as a missing answer does.
    if (value.userType() != QMetaType::UInt) {
        return VelColorSchemeWatcher::NoPreference;
    }
    return fdoToInternal(value.toUInt());
}

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcherXDG::fdoToInternal(uint value) const
{
    switch (value) {
    case 0:
        return VelColorSchemeWatcher::NoPreference;
    case 1:
        return VelColorSchemeWatcher::PreferDark;
    case 2:
        return VelColorSchemeWatcher::PreferLight;
    default:
        qCWarning(SOLVANE_LOG) << "Unhandled org.freedesktop.appearance color-scheme value" << value;
        return VelColorSchemeWatcher::NoPreference;
    }
}
