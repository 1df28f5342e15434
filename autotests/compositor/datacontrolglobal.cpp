// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolglobal.h"

#include "controlchannel.h"

#include <QCoreApplication>
#include <QWaylandCompositor>

#include <wayland-server-core.h>

#include "wayland-ext-data-control-v1-server-protocol.h"
#include "wayland-wlr-data-control-unstable-v1-server-protocol.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// "datacontrol stop-after-device": after the next get_data_device, the
// compositor stops itself (SIGSTOP) before it handles the first
// wl_display.get_registry of any client, and goes on at SIGCONT. One for
// every data-control global: the commands go to each.
struct StopAfterDevice
{
    // The command moves Off to Armed, getDataDevice moves Armed to WaitingForRegistry, and
    // stopOnRegistry goes back to Off just before it stops the process.
    enum State { Off, Armed, WaitingForRegistry };
    State state = Off;
    // Null while no logger is installed. It outlives the stop itself, until the queued cleanup
    // destroys it.
    wl_protocol_logger *logger = nullptr;
};

StopAfterDevice &stopAfterDevice()
{
    static StopAfterDevice stop;
    return stop;
}

// Called before each request is handled.
void stopOnRegistry(void *, wl_protocol_logger_type type, const wl_protocol_logger_message *message)
{
    // The logger reports events as well as requests, for every client and interface, so anything
    // but a get_registry request in the waiting state is passed over.
    StopAfterDevice &stop = stopAfterDevice();
    if (type != WL_PROTOCOL_LOGGER_REQUEST || stop.state != StopAfterDevice::WaitingForRegistry ||
        std::strcmp(wl_resource_get_class(message->resource), "wl_display") != 0 ||
        std::strcmp(message->message->name, "get_registry") != 0) {
        return;
    }
    // State and message come before the signal: nothing here runs between SIGSTOP and SIGCONT, so
    // a later write would reach the test only after it had resumed the process. Off also lets the
    // following get_registry requests through.
    stop.state = StopAfterDevice::Off;
    ControlChannel::write(QStringLiteral("stopped before get_registry"));
    raise(SIGSTOP);
    // Resumed. Not from inside the loggers' list: later, from the loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            StopAfterDevice &stopped = stopAfterDevice();
            // A new stop-after-device command may have run before this queued call. It finds the
            // logger still set and reuses it, so the logger must stay unless the state is still
            // Off.
            if (stopped.logger && stopped.state == StopAfterDevice::Off) {
                wl_protocol_logger_destroy(stopped.logger);
                stopped.logger = nullptr;
            }
        },
        Qt::QueuedConnection);
}

// Event opcodes, alike in both protocols.
enum DeviceEvent : uint32_t { DataOfferEvent = 0, SelectionEvent = 1, FinishedEvent = 2, PrimarySelectionEvent = 3 };
enum SourceEvent : uint32_t { SendEvent = 0, CancelledEvent = 1 };
enum OfferEvent : uint32_t { OfferTypeEvent = 0 };

QString idArgs(struct ::wl_resource *resource)
{
    return QStringLiteral("id ") + QString::number(wl_resource_get_id(resource));
}

// A null source is a valid argument of the set-selection requests and empties the selection; it is
// recorded as "none".
QString sourceArgs(struct ::wl_resource *source)
{
    return source ? QStringLiteral("source ") + QString::number(wl_resource_get_id(source)) : QStringLiteral("none");
}

// Works for managers, devices, sources and offers alike, because all of them get the global as
// their user data when their implementation is set.
DataControlGlobal *globalOf(struct ::wl_resource *resource)
{
    return static_cast<DataControlGlobal *>(wl_resource_get_user_data(resource));
}

} // namespace

