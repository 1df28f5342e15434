// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolconnection_p.h"

#include "clipboardtimeouts_p.h"
#include "datacontrolobjects_p.h"
#include "datacontrolpipe_p.h"
#include "solvane_debug_p.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QThread>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

// The events that answer a probe: the callback's done, and the id's release.
constexpr int probeAnswerEvents = 2;

// Descriptors the reading thread keeps for the ones events bring: each
// reader of own content sends one, and a few may come in one read.
constexpr int eventDescriptorReserve = 4;

// The process at the other end of a Wayland connection: the compositor.
bool peerProcess(wl_display *display, pid_t *pid)
{
    ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (getsockopt(wl_display_get_fd(display), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    *pid = credentials.pid;
    return true;
}

} // namespace

// The globals as the registry lists them, and the one whose removal ends
// data-control.
struct DataControlConnection::Globals
{
    struct Global
    {
        uint32_t name = 0;
        uint32_t version = 0;
    };
    QHash<QByteArray, Global> byInterface;
    bool listing = true;
    uint32_t manager = 0;
    DataControlConnection *connection = nullptr;

    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
    {
        auto *self = static_cast<Globals *>(data);
        const QByteArray key(interface);
        // The first of each kind: the toolkit, too, uses the first seat.
        if (self->listing && !self->byInterface.contains(key)) {
            self->byInterface.insert(key, {name, version});
        }
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        auto *self = static_cast<Globals *>(data);
        if (name == self->manager && self->connection->onManagerRemoved) {
            self->connection->onManagerRemoved();
        }
    }
    static const wl_registry_listener listener;
};

const wl_registry_listener DataControlConnection::Globals::listener = {&Globals::global, &Globals::globalRemove};

DataControlConnection::DataControlConnection(wl_display *display, bool own)
    : m_display(display),
      m_own(own),
      m_globals(std::make_unique<Globals>()),
      // The toolkit reads its own connection: no reserve is freed there.
      m_headroom(std::make_shared<DataControlPipe::DescriptorHeadroom>(own ? eventDescriptorReserve : 0))
{
    m_globals->connection = this;
}

std::unique_ptr<DataControlConnection> DataControlConnection::open(wl_display *toolkitDisplay, QString *reason)
{
    // The same way the toolkit found its compositor. A toolkit handed an
    // open socket (WAYLAND_SOCKET) leaves nothing to find it again by, and
    // WAYLAND_DISPLAY may then name another compositor: compare the peers.
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        *reason = QStringLiteral("cannot connect to the compositor: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    pid_t toolkitPeer = 0;
    pid_t ownPeer = 0;
    if (toolkitDisplay &&
        (!peerProcess(toolkitDisplay, &toolkitPeer) || !peerProcess(display, &ownPeer) || toolkitPeer != ownPeer)) {
        wl_display_disconnect(display);
        *reason = QStringLiteral("the compositor found is not the toolkit's");
        return nullptr;
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        wl_display_disconnect(display);
        *reason = QStringLiteral("eventfd() failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    std::unique_ptr<DataControlConnection> connection(new DataControlConnection(display, true));
    connection->m_wakeFd = wakeFd;
    connection->m_readQueue = wl_display_create_queue(display);
    return connection;
}

std::unique_ptr<DataControlConnection> DataControlConnection::borrow(wl_display *toolkitDisplay, wl_seat *toolkitSeat)
{
    std::unique_ptr<DataControlConnection> connection(new DataControlConnection(toolkitDisplay, false));
    connection->m_seat = toolkitSeat;
    // The set-up runs on a queue of its own, so that the toolkit's events
    // are not dispatched from inside instance().
    connection->m_setupQueue = wl_display_create_queue(toolkitDisplay);
    return connection;
}

DataControlConnection::~DataControlConnection()
{
    m_manager.reset();
    if (m_seat && m_ownSeat) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
    }
    if (!m_own) {
        if (m_setupQueue) {
            wl_event_queue_destroy(m_setupQueue);
        }
        return;
    }
    stopReading();
    // The compositor reads what is left before it notices the closed socket
    // only if it gets the time: otherwise the last requests (the objects'
    // destroy requests) are lost, and it tears the objects down in its own
    // order. Bounded, so that a stuck compositor cannot hold the exit.
    if (!m_brokenReported && wl_display_get_error(m_display) == 0) {
        waitForCallback(clipboardTimeouts().teardownMs);
    }
    wl_event_queue_destroy(m_readQueue);
    close(m_wakeFd);
    wl_display_disconnect(m_display);
}

void DataControlConnection::dispose(std::unique_ptr<DataControlConnection> connection)
{
    if (!connection || !connection->m_dispatching) {
        // Deleted on return.
        return;
    }
    // Whoever set these is gone.
    connection->onManagerRemoved = nullptr;
    connection->m_disposed = true;
    static_cast<void>(connection.release());
}

bool DataControlConnection::bindGlobals()
{
    m_registry = wl_display_get_registry(m_display);
    if (m_setupQueue) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_registry), m_setupQueue);
    }
    wl_registry_add_listener(m_registry, &Globals::listener, m_globals.get());
    if (!roundtrip()) {
        return false;
    }
    if (m_own) {
        const auto seat = m_globals->byInterface.constFind(QByteArrayLiteral("wl_seat"));
        if (seat == m_globals->byInterface.constEnd()) {
            return false;
        }
        // Only an argument of the device request: version 1 does.
        m_seat = static_cast<wl_seat *>(wl_registry_bind(m_registry, seat->name, &wl_seat_interface, 1));
        m_ownSeat = true;
    }
    for (const DataControlProtocol &protocol : dataControlProtocols()) {
        const auto found = m_globals->byInterface.constFind(QByteArray(protocol.managerName));
        if (found == m_globals->byInterface.constEnd()) {
            continue;
        }
        auto *manager = static_cast<wl_proxy *>(
            wl_registry_bind(m_registry, found->name, protocol.manager, qMin(found->version, protocol.version)));
        m_manager = std::make_unique<DataControlManager>(manager, protocol);
        m_globals->manager = found->name;
        break;
    }
    return m_manager != nullptr;
}

