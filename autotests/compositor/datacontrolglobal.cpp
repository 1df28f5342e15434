#include "datacontrolglobal.h"

#include "controlchannel.h"

#include <QWaylandCompositor>

#include <unistd.h>

static const char managerInterface[] = "zwlr_data_control_manager_v1";
static const char deviceInterface[] = "zwlr_data_control_device_v1";
static const char sourceInterface[] = "zwlr_data_control_source_v1";
static const char offerInterface[] = "zwlr_data_control_offer_v1";

static QString idArgs(struct ::wl_resource *resource)
{
    return QStringLiteral("id ") + QString::number(wl_resource_get_id(resource));
}

static QString sourceArgs(struct ::wl_resource *source)
{
    return source ? QStringLiteral("source ") + QString::number(wl_resource_get_id(source)) : QStringLiteral("none");
}

// DataControlOffers

struct ::wl_resource *DataControlOffers::create(struct ::wl_resource *device, const DataControlSelection &selection)
{
    Resource *resource = add(wl_resource_get_client(device), wl_resource_get_version(device));
    m_offers.insert(resource->handle, selection);
    return resource->handle;
}

void DataControlOffers::forgetSource(struct ::wl_resource *source)
{
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
        if (it.value().source == source) {
            it.value().source = nullptr;
            it.value().isSet = false;
        }
    }
}

void DataControlOffers::zwlr_data_control_offer_v1_destroy_resource(Resource *resource)
{
    m_offers.remove(resource->handle);
}

