// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolprotocol_p.h"

#include "wayland-ext-data-control-v1-client-protocol.h"
#include "wayland-wlr-data-control-unstable-v1-client-protocol.h"

namespace SolvaneClipboard {

const QVector<DataControlProtocol> &dataControlProtocols()
{
    static const QVector<DataControlProtocol> protocols {
        {"ext_data_control_manager_v1", 1, 1, &ext_data_control_manager_v1_interface,
         &ext_data_control_device_v1_interface, &ext_data_control_source_v1_interface,
         &ext_data_control_offer_v1_interface},
        {"zwlr_data_control_manager_v1", 2, 2, &zwlr_data_control_manager_v1_interface,
         &zwlr_data_control_device_v1_interface, &zwlr_data_control_source_v1_interface,
         &zwlr_data_control_offer_v1_interface},
    };
    return protocols;
}

} // namespace SolvaneClipboard
