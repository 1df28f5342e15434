// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// X11 modifier state, measured on the library rather than on the tools:
//
// - Latency: a thread on an X connection of its own presses Shift through
//   XTest and notes a steady clock; the receivers note the same clock when
//   the press arrives: a bare Xlib listener of the keyboard extension's
//   state notifications on a thread and connection of its own, a native
//   event filter on the toolkit's connection that runs before any other
//   (the floor for anything on that connection), and
//   VelModifierKeyInfo::keyPressed. Medians and 90th percentiles over a few
//   hundred presses.
// - Keymap changes: the GUI time the modifier-key objects spend on one
//   mapping change, with 1 and with 100 objects alive.
// - Creating a first object (none other alive: it sets up the provider and
//   reads the keymap) and the 100th.
// - Reading the server's keymap through xkbcommon-x11 against Xlib's
//   whole keyboard description.
#include "benchutil.h"

#include "velmodifierkeyinfo.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The native event filter's result argument changed type with Qt 6.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using NativeResult = qintptr;
#else
using NativeResult = long;
#endif

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

int xkbEventBase(Display *display)
{
    int opcode = 0, eventBase = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    return XkbQueryExtension(display, &opcode, &eventBase, &error, &major, &minor) ? eventBase : -1;
}

// Listens for XKB StateNotify on a connection and thread of its own and
// notes when Shift goes down.
class BareXkbListener
{
public:
    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || (m_eventBase = xkbEventBase(m_display)) < 0) {
            return false;
        }
        XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
        XSync(m_display, False);
        m_thread = std::thread([this] {
            run();
        });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }

    std::atomic<qint64> pressedAt {0};

private:
    void run()
    {
        pollfd fd {ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                const auto *xkb = reinterpret_cast<const XkbEvent *>(&event);
                if (event.type == m_eventBase && xkb->any.xkb_type == XkbStateNotify && (xkb->state.mods & ShiftMask)) {
                    pressedAt = nowNs();
                }
            }
            poll(&fd, 1, 20);
        }
    }

    Display *m_display = nullptr;
    int m_eventBase = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// A native event filter on the toolkit's connection. Installed last, it
// runs before every other filter: nothing there can see an event earlier.
// Installed first, it runs after them all.
class XkbEventClock : public QAbstractNativeEventFilter
{
public:
    explicit XkbEventClock(int eventBase) : m_eventBase(eventBase) { }
    bool nativeEventFilter(const QByteArray &type, void *message, NativeResult *) override
    {
        const auto *bytes = static_cast<const uint8_t *>(message);
        if (type != "xcb_generic_event_t" || (bytes[0] & 0x7f) != m_eventBase) {
            return false;
        }
        const qint64 now = nowNs();
        if (bytes[1] == XkbStateNotify && (bytes[9] & ShiftMask)) {
            shiftAt = now;
        } else if (bytes[1] == XkbMapNotify) {
            mapAt = now;
            ++maps;
        }
        return false;
    }

    qint64 shiftAt = 0;
    qint64 mapAt = 0;
    int maps = 0;

private:
    const int m_eventBase;
};

// Runs the event loop until pred() holds or two seconds have passed.
template<typename Pred>
bool waitFor(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > 2000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Presses and releases Shift through XTest on a connection of its own, in
// a thread of its own, one press each time the GUI asks for it.
class XTestTyper
{
public:
    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!m_display || !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            return false;
        }
        m_shift = XKeysymToKeycode(m_display, XK_Shift_L);
        m_thread = std::thread([this] {
            run();
        });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }
    // Asks for a press (true) or a release; sentAt is noted when it went out.
    void request(bool press)
    {
        sentAt = 0;
        m_request = press ? 1 : 2;
    }

    std::atomic<qint64> sentAt {0};