// The request handlers, in opcode order as libwayland-server expects them.
struct DataControlGlobal::Handlers
{
    struct Manager
    {
        void (*createDataSource)(wl_client *, wl_resource *, uint32_t);
        void (*getDataDevice)(wl_client *, wl_resource *, uint32_t, wl_resource *);
        void (*destroy)(wl_client *, wl_resource *);
    };
    // Here destroy sits in the middle, at opcode 1, and set_primary_selection after it at opcode
    // 2. Swapping the two would run the wrong handler with a mismatched signature.
    struct Device
    {
        void (*setSelection)(wl_client *, wl_resource *, wl_resource *);
        void (*destroy)(wl_client *, wl_resource *);
        void (*setPrimarySelection)(wl_client *, wl_resource *, wl_resource *);
    };
    struct Source
    {
        void (*offer)(wl_client *, wl_resource *, const char *);
        void (*destroy)(wl_client *, wl_resource *);
    };
    struct Offer
    {
        void (*receive)(wl_client *, wl_resource *, const char *, int32_t);
        void (*destroy)(wl_client *, wl_resource *);
    };

    // Runs once for each bind, with the pointer given to wl_global_create as data. A client that
    // binds twice therefore has two entries in m_managers, which cut() has to allow for.
    static void bind(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        auto *global = static_cast<DataControlGlobal *>(data);
        wl_resource *resource = wl_resource_create(client, global->m_interfaces.manager, int(version), id);
        wl_resource_set_implementation(resource, &manager, global, &managerGone);
        global->m_managers.append(resource);
        ControlChannel::write(QStringLiteral("bind ") + QLatin1String(global->m_interfaces.manager->name) +
                              QLatin1Char(' ') + QString::number(version));
    }

