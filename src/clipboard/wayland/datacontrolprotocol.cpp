// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolprotocol_p.h"

#include "wayland-ext-data-control-v1-client-protocol.h"
#include "wayland-wlr-data-control-unstable-v1-client-protocol.h"

namespace SolvaneClipboard {

namespace {

// A generated binding's object is a wl_proxy under another name, as the
// bindings themselves treat it.
template<typename Object>
wl_proxy *untyped(Object *object)
{
    // Only the pointer's type changes here, so a null stays null: a selection event without an
    // offer reaches its handler as a null proxy.
    return reinterpret_cast<wl_proxy *>(object);
}

// The way back from untyped(). Nothing checks the cast, so a proxy may only go to functions of the
// table whose calls created it; one from the other protocol would compile just as well and be sent
// the wrong interface's requests.
template<typename Object>
Object *typed(wl_proxy *proxy)
{
    return reinterpret_cast<Object *>(proxy);
}

// Recovers the listener that one of the listenTo functions registered as the proxy's user data.
// Events has to be the type used there, as a cast from a void pointer checks nothing.
template<typename Events>
const DataControlListener<Events> &listenerOf(void *data)
{
    return *static_cast<const DataControlListener<Events> *>(data);
}

// The generated bindings of one protocol, by the wrappers' names for them.
struct Standard
{
    using Manager = ext_data_control_manager_v1;
    using Device = ext_data_control_device_v1;
    using Source = ext_data_control_source_v1;
    using Offer = ext_data_control_offer_v1;
    using DeviceListener = ext_data_control_device_v1_listener;
    using SourceListener = ext_data_control_source_v1_listener;
    using OfferListener = ext_data_control_offer_v1_listener;
    // These constants keep the exact signature of each binding, so a call in Calls with a wrong
    // argument type fails to compile.
    static constexpr auto createDataSource = &ext_data_control_manager_v1_create_data_source;
    static constexpr auto getDataDevice = &ext_data_control_manager_v1_get_data_device;
    static constexpr auto destroyManager = &ext_data_control_manager_v1_destroy;
    static constexpr auto addDeviceListener = &ext_data_control_device_v1_add_listener;
    static constexpr auto setSelection = &ext_data_control_device_v1_set_selection;
    static constexpr auto setPrimarySelection = &ext_data_control_device_v1_set_primary_selection;
    static constexpr auto destroyDevice = &ext_data_control_device_v1_destroy;
    static constexpr auto addSourceListener = &ext_data_control_source_v1_add_listener;
    static constexpr auto offer = &ext_data_control_source_v1_offer;
    static constexpr auto destroySource = &ext_data_control_source_v1_destroy;
    static constexpr auto addOfferListener = &ext_data_control_offer_v1_add_listener;
    static constexpr auto receive = &ext_data_control_offer_v1_receive;
    static constexpr auto destroyOffer = &ext_data_control_offer_v1_destroy;
};

// Calls looks these members up by name, so both protocol structs need the same set: a request that
// Calls uses and one struct lacks stops that instantiation from compiling.
struct Wlroots
{
    using Manager = zwlr_data_control_manager_v1;
    using Device = zwlr_data_control_device_v1;
    using Source = zwlr_data_control_source_v1;
    using Offer = zwlr_data_control_offer_v1;
    using DeviceListener = zwlr_data_control_device_v1_listener;
    using SourceListener = zwlr_data_control_source_v1_listener;
    using OfferListener = zwlr_data_control_offer_v1_listener;
    static constexpr auto createDataSource = &zwlr_data_control_manager_v1_create_data_source;
    static constexpr auto getDataDevice = &zwlr_data_control_manager_v1_get_data_device;
    static constexpr auto destroyManager = &zwlr_data_control_manager_v1_destroy;
    static constexpr auto addDeviceListener = &zwlr_data_control_device_v1_add_listener;
    static constexpr auto setSelection = &zwlr_data_control_device_v1_set_selection;
    // The wlroots protocol has this request from version 2 on, unlike the standard one, which
    // starts with it.
    static constexpr auto setPrimarySelection = &zwlr_data_control_device_v1_set_primary_selection;
    static constexpr auto destroyDevice = &zwlr_data_control_device_v1_destroy;
    static constexpr auto addSourceListener = &zwlr_data_control_source_v1_add_listener;
    static constexpr auto offer = &zwlr_data_control_source_v1_offer;
    static constexpr auto destroySource = &zwlr_data_control_source_v1_destroy;
    static constexpr auto addOfferListener = &zwlr_data_control_offer_v1_add_listener;
    static constexpr auto receive = &zwlr_data_control_offer_v1_receive;
    static constexpr auto destroyOffer = &zwlr_data_control_offer_v1_destroy;
};

// The table entries of protocol P: each passes its call on to P's binding.
template<typename P>
struct Calls
{
    using Manager = typename P::Manager;
    using Device = typename P::Device;
    using Source = typename P::Source;
    using Offer = typename P::Offer;

    // The new proxy is the caller's, to be given up through destroySource() of the same table.
    static wl_proxy *createDataSource(wl_proxy *manager)
    {
        return untyped(P::createDataSource(typed<Manager>(manager)));
    }
    // The seat needs no cast, since wl_seat belongs to the core protocol and is the same type for
    // both bindings.
    static wl_proxy *getDataDevice(wl_proxy *manager, wl_seat *seat)
    {
        return untyped(P::getDataDevice(typed<Manager>(manager), seat));
    }
    static void destroyManager(wl_proxy *manager) { P::destroyManager(typed<Manager>(manager)); }