private:
    void run()
    {
        while (!m_stop) {
            const int request = m_request.exchange(0);
            if (request == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            XTestFakeKeyEvent(m_display, m_shift, request == 1, CurrentTime);
            const qint64 at = nowNs();
            XFlush(m_display);
            sentAt = at;
        }
    }

    Display *m_display = nullptr;
    KeyCode m_shift = 0;
    std::atomic<int> m_request {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Changes the keymap from a connection of its own: the keysyms of one
// keycode are written back unchanged, which still makes the server send
// its map notifications.
bool touchKeymap(Display *display)
{
    const KeyCode code = XKeysymToKeycode(display, XK_Hyper_L);
    int perCode = 0;
    KeySym *syms = XGetKeyboardMapping(display, code, 1, &perCode);
    if (!syms) {
        return false;
    }
    XChangeKeyboardMapping(display, code, perCode, syms, 1);
    XFree(syms);
    XSync(display, False);
    return true;
}

// The GUI time of one keymap change, in ms: from the first filter on the
// toolkit's connection to the last, summed over the change's notifications.
double keymapChangeMs(Display *display, XkbEventClock &first, XkbEventClock &last)
{
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        first.maps = last.maps = 0;
        double total = 0;
        qint64 seen = 0;
        if (!touchKeymap(display)) {
            return -1;
        }
        // One change reaches the toolkit once per device; take every one
        // that arrives within a short while.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (last.maps != seen) {
                seen = last.maps;
                total += (last.mapAt - first.mapAt) / 1e6;
            }
        }
        if (seen == 0) {
            return -1;
        }
        runs.push_back(total);
    }
    return percentile(runs, 0.5);
}