    static void createDataSource(wl_client *client, wl_resource *resource, uint32_t id)
    {
        DataControlGlobal *global = globalOf(resource);
        wl_resource *source =
            wl_resource_create(client, global->m_interfaces.source, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(source, &sourceHandlers, global, &sourceGone);
        // Starts with no types; sourceOffer appends to this entry as the client names them.
        global->m_sourceTypes.insert(source, QStringList());
        global->record(global->m_interfaces.manager, "create_data_source", QStringLiteral("id ") + QString::number(id));
    }

    // The seat argument is ignored: selections belong to the global, not to a seat. The new device
    // takes over the manager's version, which decides whether it hears of the primary selection.
    static void getDataDevice(wl_client *client, wl_resource *resource, uint32_t id, wl_resource *)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.manager, "get_data_device", QStringLiteral("id ") + QString::number(id));
        if (stopAfterDevice().state == StopAfterDevice::Armed) {
            stopAfterDevice().state = StopAfterDevice::WaitingForRegistry;
        }
        const int version = wl_resource_get_version(resource);
        wl_resource *device = wl_resource_create(client, global->m_interfaces.device, version, id);
        wl_resource_set_implementation(device, &deviceHandlers, global, &deviceGone);
        global->m_devices.append(device);
        // A new device learns what the selections hold, as from a real compositor.
        global->announce(device, false);
        // With primarySince 2, a version 1 device gets only the clipboard, since its protocol
        // version lacks the primary selection event.
        if (version >= global->m_interfaces.primarySince) {
            global->announce(device, true);
        }
    }

    // Runs whenever the resource goes away, by a destroy request or with its client, so the list
    // is cleaned up here and not in managerDestroy. The other "Gone" functions follow the same
    // pattern.
    static void managerGone(wl_resource *resource) { globalOf(resource)->m_managers.removeAll(resource); }

    static void managerDestroy(wl_client *, wl_resource *resource)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.manager, "destroy");
        wl_resource_destroy(resource);
    }

    static void setSelection(wl_client *, wl_resource *resource, wl_resource *source)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.device, "set_selection", sourceArgs(source));
        // Only source and isSet are filled in. The types of a client's source are looked up in
        // m_sourceTypes when the selection is announced, and its content stays with the client.
        DataControlSelection selection;
        selection.source = source;
        selection.isSet = source != nullptr;
        global->setSelection(false, selection);
    }

    static void setPrimarySelection(wl_client *, wl_resource *resource, wl_resource *source)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.device, "set_primary_selection", sourceArgs(source));
        DataControlSelection selection;
        selection.source = source;
        selection.isSet = source != nullptr;
        global->setSelection(true, selection);
    }

    static void deviceDestroy(wl_client *, wl_resource *resource)
    {
        DataControlGlobal *global = globalOf(resource);
        // Recorded first, as idArgs reads the id from the resource that the next call frees.
        global->record(global->m_interfaces.device, "destroy", idArgs(resource));
        wl_resource_destroy(resource);
    }

    static void deviceGone(wl_resource *resource) { globalOf(resource)->m_devices.removeAll(resource); }

    static void sourceOffer(wl_client *, wl_resource *resource, const char *type)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.source, "offer",
                       idArgs(resource) + QLatin1Char(' ') + QString::fromUtf8(type));
        // An announcement reads this list as it stands at that moment, so a type added after the
        // source became the selection is not sent for offers already made.
        global->m_sourceTypes[resource].append(QString::fromUtf8(type));
    }

    static void sourceDestroy(wl_client *, wl_resource *resource)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.source, "destroy", idArgs(resource));
        wl_resource_destroy(resource);
    }

    // Reached for a destroy request and for a disconnecting client alike, so a client that exits
    // while it owns a selection also empties it.
    static void sourceGone(wl_resource *resource)
    {
        DataControlGlobal *global = globalOf(resource);
        global->m_sourceTypes.remove(resource);
        global->sourceDestroyed(resource);
    }

    // Three cases: a client's source is asked to send, content set by command is written here, and
    // an offer with neither just has its descriptor closed, so the reader meets end of file.
    static void receive(wl_client *, wl_resource *resource, const char *type, int32_t fd)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.offer, "receive", QString::fromUtf8(type));
        // The entry is the selection as it was when this offer was announced. An older offer
        // therefore still serves its own content after the selection has changed.
        const DataControlSelection offer = global->m_offers.value(resource);
        if (offer.source) {
            // Posting the event duplicates the descriptor for sending, so this process still has
            // to close its own copy below.
            wl_resource_post_event(offer.source, SendEvent, type, fd);
        } else if (offer.isSet) {
            // Small test content: it fits the pipe, so this does not block.
            const char *bytes = offer.content.constData();
            qint64 left = offer.content.size();
            while (left > 0) {
                const ssize_t n = ::write(fd, bytes, size_t(left));
                if (n <= 0) {
                    break;
                }
                bytes += n;
                left -= n;
            }
        }
        ::close(fd);
    }

    static void offerDestroy(wl_client *, wl_resource *resource)
    {
        DataControlGlobal *global = globalOf(resource);
        global->record(global->m_interfaces.offer, "destroy");
        wl_resource_destroy(resource);
    }

    static void offerGone(wl_resource *resource) { globalOf(resource)->m_offers.remove(resource); }

    // libwayland-server keeps pointers to these tables instead of copying them, so they must
    // outlive every resource; static storage sees to that.
    static const Manager manager;
    static const Device deviceHandlers;
    static const Source sourceHandlers;
    static const Offer offerHandlers;
};

const DataControlGlobal::Handlers::Manager DataControlGlobal::Handlers::manager = {
    &Handlers::createDataSource, &Handlers::getDataDevice, &Handlers::managerDestroy};
const DataControlGlobal::Handlers::Device DataControlGlobal::Handlers::deviceHandlers = {
    &Handlers::setSelection, &Handlers::deviceDestroy, &Handlers::setPrimarySelection};
const DataControlGlobal::Handlers::Source DataControlGlobal::Handlers::sourceHandlers = {&Handlers::sourceOffer,
                                                                                         &Handlers::sourceDestroy};
const DataControlGlobal::Handlers::Offer DataControlGlobal::Handlers::offerHandlers = {&Handlers::receive,
                                                                                       &Handlers::offerDestroy};

DataControlGlobal::DataControlGlobal(QWaylandCompositor *compositor, const DataControlInterfaces &interfaces,
                                     int version)
    : m_compositor(compositor), m_interfaces(interfaces)
{
    // Passing this as the data lets bind find its way back to the object. The version is the
    // highest a client may bind.
    m_global = wl_global_create(m_compositor->display(), m_interfaces.manager, version, this, &Handlers::bind);
}

