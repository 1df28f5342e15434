// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLPROTOCOL_P_H
#define DATACONTROLPROTOCOL_P_H

#include <QVector>

#include <cstdint>

struct wl_interface;
struct wl_proxy;
struct wl_seat;

namespace SolvaneClipboard {

// The events of the data-control objects that the wrappers handle, on
// untyped proxies, so that one handler serves both protocols.
struct DataControlOfferEvents
{
    void (*offer)(void *data, wl_proxy *offer, const char *mimeType);
};

struct DataControlSourceEvents
{
    void (*send)(void *data, wl_proxy *source, const char *mimeType, int32_t fd);
    void (*cancelled)(void *data, wl_proxy *source);
};

struct DataControlDeviceEvents
{
    void (*dataOffer)(void *data, wl_proxy *device, wl_proxy *offer);
    void (*selection)(void *data, wl_proxy *device, wl_proxy *offer);
    void (*finished)(void *data, wl_proxy *device);
    void (*primarySelection)(void *data, wl_proxy *device, wl_proxy *offer);
};

// Where a proxy's events go: the handlers and the data they get. It has to
// live as long as the proxy.
template<typename Events>
struct DataControlListener
{
    const Events *events;
    void *data;
};

// One data-control protocol as the wrappers see it: its requests and
// listeners, each a call of the protocol's generated bindings, so that the
// compiler checks the opcodes and arguments of both protocols; the
// interface to bind, and the version that brings the primary selection.
// The standard protocol and the wlroots one have the same requests and
// events, so one set of wrappers speaks both through this table.
struct DataControlProtocol
{
    const char *managerName;
    uint32_t version; // the highest version the wrappers speak
    uint32_t primarySelectionSince;
    const wl_interface *manager;

    wl_proxy *(*createDataSource)(wl_proxy *manager);
    wl_proxy *(*getDataDevice)(wl_proxy *manager, wl_seat *seat);
    void (*destroyManager)(wl_proxy *manager);

    void (*listenToDevice)(wl_proxy *device, DataControlListener<DataControlDeviceEvents> *listener);
    void (*setSelection)(wl_proxy *device, wl_proxy *source);
    void (*setPrimarySelection)(wl_proxy *device, wl_proxy *source);
    void (*destroyDevice)(wl_proxy *device);

    void (*listenToSource)(wl_proxy *source, DataControlListener<DataControlSourceEvents> *listener);
    void (*offer)(wl_proxy *source, const char *mimeType);
    void (*destroySource)(wl_proxy *source);

    void (*listenToOffer)(wl_proxy *offer, DataControlListener<DataControlOfferEvents> *listener);
    void (*receive)(wl_proxy *offer, const char *mimeType, int32_t fd);
    void (*destroyOffer)(wl_proxy *offer);
};

// The protocols the clipboard binds, the preferred first: the standard one,
// then the wlroots one it succeeds.
const QVector<DataControlProtocol> &dataControlProtocols();

} // namespace SolvaneClipboard

#endif