void DataControlOffers::zwlr_data_control_offer_v1_receive(Resource *resource, const QString &mime_type, int32_t fd)
{
    ControlChannel::recordRequest(offerInterface, "receive", mime_type);
    const DataControlSelection offer = m_offers.value(resource->handle);
    if (offer.source) {
        m_global.m_sources.sendSend(offer.source, mime_type, fd);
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

void DataControlOffers::zwlr_data_control_offer_v1_destroy(Resource *resource)
{
    ControlChannel::recordRequest(offerInterface, "destroy");
    wl_resource_destroy(resource->handle);
}

// DataControlSources

void DataControlSources::create(struct ::wl_client *client, uint32_t id, int version)
{
    Resource *resource = add(client, int(id), version);
    m_types.insert(resource->handle, QStringList());
}

void DataControlSources::zwlr_data_control_source_v1_destroy_resource(Resource *resource)
{
    m_types.remove(resource->handle);
    m_global.sourceDestroyed(resource->handle);
}

void DataControlSources::zwlr_data_control_source_v1_offer(Resource *resource, const QString &mime_type)
{
    ControlChannel::recordRequest(sourceInterface, "offer", idArgs(resource->handle) + QLatin1Char(' ') + mime_type);
    m_types[resource->handle].append(mime_type);
}

void DataControlSources::zwlr_data_control_source_v1_destroy(Resource *resource)
{
    ControlChannel::recordRequest(sourceInterface, "destroy", idArgs(resource->handle));
    wl_resource_destroy(resource->handle);
}

// DataControlDevices

void DataControlDevices::create(struct ::wl_client *client, uint32_t id, int version)
{
    Resource *resource = add(client, int(id), version);
    // A new device learns what the selections hold, as from a real compositor.
    announce(resource->handle, false);
    if (version >= 2) {
        announce(resource->handle, true);
    }
}

void DataControlDevices::announce(bool primary)
{
    const auto resources = resourceMap();
    for (Resource *resource : resources) {
        if (!primary || wl_resource_get_version(resource->handle) >= 2) {
            announce(resource->handle, primary);
        }
    }
}

void DataControlDevices::announce(struct ::wl_resource *device, bool primary)
{
    const DataControlSelection &selection = m_global.selection(primary);
    struct ::wl_resource *offer = nullptr;
    if (selection.isSet) {
        offer = m_global.m_offers.create(device, selection);
        send_data_offer(device, offer);
        const QStringList types = selection.source ? m_global.m_sources.types(selection.source) : selection.types;
        for (const QString &type : types) {
            m_global.m_offers.sendOffer(offer, type);
        }
    }
    if (primary) {
        send_primary_selection(device, offer);
    } else {
        send_selection(device, offer);
    }
}

void DataControlDevices::zwlr_data_control_device_v1_set_selection(Resource *resource, struct ::wl_resource *source)
{
    Q_UNUSED(resource)
    ControlChannel::recordRequest(deviceInterface, "set_selection", sourceArgs(source));
    DataControlSelection selection;
    selection.source = source;
    selection.isSet = source != nullptr;
    m_global.setSelection(false, selection);
}

void DataControlDevices::zwlr_data_control_device_v1_set_primary_selection(Resource *resource,
                                                                           struct ::wl_resource *source)
{
    Q_UNUSED(resource)
    ControlChannel::recordRequest(deviceInterface, "set_primary_selection", sourceArgs(source));
    DataControlSelection selection;
    selection.source = source;
    selection.isSet = source != nullptr;
    m_global.setSelection(true, selection);
}

void DataControlDevices::zwlr_data_control_device_v1_destroy(Resource *resource)
{
    ControlChannel::recordRequest(deviceInterface, "destroy", idArgs(resource->handle));
    wl_resource_destroy(resource->handle);
}

// DataControlGlobal

DataControlGlobal::DataControlGlobal(QWaylandCompositor *compositor, int version)
    : QWaylandCompositorExtensionTemplate<DataControlGlobal>(compositor),
      m_offers(*this),
      m_sources(*this),
      m_devices(*this),
      m_compositor(compositor),
      m_version(version)
{ }

void DataControlGlobal::initialize()
{
    QWaylandCompositorExtensionTemplate<DataControlGlobal>::initialize();
    init(m_compositor->display(), m_version);
}

QObject *DataControlGlobal::create(QWaylandCompositor *compositor, int version)
{
    return new DataControlGlobal(compositor, version);
}

CommandHandler *DataControlGlobal::handler(QObject *global)
{
    return static_cast<DataControlGlobal *>(global);
}

QString DataControlGlobal::handleCommand(const QStringList &args)
{
    const QString usage = QStringLiteral("usage: datacontrol offer clipboard|primary CONTENT TYPE... | "
                                         "datacontrol clear clipboard|primary");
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
    if (args.at(0) == QLatin1String("offer") && args.size() >= 4) {
        selection.content = args.at(2).toUtf8();
        selection.types = args.mid(3);
        selection.isSet = true;
    } else if (args.at(0) != QLatin1String("clear") || args.size() != 2) {
        return usage;
    }
    setSelection(primary, selection);
    return QString();
}

void DataControlGlobal::setSelection(bool primary, const DataControlSelection &selection)
{
    DataControlSelection &current = this->selection(primary);
    struct ::wl_resource *replaced = current.source;
    current = selection;
    if (replaced && replaced != selection.source) {
        m_sources.sendCancelled(replaced);
    }
    m_devices.announce(primary);
}

void DataControlGlobal::sourceDestroyed(struct ::wl_resource *source)
{
    m_offers.forgetSource(source);
    // The selection a destroyed source held is empty now.
    for (const bool primary : {false, true}) {
        if (selection(primary).source == source) {
            selection(primary) = DataControlSelection();
            m_devices.announce(primary);
        }
    }
}

void DataControlGlobal::zwlr_data_control_manager_v1_bind_resource(Resource *resource)
{
    ControlChannel::write(QStringLiteral("bind ") + QLatin1String(managerInterface) + QLatin1Char(' ') +
                          QString::number(wl_resource_get_version(resource->handle)));
}

void DataControlGlobal::zwlr_data_control_manager_v1_create_data_source(Resource *resource, uint32_t id)
{
    m_sources.create(resource->client(), id, wl_resource_get_version(resource->handle));
    ControlChannel::recordRequest(managerInterface, "create_data_source", QStringLiteral("id ") + QString::number(id));
}

void DataControlGlobal::zwlr_data_control_manager_v1_get_data_device(Resource *resource, uint32_t id,
                                                                     struct ::wl_resource *seat)
{
    Q_UNUSED(seat)
    ControlChannel::recordRequest(managerInterface, "get_data_device", QStringLiteral("id ") + QString::number(id));
    m_devices.create(resource->client(), id, wl_resource_get_version(resource->handle));
}

void DataControlGlobal::zwlr_data_control_manager_v1_destroy(Resource *resource)
{
    ControlChannel::recordRequest(managerInterface, "destroy");
    wl_resource_destroy(resource->handle);
}
