// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_PLATFORM_P_H
#define SOLVANE_PLATFORM_P_H

// The one place where the library reaches past Qt's public API: the private
// binding slot of QWaylandClientExtension, the platform native interface's
// Wayland objects and the X11 display. Every call is checked, and a failure
// is reported as a warning in the solvane category and as a null return, so
// a Qt update that moves one of these shows up in the log rather than as a
// silently missing feature. The differences between Qt 5 and Qt 6 in this
// area live here too, so the rest of the code has no version branches.

#include <QString>
#include <QtGlobal>

class QWaylandClientExtension;
class QWindow;
struct wl_display;
struct wl_seat;
struct wl_surface;
typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace SolvanePlatform {

// The type of the result argument of QAbstractNativeEventFilter::nativeEventFilter.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using NativeEventResult = qintptr;
#else
using NativeEventResult = long;
#endif

// The signature of the QWaylandClientExtension slot that binds a global the
// compositor has announced: the private addRegistryListener() on Qt 5, the
// protected initialize() on Qt 6.
const char *waylandExtensionBindSlot();

// Binds extension to its global now, when the compositor has announced it,
// instead of on the next registry event. Returns false, with a warning, when
// the slot cannot be invoked.
bool bindWaylandExtension(QWaylandClientExtension *extension);

// The window system a Qt platform plugin talks to.
enum class Kind {
    Wayland,
    X11,
    Other,
};

// The window system of the platform plugin called name, as
// QGuiApplication::platformName() gives it (Qt lower-cases the requested
// name to the plugin's key): Wayland for "wayland" and every "wayland-..."
// variant, which differ only in how they get buffers (wayland-egl,
// wayland-brcm, wayland-xcomposite-egl, wayland-xcomposite-glx), X11 for
// "xcb" alone, Other for anything else. Every decision the library makes on
// the platform goes through here.
Kind kindOf(const QString &name);

// Whether the application runs on the Wayland or the X11 (xcb) platform:
// kindOf() of QGuiApplication::platformName().
bool isWayland();
bool isX11();

// Whether the compositor announces a seat, as its registry says at the time
// of the call (one round trip on a queue of its own); false off Wayland.
// Some compositors offer none at all (weston's headless backend).
bool waylandHasSeat();

// The toolkit's Wayland connection, its seat and the surface of a window;
// null when the application does not run on Wayland (and a warning when it
// does but the object cannot be had). The seat is also null, without a
// warning, when the compositor offers none (waylandHasSeat()): the toolkit is
// asked for it only when there is one.
struct ::wl_display *waylandDisplay();
struct ::wl_seat *waylandSeat();
struct ::wl_surface *waylandSurface(QWindow *window);

// The toolkit's X11 display and XCB connection; null off X11 (and a warning
// when on X11 but unavailable).
Display *x11Display();
xcb_connection_t *xcbConnection();

} // namespace SolvanePlatform

#endif
