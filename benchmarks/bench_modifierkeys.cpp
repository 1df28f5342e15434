// X11 modifier state: the time from starting `xdotool keydown shift` until
// VelModifierKeyInfo reports the press, against a bare Xlib listener of the
// keyboard extension's state notifications on its own connection, timed from
// the same start in the same run.
#include "benchutil.h"

#include "velmodifierkeyinfo.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Listens for XKB StateNotify on a connection of its own, in a thread of its
// own, and notes when Shift goes down and up.
class BareXkbListener
{
public:
    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            return false;
        }
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(m_display, &opcode, &m_eventBase, &error, &major, &minor)) {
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

    std::atomic<qint64> m_pressedAt {0};
    std::atomic<qint64> m_releasedAt {0};

private:
    void run()
    {
        pollfd fd {ConnectionNumber(m_display), POLLIN, 0};
        while (!m_stop) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != m_eventBase) {
                    continue;
                }
                const auto *xkb = reinterpret_cast<const XkbEvent *>(&event);
                if (xkb->any.xkb_type == XkbStateNotify) {
                    const qint64 at = nowNs();
                    if (xkb->state.mods & ShiftMask) {
                        m_pressedAt = at;
                    } else {
                        m_releasedAt = at;
                    }
                }
            }
            poll(&fd, 1, 50);
        }
    }

    Display *m_display = nullptr;
    int m_eventBase = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Runs the event loop until pred() holds or a second has passed.
template<typename Pred>
bool waitFor(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    VelModifierKeyInfo info;
    qint64 oursPressedAt = 0;
    QObject::connect(&info, &VelModifierKeyInfo::keyPressed, [&](Qt::Key key, bool pressed) {
        if (key == Qt::Key_Shift && pressed) {
            oursPressedAt = nowNs();
        }
    });

    BareXkbListener bare;
    if (!bare.start()) {
        std::fprintf(stderr, "bench_modifierkeys: no X server with XKB\n");
        return 1;
    }

    std::vector<double> ours, peer;
    for (int i = 0; i < 40; ++i) {
        oursPressedAt = 0;
        bare.m_pressedAt = 0;
        const qint64 start = nowNs();
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")});
        const bool both = waitFor([&] {
            return oursPressedAt != 0 && bare.m_pressedAt != 0;
        });
        if (both) {
            ours.push_back((oursPressedAt - start) / 1e6);
            peer.push_back((bare.m_pressedAt - start) / 1e6);
        }
        bare.m_releasedAt = 0;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
        waitFor([&] {
            return bare.m_releasedAt != 0 && !info.isKeyPressed(Qt::Key_Shift);
        });
    }
    bare.stop();
    if (ours.empty()) {
        std::fprintf(stderr, "bench_modifierkeys: no key press arrived\n");
        return 1;
    }
    Bench::row(QStringLiteral("X11 modifier state, xdotool press to keyPressed (vs a bare Xlib XKB listener), median"),
               median(ours), median(peer), "ms", Bench::Goal::AtMost, 1.2);
    return 0;
}
