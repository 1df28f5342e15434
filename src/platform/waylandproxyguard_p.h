// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDPROXYGUARD_P_H
#define WAYLANDPROXYGUARD_P_H

class QObject;

// Keeps objects that own Wayland proxies from outliving the Wayland
// connection.
//
// The toolkit's Wayland connection, and the integration that client
// extensions reach into from their destructors, die with the application
// object. An object that owns proxies (a client extension, or anything that
// sends requests from its destructor) and is deleted after that point
// touches freed memory. Every such owner registers itself here once; those
// still alive when the application object starts its destruction are
// deleted then, newest first, while the connection still works.
//
// Holders keep a registered owner through a QPointer (the early deletion
// clears it) and treat a null owner as "nothing to tear down". GUI thread
// only.
namespace WaylandProxyGuard {

// Deletes owner when the application object goes away, unless it is gone
// by then. Call it from the owner's constructor.
void deleteBeforeDisconnect(QObject *owner);

} // namespace WaylandProxyGuard

#endif