DataControlGlobal::~DataControlGlobal()
{
    // After the compositor, the display has destroyed the global with itself.
    if (m_global && m_compositor) {
        wl_global_destroy(m_global);
    }
}

QObject *DataControlGlobal::createWlr(QWaylandCompositor *compositor, int version)
{
    // The closing 2 is primarySince: devices of version 1 are left out of primary selection
    // announcements.
    static const DataControlInterfaces wlr {
        &zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
        &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface, 2};
    return new DataControlGlobal(compositor, wlr, version);
}

QObject *DataControlGlobal::createExt(QWaylandCompositor *compositor, int version)
{
    // With primarySince 1, every device hears of the primary selection.
    static const DataControlInterfaces ext {
        &ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
        &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface, 1};
    return new DataControlGlobal(compositor, ext, version);
}

// The cast goes down to the full class first and then converts to its CommandHandler base. Casting
// the QObject pointer straight across would not adjust the address between the two bases.
CommandHandler *DataControlGlobal::handler(QObject *global)
{
    return static_cast<DataControlGlobal *>(global);
}

// The interface name comes from the protocol in use, so the test can tell which of the two a
// client spoke.
void DataControlGlobal::record(const wl_interface *interface, const char *request, const QString &args)
{
    ControlChannel::recordRequest(interface->name, request, args);
}

// Takes the words after the command word and returns an error text, or an empty string for
// success. The one-word commands compare the whole list, so "finish now" matches none of them and
// ends in the usage text.
QString DataControlGlobal::handleCommand(const QStringList &args)
{
    const QString usage = QStringLiteral("usage: datacontrol offer clipboard|primary CONTENT TYPE... | "
                                         "datacontrol clear clipboard|primary | datacontrol finish | "
                                         "datacontrol withdraw | datacontrol cut [error] | "
                                         "datacontrol stop-after-device");
    if (args == QStringList {QStringLiteral("stop-after-device")}) {
        StopAfterDevice &stop = stopAfterDevice();
        stop.state = StopAfterDevice::Armed;
        // The state is shared, so when two globals get the same command the first installs the
        // logger and the second finds it there. A second logger would run the callback twice for
        // each message.
        if (!stop.logger) {
            stop.logger = wl_display_add_protocol_logger(m_compositor->display(), &stopOnRegistry, nullptr);
        }
        return QString();
    }
    if (args == QStringList {QStringLiteral("finish")}) {
        // Only the event is sent; the devices stay in m_devices until their clients destroy them
        // or disconnect.
        for (struct ::wl_resource *device : qAsConst(m_devices)) {
            wl_resource_post_event(device, FinishedEvent);
        }
        return QString();
    }
    if (args == QStringList {QStringLiteral("withdraw")}) {
        // Removed from the registry; bound managers stay usable until the
        // clients destroy them.
        if (m_global) {
            wl_global_remove(m_global);
        }
        return QString();
    }
    if (args.value(0) == QLatin1String("cut") && args.size() <= 2) {
        // value(1) is empty for a bare "cut", which closes the connections. "cut error" posts a
        // protocol error, and any other second word is a usage error.
        const bool error = args.value(1) == QLatin1String("error");
        if (args.size() == 2 && !error) {
            return usage;
        }
        cut(error);
        return QString();
    }
    if (args.size() < 2) {
        return usage;
    }
    bool primary;
    if (args.at(1) == QLatin1String("clipboard")) {
        primary = false;
    } else if (args.at(1) == QLatin1String("primary")) {
        primary = true;
    } else {
        return usage;
    }
    DataControlSelection selection;
    // Four words are the minimum: "offer primary hello text/plain" gives content "hello" and one
    // type. The command line is split at spaces, so content is a single word and everything after
    // it is a type.
    if (args.at(0) == QLatin1String("offer") && args.size() >= 4) {
        selection.content = args.at(2).toUtf8();
        selection.types = args.mid(3);
        selection.isSet = true;
    } else if (args.at(0) != QLatin1String("clear") || args.size() != 2) {
        return usage;
    }
    // For "clear" the selection is still default constructed, which announces an empty one. Either
    // command cancels a client's source that held this selection.
    setSelection(primary, selection);
    return QString();
}