// The median time, in ms, of reading the core keyboard's keymap on a
// connection of the bench's own: through xkbcommon-x11 (the provider's
// way) and, as the peer, Xlib's whole keyboard description.
bool keymapReadMs(double *xkbcommonMs, double *xlibMs)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    Display *display = XOpenDisplay(nullptr);
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    bool ok = connection && !xcb_connection_has_error(connection) && display && context &&
        xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    const int32_t device = ok ? xkb_x11_get_core_keyboard_device_id(connection) : -1;
    std::vector<double> ours, peer;
    for (int i = 0; ok && device >= 0 && i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        xkb_keymap *keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        ok = keymap != nullptr;
        xkb_keymap_unref(keymap);
        timer.restart();
        XkbDescPtr xkb = XkbGetKeyboard(display, XkbAllComponentsMask, XkbUseCoreKbd);
        peer.push_back(timer.nsecsElapsed() / 1e6);
        if (xkb) {
            XkbFreeKeyboard(xkb, 0, True);
        }
    }
    xkb_context_unref(context);
    if (display) {
        XCloseDisplay(display);
    }
    if (connection) {
        xcb_disconnect(connection);
    }
    *xkbcommonMs = percentile(ours, 0.5);
    *xlibMs = percentile(peer, 0.5);
    return ok && !ours.empty();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Display *own = XOpenDisplay(nullptr);
    const int eventBase = own ? xkbEventBase(own) : -1;
    if (eventBase < 0) {
        std::fprintf(stderr, "bench_modifierkeys: no X server with XKB\n");
        return 1;
    }

    // Installed before any modifier-key object: runs after their filters.
    XkbEventClock last(eventBase);
    app.installNativeEventFilter(&last);

    // The provider goes with the last object: each object created while
    // no other is alive sets up a provider anew and reads the keymap.
    std::vector<double> firstRuns;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer creating;
        creating.start();
        auto first = std::make_unique<VelModifierKeyInfo>();
        firstRuns.push_back(creating.nsecsElapsed() / 1e6);
    }
    const double firstMs = percentile(firstRuns, 0.5);
    auto info = std::make_unique<VelModifierKeyInfo>();
    qint64 signalAt = 0;
    QObject::connect(info.get(), &VelModifierKeyInfo::keyPressed, [&](Qt::Key key, bool pressed) {
        if (key == Qt::Key_Shift && pressed) {
            signalAt = nowNs();
        }
    });
    // Installed after the object: runs before everything else.
    XkbEventClock first(eventBase);
    app.installNativeEventFilter(&first);

    BareXkbListener bare;
    XTestTyper typer;
    if (!bare.start() || !typer.start()) {
        std::fprintf(stderr, "bench_modifierkeys: no XTest or no second connection\n");
        return 1;
    }

    std::vector<double> ours, floor, peer;
    for (int i = 0; i < 300; ++i) {
        signalAt = 0;
        first.shiftAt = 0;
        bare.pressedAt = 0;
        typer.request(true);
        const bool all = waitFor([&] {
            return signalAt != 0 && first.shiftAt != 0 && bare.pressedAt != 0 && typer.sentAt != 0;
        });
        if (all) {
            const qint64 sent = typer.sentAt;
            ours.push_back((signalAt - sent) / 1e6);
            floor.push_back((first.shiftAt - sent) / 1e6);
            peer.push_back((bare.pressedAt - sent) / 1e6);
        }
        typer.request(false);
        waitFor([&] {
            return typer.sentAt != 0 && !info->isKeyPressed(Qt::Key_Shift);
        });
    }
    typer.stop();
    bare.stop();
    if (ours.size() < 100) {
        std::fprintf(stderr, "bench_modifierkeys: only %zu of 300 presses arrived\n", ours.size());
        return 1;
    }
    for (double fraction : {0.5, 0.9}) {
        const char *which = fraction == 0.5 ? "median" : "90th percentile";
        Bench::row(QStringLiteral("X11 modifier state, XTest press to keyPressed (vs the first native filter on the "
                                  "toolkit's connection), %1 of %2")
                       .arg(QLatin1String(which))
                       .arg(ours.size()),
                   percentile(ours, fraction), percentile(floor, fraction), "ms", Bench::Goal::AtMost, 1.05);
    }
    // For reference: what the toolkit's own delivery costs against a
    // listener that has a connection and thread to itself.
    Bench::row(QStringLiteral("X11 modifier state, toolkit's first native filter (vs a bare Xlib XKB thread), median"),
               percentile(floor, 0.5), percentile(peer, 0.5), "ms", Bench::Goal::AtMost, 10);

    // Keymap changes with 1 and with 100 objects alive.
    const double oneObject = keymapChangeMs(own, first, last);
    std::vector<std::unique_ptr<VelModifierKeyInfo>> more;
    for (int i = 0; i < 98; ++i) {
        more.push_back(std::make_unique<VelModifierKeyInfo>());
    }
    QElapsedTimer creating;
    creating.start();
    more.push_back(std::make_unique<VelModifierKeyInfo>());
    const double hundredthMs = creating.nsecsElapsed() / 1e6;
    const double hundredObjects = keymapChangeMs(own, first, last);
    if (oneObject < 0 || hundredObjects < 0) {
        std::fprintf(stderr, "bench_modifierkeys: no map notification arrived\n");
        return 1;
    }
    // The process's very first one also fills xkbcommon-x11's cache of the
    // server's atom names: one sample.
    Bench::row(QStringLiteral("Creating the process's first modifier-key object on X11 (vs a limit of 1 ms), one run"),
               firstRuns.front(), 1.0, "ms", Bench::Goal::AtMost, 1.0);
    Bench::row(
        QStringLiteral("Creating the first modifier-key object on X11, none other alive (vs a limit of 1 ms), median"),
        firstMs, 1.0, "ms", Bench::Goal::AtMost, 1.0);
    Bench::row(QStringLiteral("X11 keymap change, GUI time with 1 modifier-key object (vs a limit of 0.5 ms), median"),
               oneObject, 0.5, "ms", Bench::Goal::AtMost, 1.0);
    Bench::row(QStringLiteral("X11 keymap change, GUI time with 100 modifier-key objects (vs with 1), median"),
               hundredObjects, oneObject, "ms", Bench::Goal::AtMost, 1.5);
    Bench::row(QStringLiteral("Creating the 100th modifier-key object (vs a limit of 1 ms)"), hundredthMs, 1.0, "ms",
               Bench::Goal::AtMost, 1.0);
    double xkbcommonMs = 0, xlibMs = 0;
    if (!keymapReadMs(&xkbcommonMs, &xlibMs)) {
        std::fprintf(stderr, "bench_modifierkeys: cannot read the keymap through xkbcommon-x11\n");
        return 1;
    }
    // For reference: the provider's keymap read against Xlib's.
    Bench::row(QStringLiteral("X11 keymap read through xkbcommon-x11 (vs XkbGetKeyboard with every component), median"),
               xkbcommonMs, xlibMs, "ms", Bench::Goal::AtMost, 1.0);
    more.clear();
    info.reset();
    XCloseDisplay(own);
    return 0;
}
