// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLGLOBAL_H
#define DATACONTROLGLOBAL_H

#include "testglobal.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWaylandCompositor>

struct wl_client;
struct wl_global;
struct wl_interface;
struct wl_resource;

// The interfaces of one data-control protocol. The standard protocol and
// the wlroots one have the same requests and events with the same opcodes,
// so one global implements both.
struct DataControlInterfaces
{
    const wl_interface *manager;
    const wl_interface *device;
    const wl_interface *source;
    const wl_interface *offer;
    int primarySince; // the device version that has the primary selection
};

// What a selection (clipboard or primary) holds: nothing, a client's source,
// or content the test gave the compositor.
struct DataControlSelection
{
    struct ::wl_resource *source = nullptr;
    QStringList types;
    QByteArray content;
    bool isSet = false;
};

// A data-control manager global (zwlr_data_control_manager_v1 or
// ext_data_control_manager_v1) that keeps one clipboard and one primary
// selection for all its clients. It records, with INTERFACE the protocol's
// own interface names (zwlr_data_control_device_v1, ext_..._device_v1, ...)
//   bind <manager> <version>
//   request <manager> get_data_device id <id>
//   request <manager> create_data_source id <id>
//   request <manager> destroy
//   request <device> set_selection source <id>|none
//   request <device> set_primary_selection source <id>|none
//   request <device> destroy id <id>
//   request <source> offer id <id> <type>
//   request <source> destroy id <id>
//   request <offer> receive <type>
//   request <offer> destroy
// (ids are the client's object ids) and answers
//   datacontrol offer clipboard|primary CONTENT TYPE...
//                          the compositor owns the selection with those types,
//                          serving CONTENT (one word) for each
//   datacontrol clear clipboard|primary
//                          the selection is empty
//   datacontrol finish     every device gets finished
//   datacontrol withdraw   the global leaves the registry
//   datacontrol cut [error]
//                          every client that bound the manager is dropped:
//                          its socket closed, or (error) a protocol error
//                          posted on its manager
//   datacontrol stop-after-device
//                          after the next get_data_device, the compositor
//                          prints "stopped before get_registry" and stops
//                          itself (SIGSTOP) before it handles the next
//                          wl_display.get_registry of any client, so that
//                          a client sees a compositor that stops answering;
//                          SIGCONT resumes it
// Like a real compositor, it cancels the source a new selection replaces and
// announces every change, a client's own source included, to every device;
// a destroyed source empties the selection it held.
class DataControlGlobal : public QObject, public CommandHandler
{
    Q_OBJECT
public:
    DataControlGlobal(QWaylandCompositor *compositor, const DataControlInterfaces &interfaces, int version);
    ~DataControlGlobal() override;

    QString handleCommand(const QStringList &args) override;

    static QObject *createWlr(QWaylandCompositor *compositor, int version);
    static QObject *createExt(QWaylandCompositor *compositor, int version);
    static CommandHandler *handler(QObject *global);

private:
    struct Handlers;

    DataControlSelection &selection(bool primary) { return primary ? m_primary : m_clipboard; }
    // Makes selection the content of a mode: cancels a replaced source and
    // tells every device.
    void setSelection(bool primary, const DataControlSelection &selection);
    void announce(bool primary);
    void announce(struct ::wl_resource *device, bool primary);
    void sourceDestroyed(struct ::wl_resource *source);
    void cut(bool error);
    void record(const wl_interface *interface, const char *request, const QString &args = QString());

    QPointer<QWaylandCompositor> m_compositor;
    DataControlInterfaces m_interfaces;
    wl_global *m_global = nullptr;
    DataControlSelection m_clipboard;
    DataControlSelection m_primary;
    QList<struct ::wl_resource *> m_devices;
    QList<struct ::wl_resource *> m_managers;
    QHash<struct ::wl_resource *, QStringList> m_sourceTypes;
    QHash<struct ::wl_resource *, DataControlSelection> m_offers;
};

#endif