void DataControlGlobal::cut(bool error)
{
    // Clients are collected first because destroying one runs managerGone, which changes
    // m_managers. Managers of clients A, A and B give A and B, so no client is destroyed twice.
    QList<wl_client *> clients;
    for (struct ::wl_resource *manager : qAsConst(m_managers)) {
        wl_client *client = wl_resource_get_client(manager);
        if (!clients.contains(client)) {
            clients.append(client);
        }
    }
    for (wl_client *client : qAsConst(clients)) {
        if (error) {
            // libwayland-server sends the error and drops the client.
            for (struct ::wl_resource *manager : qAsConst(m_managers)) {
                if (wl_resource_get_client(manager) == client) {
                    wl_resource_post_error(manager, 0, "cut by the test");
                    break;
                }
            }
        } else {
            // Closes the socket; the client's resources go with it.
            wl_client_destroy(client);
        }
    }
}

// Both client requests and test commands end here. The old source is noted before it is
// overwritten, then told it was cancelled, and finally the devices learn the new state.
void DataControlGlobal::setSelection(bool primary, const DataControlSelection &selection)
{
    DataControlSelection &current = this->selection(primary);
    struct ::wl_resource *replaced = current.source;
    current = selection;
    // Setting the same source again must not cancel it, as it still owns the selection.
    if (replaced && replaced != selection.source) {
        wl_resource_post_event(replaced, CancelledEvent);
    }
    announce(primary);
}

void DataControlGlobal::announce(bool primary)
{
    const QList<struct ::wl_resource *> devices = m_devices;
    for (struct ::wl_resource *device : devices) {
        if (!primary || wl_resource_get_version(device) >= m_interfaces.primarySince) {
            announce(device, primary);
        }
    }
}

// Event order matters: the offer is introduced, then its types are listed, and only then does the
// selection event refer to it. Each device gets an offer of its own, since an offer belongs to one
// client.
void DataControlGlobal::announce(struct ::wl_resource *device, bool primary)
{
    const DataControlSelection &selection = this->selection(primary);
    struct ::wl_resource *offer = nullptr;
    if (selection.isSet) {
        // Id 0 makes libwayland-server pick an id from its own range, as no client asked for this
        // object.
        offer =
            wl_resource_create(wl_resource_get_client(device), m_interfaces.offer, wl_resource_get_version(device), 0);
        wl_resource_set_implementation(offer, &Handlers::offerHandlers, this, &Handlers::offerGone);
        // Stores what the offer stands for, so that receive can serve it and sourceDestroyed can
        // find it.
        m_offers.insert(offer, selection);
        wl_resource_post_event(device, DataOfferEvent, offer);
        const QStringList types = selection.source ? m_sourceTypes.value(selection.source) : selection.types;
        for (const QString &type : types) {
            wl_resource_post_event(offer, OfferTypeEvent, type.toUtf8().constData());
        }
    }
    // A null offer tells the client that this selection is empty.
    wl_resource_post_event(device, primary ? PrimarySelectionEvent : SelectionEvent, offer);
}

// Called while the source is being destroyed, so nothing may be posted to it and no pointer to it
// may remain.
void DataControlGlobal::sourceDestroyed(struct ::wl_resource *source)
{
    // Offers whose source is gone serve nothing.
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
        if (it.value().source == source) {
            it.value().source = nullptr;
            // Without this, receive would take the offer for one with content set by command, now
            // that its source is null.
            it.value().isSet = false;
        }
    }
    // The selection a destroyed source held is empty now.
    for (const bool primary : {false, true}) {
        if (selection(primary).source == source) {
            // Assigned directly, because setSelection would post a cancelled event to the dying
            // source. One source may hold both selections, so each is checked and announced on its
            // own.
            selection(primary) = DataControlSelection();
            announce(primary);
        }
    }
}
