// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "solvane_platform_p.h"

#include "solvane_debug_p.h"
#include "waylandroundtrip_p.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QWindow>
#include <QtWaylandClient/QWaylandClientExtension>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <QX11Info>
#endif

namespace SolvanePlatform {

namespace {

// A named resource of the platform native interface, for the integration
// (window == nullptr) or for a window. Warns when the platform should have
// it but does not give it.
void *waylandResource(const char *name, QWindow *window)
{
    if (!isWayland()) {
        return nullptr;
    }
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native) {
        qCWarning(SOLVANE_LOG) << "The Wayland platform has no native interface; cannot get" << name;
        return nullptr;
    }
    void *resource =
        window ? native->nativeResourceForWindow(name, window) : native->nativeResourceForIntegration(name);
    if (!resource) {
        qCWarning(SOLVANE_LOG) << "The Wayland platform gave no" << name << (window ? "for the window" : "");
    }
    return resource;
}

// Counts the seats among the globals a registry announces.
void countSeat(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        ++*static_cast<int *>(data);
    }
}
void ignoreRemoval(void *, wl_registry *, uint32_t) { }
const wl_registry_listener seatCounter = {&countSeat, &ignoreRemoval};

} // namespace

const char *waylandExtensionBindSlot()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return "initialize()";
#else
    return "addRegistryListener()";
#endif
}

bool bindWaylandExtension(QWaylandClientExtension *extension)
{
    if (!extension) {
        return false;
    }
    const QMetaObject &meta = QWaylandClientExtension::staticMetaObject;
    const int index = meta.indexOfSlot(waylandExtensionBindSlot());
    if (index < 0) {
        qCWarning(SOLVANE_LOG) << "QWaylandClientExtension has no slot" << waylandExtensionBindSlot()
                               << "in this Qt; Wayland extensions bind only on later registry events";
        return false;
    }
    if (!meta.method(index).invoke(extension, Qt::DirectConnection)) {
        qCWarning(SOLVANE_LOG) << "Invoking QWaylandClientExtension::" << waylandExtensionBindSlot() << "failed";
        return false;
    }
    return true;
}

Kind kindOf(const QString &name)
{
    // A bare prefix test would also take a plugin merely named alike
    // ("waylandfoo"); the Wayland plugins are "wayland" and "wayland-" plus
    // their buffer integration.
    if (name == QLatin1String("wayland") || name.startsWith(QLatin1String("wayland-"))) {
        return Kind::Wayland;
    }
    if (name == QLatin1String("xcb")) {
        return Kind::X11;
    }
    return Kind::Other;
}

bool isWayland()
{
    return kindOf(QGuiApplication::platformName()) == Kind::Wayland;
}

bool isX11()
{
    return kindOf(QGuiApplication::platformName()) == Kind::X11;
}

struct ::wl_display *waylandDisplay()
{
    return static_cast<struct ::wl_display *>(waylandResource("wl_display", nullptr));
}

bool waylandHasSeat()
{
    struct ::wl_display *display = waylandDisplay();
    if (!display) {
        return false;
    }
    // A registry of its own, on a queue of its own, created through a
    // wrapper already on that queue: its globals are not dispatched on the
    // toolkit's queue (by the toolkit's thread, on Qt 6) before they are
    // counted here, and the toolkit's own dispatching is not run from here.
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<struct ::wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    int seats = 0;
    wl_registry_add_listener(registry, &seatCounter, &seats);
    const bool answered = roundTripWithin(display, queue, toolkitRoundTripMs);
    wl_registry_destroy(registry);
    wl_event_queue_destroy(queue);
    if (!answered) {
        qCWarning(SOLVANE_LOG, "The compositor did not list its globals within %d ms; taken as no seat",
                  toolkitRoundTripMs);
    }
    return answered && seats > 0;
}

struct ::wl_seat *waylandSeat()
{
    // The toolkit's lookup dereferences its default input device, which a
    // compositor without a seat (weston's headless backend) never gives it:
    // ask the compositor first.
    if (!waylandHasSeat()) {
        return nullptr;
    }
    return static_cast<struct ::wl_seat *>(waylandResource("wl_seat", nullptr));
}

struct ::wl_surface *waylandSurface(QWindow *window)
{
    if (!window) {
        return nullptr;
    }
    return static_cast<struct ::wl_surface *>(waylandResource("surface", window));
}

Display *x11Display()
{
    if (!isX11()) {
        return nullptr;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
#else
    Display *display = QX11Info::display();
#endif
    if (!display) {
        qCWarning(SOLVANE_LOG) << "The X11 platform gave no Xlib display";
    }
    return display;
}

xcb_connection_t *xcbConnection()
{
    if (!isX11()) {
        return nullptr;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
#else
    xcb_connection_t *connection = QX11Info::connection();
#endif
    if (!connection) {
        qCWarning(SOLVANE_LOG) << "The X11 platform gave no XCB connection";
    }
    return connection;
}

} // namespace SolvanePlatform
