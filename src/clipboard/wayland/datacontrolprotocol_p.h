// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLPROTOCOL_P_H
#define DATACONTROLPROTOCOL_P_H

#include <QVector>

#include <cstdint>

struct wl_interface;

namespace SolvaneClipboard {

// One data-control protocol as the wrappers see it. The standard protocol
// and the wlroots one have the same requests and events with the same
// opcodes and arguments, so one set of wrappers speaks both; only the
// interface descriptions and the version that brings the primary selection
// differ.
struct DataControlProtocol
{
    const char *managerName;
    uint32_t version; // the highest version the wrappers speak
    uint32_t primarySelectionSince;
    const wl_interface *manager;
    const wl_interface *device;
    const wl_interface *source;
    const wl_interface *offer;
};

// The protocols the clipboard binds, the preferred first: the standard one,
// then the wlroots one it succeeds.
const QVector<DataControlProtocol> &dataControlProtocols();

} // namespace SolvaneClipboard

#endif