bool DataControlConnection::roundtrip()
{
    if (!m_own) {
        return roundTripWithin(m_display, m_setupQueue, clipboardTimeouts().setupMs);
    }
    return waitForCallback(clipboardTimeouts().setupMs);
}

bool DataControlConnection::waitForCallback(int timeoutMs)
{
    return roundTripWithin(m_display, nullptr, timeoutMs);
}

bool DataControlConnection::catchUp()
{
    if (!m_own) {
        return true;
    }
    return !m_brokenReported && waitForCallback(clipboardTimeouts().setupMs);
}

void DataControlConnection::startDispatching(DataControlDevice *device)
{
    m_globals->listing = false;
    if (!m_own) {
        // From here on the toolkit's dispatching serves these objects.
        // Events read into the set-up queue meanwhile (by another reading
        // thread) are delivered before the queue goes.
        if (m_manager) {
            m_manager->setQueue(nullptr);
        }
        if (device) {
            device->setQueue(nullptr);
        }
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_registry), nullptr);
        wl_display_dispatch_queue_pending(m_display, m_setupQueue);
        wl_event_queue_destroy(m_setupQueue);
        m_setupQueue = nullptr;
        return;
    }
    // Requests made from the GUI thread and not sent explicitly go before
    // it waits, as the toolkit does with its own connection.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &DataControlConnection::flush);
    }
    m_probeTimer = new QTimer(this);
    m_probeTimer->setSingleShot(true);
    m_probeTimer->setInterval(clipboardTimeouts().probeDelayMs);
    connect(m_probeTimer, &QTimer::timeout, this, &DataControlConnection::probe);
    m_reader = std::thread([this] {
        readLoop();
    });
}

