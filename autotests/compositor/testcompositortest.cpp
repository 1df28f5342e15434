// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Checks the shared test compositor itself with a Qt client: windows and
// their titles, keyboard focus, key events with modifiers, the key-state
// global at the chosen version, request records and command errors.
#include "testcompositor.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "qwayland-org-tavo-brun-keystate.h"
#include <wayland-client.h>

namespace {

// Keeps one pair for each press, with the modifiers the event carried at that moment. Releases are
// not overridden, so the size of presses counts presses alone.
class KeyRecorder : public QWindow
{
public:
    QList<QPair<int, Qt::KeyboardModifiers>> presses;

protected:
    void keyPressEvent(QKeyEvent *event) override { presses.append(qMakePair(event->key(), event->modifiers())); }
};

// A bare proxy of the key-state global, bound by hand through the registry.
class RawKeyState : public QtWayland::org_tavo_brun_keystate
{
public:
    // Filled in the order the events are dispatched, which happens inside the round trips on the
    // queue the proxy belongs to.
    QList<QPair<uint32_t, uint32_t>> events;

protected:
    void org_tavo_brun_keystate_stateChanged(uint32_t key, uint32_t state) override
    {
        events.append(qMakePair(key, state));
    }
};

// What one round trip on the registry gathers. A keystateName still 0 afterwards means the global
// was not announced; versions keeps the last version seen for an interface announced twice.
struct Registry
{
    uint32_t keystateName = 0;
    uint32_t keystateVersion = 0;
    QHash<QByteArray, uint32_t> versions;
};

void onGlobal(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
{
    static_cast<Registry *>(data)->versions.insert(interface, version);
    if (qstrcmp(interface, "org_tavo_brun_keystate") == 0) {
        static_cast<Registry *>(data)->keystateName = name;
        static_cast<Registry *>(data)->keystateVersion = version;
    }
}

// Nothing here depends on removals, but the listener needs the entry: libwayland aborts when an
// event arrives for a null handler.
void onGlobalRemove(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// Returns Qt's own connection, so it needs the QGuiApplication on the wayland platform. Qt owns
// the display; callers must not disconnect it.
wl_display *clientDisplay()
{
    return static_cast<wl_display *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

} // namespace

// The slots run in the order declared and share m_window: the first one shows and titles it, and
// the focus and key tests then address that same window as "first window" or 0. Moving or running
// one of those alone leaves no window to focus.
class TestCompositorTest : public QObject
{
    Q_OBJECT
public:
    explicit TestCompositorTest(TestCompositor *compositor) : m_compositor(compositor) { }

private Q_SLOTS:
    void windowTitleIsRecorded();
    void focusActivatesWindow();
    void keyEventsCarryModifiers_data();
    void keyEventsCarryModifiers();
    void keystateGlobalAtChosenVersion();
    void badCommands_data();
    void badCommands();

private:
    // Not owned; it lives in main() and outlives this object.
    TestCompositor *m_compositor;
    KeyRecorder m_window;
};

void TestCompositorTest::windowTitleIsRecorded()
{
    m_window.setTitle(QStringLiteral("first window"));
    m_window.resize(100, 100);
    m_window.show();
    // No race with show(): a record that arrived before the wait began also counts.
    QVERIFY(m_compositor->waitForRecord(QStringLiteral("window 0 created")));
    QVERIFY(m_compositor->waitForRecord(QStringLiteral("window 0 title first window")));
}

void TestCompositorTest::focusActivatesWindow()
{
    QVERIFY(m_compositor->command(QStringLiteral("focus first window")));
    // The reply to a command only says that the compositor has handled it. Qt learns of the focus
    // change from its own event loop, so the check has to be retried.
    QTRY_COMPARE(QGuiApplication::focusWindow(), &m_window);
    QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    QString error;
    QVERIFY(!m_compositor->command(QStringLiteral("key press 30"), &error));
    QCOMPARE(error, QStringLiteral("no keyboard focus"));
    QVERIFY(m_compositor->command(QStringLiteral("focus 0")));
    QTRY_COMPARE(QGuiApplication::focusWindow(), &m_window);
}

void TestCompositorTest::keyEventsCarryModifiers_data()
{
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<int>("expectedModifiers");
    // evdev codes: 42 Shift_L, 29 Control_L, 56 Alt_L; the key pressed is 30 (A).
    QTest::newRow("plain") << QList<int>() << int(Qt::NoModifier);
    QTest::newRow("shift") << QList<int> {42} << int(Qt::ShiftModifier);
    QTest::newRow("ctrl+alt") << QList<int> {29, 56} << int(Qt::ControlModifier | Qt::AltModifier);
}

// The held keys go down first, then A is pressed and released, then the held keys come up, so that
// the next row starts with no modifier down. The releases cannot alter the result, as the
// modifiers were stored at the press.
void TestCompositorTest::keyEventsCarryModifiers()
{
    QFETCH(QList<int>, held);
    QFETCH(int, expectedModifiers);
    QVERIFY(m_compositor->command(QStringLiteral("focus 0")));
    QTRY_COMPARE(QGuiApplication::focusWindow(), &m_window);
    m_window.presses.clear();
    for (int code : qAsConst(held)) {
        QVERIFY(m_compositor->command(QStringLiteral("key press %1").arg(code)));
    }
    // The held keys are presses too. For "ctrl+alt" this waits for 2 of them before clearing, so
    // that only A is left to count; one arriving after the clear would make the final size 2 or
    // more. With nothing held it passes at once.
    QTRY_COMPARE(m_window.presses.size(), held.size());
    m_window.presses.clear();
    QVERIFY(m_compositor->command(QStringLiteral("key press 30")));
    QVERIFY(m_compositor->command(QStringLiteral("key release 30")));
    for (int code : qAsConst(held)) {
        QVERIFY(m_compositor->command(QStringLiteral("key release %1").arg(code)));
    }
    QTRY_COMPARE(m_window.presses.size(), 1);
    QCOMPARE(m_window.presses.at(0).first, int(Qt::Key_A));
    QCOMPARE(int(m_window.presses.at(0).second), expectedModifiers);
}

void TestCompositorTest::keystateGlobalAtChosenVersion()
{
    wl_display *display = clientDisplay();
    QVERIFY(display);
    Registry registry;
    // A queue of its own keeps these events away from Qt's dispatching, so handlers run only in
    // the round trips below.
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    // The registry is created through the wrapper and so starts on the queue. Moving it after
    // creation would leave a gap in which its events could land on Qt's queue. Objects bound from
    // the registry inherit the queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *wlRegistry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(wlRegistry, &registryListener, &registry);
    // One round trip is enough: the globals are announced before the compositor answers the sync
    // behind it.
    QVERIFY(wl_display_roundtrip_queue(display, queue) >= 0);
    QVERIFY(registry.keystateName != 0);
    QCOMPARE(registry.keystateVersion, 2u);
    // The fixed globals, and none of the optional ones not asked for.
    // Qt's compositor offers wl_seat at version 4: no wl_seat.release.
    QCOMPARE(registry.versions.value("wl_seat"), 4u);
    QVERIFY(registry.versions.contains("xdg_wm_base"));
    QVERIFY(registry.versions.contains("wl_output"));
    QVERIFY(!registry.versions.contains("zwlr_data_control_manager_v1"));
    QVERIFY(!registry.versions.contains("zwp_keyboard_shortcuts_inhibit_manager_v1"));

    // Set before the bind, so that the later fetch has a value other than 0 to show.
    QVERIFY(m_compositor->command(QStringLiteral("keystate 1 2")));
    RawKeyState keystate;
    keystate.init(wlRegistry, int(registry.keystateName), 2);
    QVERIFY(m_compositor->waitForRecord(QStringLiteral("bind org_tavo_brun_keystate 2")));

    m_compositor->clearRecords();
    keystate.fetchStates();
    QVERIFY(wl_display_roundtrip_queue(display, queue) >= 0);
    QVERIFY(m_compositor->waitForRecord(QStringLiteral("request org_tavo_brun_keystate fetchStates")));
    using Event = QPair<uint32_t, uint32_t>;
    // One event for each of the keys 0, 1 and 2, in that order; only key 1 was given a state, 2,
    // by the command above.
    QCOMPARE(keystate.events, (QList<Event> {{0, 0}, {1, 2}, {2, 0}}));

    // Values outside the enumerations go out as they are and are not kept.
    keystate.events.clear();
    QVERIFY(m_compositor->command(QStringLiteral("keystate 7 9")));
    QVERIFY(wl_display_roundtrip_queue(display, queue) >= 0);
    QCOMPARE(keystate.events, (QList<Event> {{7, 9}}));

    // The proxies and the wrapper go before the queue they are attached to, which must outlive
    // them.
    keystate.destroy();
    QVERIFY(m_compositor->waitForRecord(QStringLiteral("request org_tavo_brun_keystate destroy")));
    wl_registry_destroy(wlRegistry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
}

void TestCompositorTest::badCommands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown") << QStringLiteral("frobnicate") << QStringLiteral("unknown command frobnicate");
    QTest::newRow("no such window") << QStringLiteral("focus 5") << QStringLiteral("no window 5");
    QTest::newRow("key without code") << QStringLiteral("key press")
                                      << QStringLiteral("usage: key press|release <evdev code>");
    QTest::newRow("key action") << QStringLiteral("key hold 30")
                                << QStringLiteral("usage: key press|release <evdev code>");
    QTest::newRow("key code") << QStringLiteral("key press A")
                              << QStringLiteral("usage: key press|release <evdev code>");
    QTest::newRow("keystate arity") << QStringLiteral("keystate 1") << QStringLiteral("usage: keystate <key> <state>");
}

// A row passes only if the command is refused with exactly the expected text.
void TestCompositorTest::badCommands()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    QString reply;
    QVERIFY(!m_compositor->command(line, &reply));
    QCOMPARE(reply, error);
    // The compositor keeps serving after an error.
    QVERIFY(m_compositor->command(QStringLiteral("sync")));
}

int main(int argc, char **argv)
{
    // Declared first so that it is destroyed last, after the window and the application have
    // closed their side of the connection.
    TestCompositor compositor;
    // The version 2 here is the one keystateGlobalAtChosenVersion() expects, and asking for no
    // other global is what its checks for absent ones rely on.
    if (!compositor.start({QStringLiteral("org_tavo_brun_keystate=2")})) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestCompositorTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "testcompositortest.moc"
