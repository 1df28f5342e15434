#ifndef DATACONTROLGLOBAL_H
#define DATACONTROLGLOBAL_H

#include "testglobal.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QWaylandCompositorExtensionTemplate>

#include "qwayland-server-wlr-data-control-unstable-v1.h"

class DataControlGlobal;

// What a selection (clipboard or primary) holds: nothing, a client's source,
// or content the test gave the compositor.
struct DataControlSelection
{
    struct ::wl_resource *source = nullptr;
    QStringList types;
    QByteArray content;
    bool isSet = false;
};

class DataControlOffers : public QtWaylandServer::zwlr_data_control_offer_v1
{
public:
    explicit DataControlOffers(DataControlGlobal &global) : m_global(global) { }
    // A new offer of selection for the client of device, announced on device.
    struct ::wl_resource *create(struct ::wl_resource *device, const DataControlSelection &selection);
    void sendOffer(struct ::wl_resource *offer, const QString &type) { send_offer(offer, type); }
    // Offers whose source is gone serve nothing.
    void forgetSource(struct ::wl_resource *source);

protected:
    void zwlr_data_control_offer_v1_destroy_resource(Resource *resource) override;
    void zwlr_data_control_offer_v1_receive(Resource *resource, const QString &mime_type, int32_t fd) override;
    void zwlr_data_control_offer_v1_destroy(Resource *resource) override;

private:
    DataControlGlobal &m_global;
    QHash<struct ::wl_resource *, DataControlSelection> m_offers;
};

class DataControlSources : public QtWaylandServer::zwlr_data_control_source_v1
{
public:
    explicit DataControlSources(DataControlGlobal &global) : m_global(global) { }
    void create(struct ::wl_client *client, uint32_t id, int version);
    QStringList types(struct ::wl_resource *source) const { return m_types.value(source); }
    void sendSend(struct ::wl_resource *source, const QString &type, int32_t fd) { send_send(source, type, fd); }
    void sendCancelled(struct ::wl_resource *source) { send_cancelled(source); }

protected:
    void zwlr_data_control_source_v1_destroy_resource(Resource *resource) override;
    void zwlr_data_control_source_v1_offer(Resource *resource, const QString &mime_type) override;
    void zwlr_data_control_source_v1_destroy(Resource *resource) override;

private:
    DataControlGlobal &m_global;
    QHash<struct ::wl_resource *, QStringList> m_types;
};

class DataControlDevices : public QtWaylandServer::zwlr_data_control_device_v1
{
public:
    explicit DataControlDevices(DataControlGlobal &global) : m_global(global) { }
    void create(struct ::wl_client *client, uint32_t id, int version);
    // Tells every device (primary: of version 2 or more) what a selection holds.
    void announce(bool primary);
    void announce(struct ::wl_resource *device, bool primary);

protected:
    void zwlr_data_control_device_v1_set_selection(Resource *resource, struct ::wl_resource *source) override;
    void zwlr_data_control_device_v1_set_primary_selection(Resource *resource, struct ::wl_resource *source) override;
    void zwlr_data_control_device_v1_destroy(Resource *resource) override;

private:
    DataControlGlobal &m_global;
};

// A zwlr_data_control_manager_v1 global that keeps one clipboard and one
// primary selection for all its clients. It records
//   request zwlr_data_control_manager_v1 get_data_device id <id>
//   request zwlr_data_control_manager_v1 create_data_source id <id>
//   request zwlr_data_control_manager_v1 destroy
//   request zwlr_data_control_device_v1 set_selection source <id>|none
//   request zwlr_data_control_device_v1 set_primary_selection source <id>|none
//   request zwlr_data_control_device_v1 destroy id <id>
//   request zwlr_data_control_source_v1 offer id <id> <type>
//   request zwlr_data_control_source_v1 destroy id <id>
//   request zwlr_data_control_offer_v1 receive <type>
//   request zwlr_data_control_offer_v1 destroy
// (ids are the client's object ids) and answers
//   datacontrol offer clipboard|primary CONTENT TYPE...
//                          the compositor owns the selection with those types,
//                          serving CONTENT (one word) for each
//   datacontrol clear clipboard|primary
//                          the selection is empty
// Like a real compositor, it cancels the source a new selection replaces and
// announces every change, a client's own source included, to every device.
class DataControlGlobal : public QWaylandCompositorExtensionTemplate<DataControlGlobal>,
                          public QtWaylandServer::zwlr_data_control_manager_v1,
                          public CommandHandler
{
    Q_OBJECT
public:
    DataControlGlobal(QWaylandCompositor *compositor, int version);

    void initialize() override;
    QString handleCommand(const QStringList &args) override;

    static QObject *create(QWaylandCompositor *compositor, int version);
    static CommandHandler *handler(QObject *global);

    DataControlSelection &selection(bool primary) { return primary ? m_primary : m_clipboard; }
    // Makes selection the content of a mode: cancels a replaced source and
    // tells every device.
    void setSelection(bool primary, const DataControlSelection &selection);
    void sourceDestroyed(struct ::wl_resource *source);

    DataControlOffers m_offers;
    DataControlSources m_sources;
    DataControlDevices m_devices;

protected:
    void zwlr_data_control_manager_v1_bind_resource(Resource *resource) override;
    void zwlr_data_control_manager_v1_create_data_source(Resource *resource, uint32_t id) override;
    void zwlr_data_control_manager_v1_get_data_device(Resource *resource, uint32_t id,
                                                      struct ::wl_resource *seat) override;
    void zwlr_data_control_manager_v1_destroy(Resource *resource) override;

private:
    QWaylandCompositor *m_compositor;
    int m_version;
    DataControlSelection m_clipboard;
    DataControlSelection m_primary;
};

#endif
