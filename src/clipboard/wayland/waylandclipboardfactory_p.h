// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDCLIPBOARDFACTORY_P_H
#define WAYLANDCLIPBOARDFACTORY_P_H

class QObject;
class VelSystemClipboard;

namespace SolvaneClipboard {

// The Wayland backend, owned by parent, or null when the compositor offers
// no data-control protocol this library speaks.
VelSystemClipboard *createWaylandClipboard(QObject *parent);

} // namespace SolvaneClipboard

#endif