    static void listenToDevice(wl_proxy *device, DataControlListener<DataControlDeviceEvents> *listener)
    {
        using Events = DataControlDeviceEvents;
        // Static because libwayland keeps the pointer to this struct and copies nothing. The
        // lambdas capture nothing, as they must to become plain function pointers, so all state
        // arrives through data. Their order is the order of the events in the protocol; dataOffer,
        // selection and primarySelection have the same signature, so swapping them would compile
        // and misroute events.
        static const typename P::DeviceListener forward {
            [](void *data, Device *self, Offer *offer) {
                // The offer is a brand-new proxy whose type events follow at once. The handler has
                // to call listenToOffer() before it returns, because libwayland drops events for a
                // proxy without a listener.
                listenerOf<Events>(data).events->dataOffer(listenerOf<Events>(data).data, untyped(self),
                                                           untyped(offer));
            },
            [](void *data, Device *self, Offer *offer) {
                // A null offer means that the selection is empty.
                listenerOf<Events>(data).events->selection(listenerOf<Events>(data).data, untyped(self),
                                                           untyped(offer));
            },
            [](void *data, Device *self) {
                listenerOf<Events>(data).events->finished(listenerOf<Events>(data).data, untyped(self));
            },
            [](void *data, Device *self, Offer *offer) {
                listenerOf<Events>(data).events->primarySelection(listenerOf<Events>(data).data, untyped(self),
                                                                  untyped(offer));
            },
        };
        // A proxy takes a single listener: a second call for the same device leaves the first in
        // place.
        P::addDeviceListener(typed<Device>(device), &forward, listener);
    }
    // A null source clears the selection. Any other source can be set only once, for either
    // selection; using it again is a protocol error, which ends the whole connection.
    static void setSelection(wl_proxy *device, wl_proxy *source)
    {
        P::setSelection(typed<Device>(device), typed<Source>(source));
    }
    // The bound version is not checked here, so the caller has to compare it with
    // primarySelectionSince first.
    static void setPrimarySelection(wl_proxy *device, wl_proxy *source)
    {
        P::setPrimarySelection(typed<Device>(device), typed<Source>(source));
    }
    static void destroyDevice(wl_proxy *device) { P::destroyDevice(typed<Device>(device)); }

    static void listenToSource(wl_proxy *source, DataControlListener<DataControlSourceEvents> *listener)
    {
        using Events = DataControlSourceEvents;
        static const typename P::SourceListener forward {
            [](void *data, Source *self, const char *mimeType, int32_t fd) {
                // The descriptor passes to the handler, which has to close it, as nothing here
                // does. The type string lives only as long as this call, so a handler that needs
                // it later has to copy it.
                listenerOf<Events>(data).events->send(listenerOf<Events>(data).data, untyped(self), mimeType, fd);
            },
            [](void *data, Source *self) {
                // The source proxy still exists after this event and stays allocated until
                // destroySource() is called.
                listenerOf<Events>(data).events->cancelled(listenerOf<Events>(data).data, untyped(self));
            },
        };
        P::addSourceListener(typed<Source>(source), &forward, listener);
    }
    // Called once for each type, and before the source is set as a selection: the protocol treats
    // a later offer as an error.
    static void offer(wl_proxy *source, const char *mimeType) { P::offer(typed<Source>(source), mimeType); }
    static void destroySource(wl_proxy *source) { P::destroySource(typed<Source>(source)); }

    static void listenToOffer(wl_proxy *offer, DataControlListener<DataControlOfferEvents> *listener)
    {
        using Events = DataControlOfferEvents;
        static const typename P::OfferListener forward {
            [](void *data, Offer *self, const char *mimeType) {
                // Comes once per type, with a string that is valid only during the call.
                listenerOf<Events>(data).events->offer(listenerOf<Events>(data).data, untyped(self), mimeType);
            },
        };
        P::addOfferListener(typed<Offer>(offer), &forward, listener);
    }
    static void receive(wl_proxy *offer, const char *mimeType, int32_t fd)
    {
        // libwayland sends a duplicate of fd, so the caller still owns its own. For a pipe, it has
        // to close that write end, or its read would never see the end of the data.
        P::receive(typed<Offer>(offer), mimeType, fd);
    }
    static void destroyOffer(wl_proxy *offer) { P::destroyOffer(typed<Offer>(offer)); }
};

// Fills the table by position, in the order of DataControlProtocol's fields. Entries with equal
// signatures, such as setSelection and setPrimarySelection or the destroy functions, can be
// swapped without a compile error.
template<typename P>
DataControlProtocol protocol(const char *managerName, uint32_t version, uint32_t primarySelectionSince,
                             const wl_interface *manager)
{
    using C = Calls<P>;
    return {managerName,
            version,
            primarySelectionSince,
            manager,
            &C::createDataSource,
            &C::getDataDevice,
            &C::destroyManager,
            &C::listenToDevice,
            &C::setSelection,
            &C::setPrimarySelection,
            &C::destroyDevice,
            &C::listenToSource,
            &C::offer,
            &C::destroySource,
            &C::listenToOffer,
            &C::receive,
            &C::destroyOffer};
}

} // namespace

const QVector<DataControlProtocol> &dataControlProtocols()
{
    // Built on the first call and kept until the process exits, so references to its entries stay
    // valid. The two numbers are the highest version and the one that brings the primary
    // selection: a wlroots manager bound at version 1 has none, as 1 < 2, while the standard one
    // has it at version 1.
    static const QVector<DataControlProtocol> protocols {
        protocol<Standard>("ext_data_control_manager_v1", 1, 1, &ext_data_control_manager_v1_interface),
        protocol<Wlroots>("zwlr_data_control_manager_v1", 2, 2, &zwlr_data_control_manager_v1_interface),
    };
    return protocols;
}

} // namespace SolvaneClipboard