// The reading thread. libwayland lets any number of threads read a display
// if each announces it with wl_display_prepare_read_queue() and then reads
// or cancels; events go to the queue of the proxy they are for. Preparing
// succeeds only while the named queue is empty, which is why the thread
// names a queue that no proxy uses: it can always read, whether or not the
// GUI thread has dispatched the default queue, into which every event of
// the data-control objects goes. The thread runs no listener and makes no
// request; it only flushes, which libwayland allows from any thread.
void DataControlConnection::readLoop()
{
    const int fd = wl_display_get_fd(m_display);
    while (!m_stop.load()) {
        if (wl_display_prepare_read_queue(m_display, m_readQueue) != 0) {
            // Only an error can make it fail on an empty queue.
            break;
        }
        // What the GUI thread could not send because the socket was full.
        const int flushed = wl_display_flush(m_display);
        if (flushed < 0 && errno != EAGAIN && errno != EINTR) {
            wl_display_cancel_read(m_display);
            break;
        }
        pollfd fds[2] = {{fd, short(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            wl_display_cancel_read(m_display);
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents & POLLIN) {
            eventfd_t value;
            eventfd_read(m_wakeFd, &value);
        }
        if (!(fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            wl_display_cancel_read(m_display);
            continue;
        }
        int read;
        {
            // The descriptors of the events read find the room the reserve
            // held (see DescriptorHeadroom).
            const std::lock_guard<std::mutex> lock(m_headroom->lock());
            m_headroom->freeReserve();
            read = wl_display_read_events(m_display);
            m_headroom->retakeReserve();
        }
        if (read < 0) {
            break;
        }
        // One wake-up for however many reads come before the GUI thread
        // gets to them.
        if (!m_dispatchPosted.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    dispatch();
                },
                Qt::QueuedConnection);
        }
    }
    if (!m_stop.load()) {
        m_readFailed.store(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                dispatch();
            },
            Qt::QueuedConnection);
    }
}

void DataControlConnection::stopReading()
{
    if (!m_reader.joinable()) {
        return;
    }
    m_stop.store(true);
    eventfd_write(m_wakeFd, 1);
    m_reader.join();
}

void DataControlConnection::dispatch()
{
    // Cleared first: events read from now on post another wake-up.
    m_dispatchPosted.store(false);
    if (m_brokenReported) {
        return;
    }
    m_dispatching = true;
    const int dispatched = wl_display_dispatch_pending(m_display);
    m_dispatching = false;
    if (m_disposed) {
        // A listener let go of the connection: nothing of this process uses
        // it any more, and nobody else would delete it.
        delete this;
        return;
    }
    if (dispatched < 0 || m_readFailed.load()) {
        broke();
        return;
    }
    // A compositor on libwayland-server (up to 1.22 at least) that cannot
    // write an event because the client's socket is full stops sending and
    // marks the client, but drops it only once the client sends something:
    // a burst of events larger than the socket (a selection with some
    // hundred kilobytes of types) leaves an idle client waiting for ever for
    // the rest. So some time after events, a request follows, which brings
    // the drop to light; the probe's own answer asks for no further probe.
    m_eventsSinceProbe += dispatched;
    if (m_eventsSinceProbe > probeAnswerEvents && !m_probeTimer->isActive()) {
        m_probeTimer->start();
    }
    // Listeners may have made requests.
    flush();
}

void DataControlConnection::probe()
{
    if (m_brokenReported) {
        return;
    }
    m_eventsSinceProbe = 0;
    // Its answer is of no interest: it is destroyed at once.
    wl_callback_destroy(wl_display_sync(m_display));
    flush();
}

void DataControlConnection::flush()
{
    if (m_brokenReported) {
        return;
    }
    if (wl_display_flush(m_display) >= 0) {
        return;
    }
    if (errno == EAGAIN) {
        // The socket is full: the reading thread sends the rest once it
        // can take more.
        if (m_own) {
            eventfd_write(m_wakeFd, 1);
        }
    } else if (m_own) {
        broke();
    }
}

void DataControlConnection::broke()
{
    if (m_brokenReported || !m_own) {
        return;
    }
    m_brokenReported = true;
    Q_EMIT lost();
}

QString DataControlConnection::errorString() const
{
    const int error = wl_display_get_error(m_display);
    if (error == EPROTO) {
        const wl_interface *interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(m_display, &interface, &id);
        return QStringLiteral("protocol error %1 on %2@%3")
            .arg(code)
            .arg(QLatin1String(interface ? interface->name : "unknown"))
            .arg(id);
    }
    if (error != 0) {
        return QString::fromLocal8Bit(strerror(error));
    }
    return QStringLiteral("connection closed");
}

} // namespace SolvaneClipboard
