// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// WaylandInhibition and the recorder on the test compositor, which records
// every keyboard-shortcuts-inhibit request it receives.
#include "testcompositor.h"
#include "waylandinhibition_p.h"

#include <KeySequenceRecorder>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <memory>

// Compares the requests a client sends with the text lines the compositor records for them. The
// expected lines are built from the live surface id of each window, so they can only be made while
// that window has its surface. Each test starts with two exposed windows and an emptied record
// list, acts on inhibitions or a recorder, calls sync() and then counts matching lines. Counts add
// up within a test, because only init() clears the list.
static const QString bindRecord = QStringLiteral("bind zwp_keyboard_shortcuts_inhibit_manager_v1 1");
static const QString managerDestroyRecord = QStringLiteral("request zwp_keyboard_shortcuts_inhibit_manager_v1 destroy");

// A wl_surface is a wl_proxy underneath, and its object id is the same number on both ends of the
// connection, which lets a client window be matched to a compositor record. Returns 0, the null id
// in Wayland, for a window without a surface.
static uint32_t surfaceId(QWindow *window)
{
    auto *surface =
        static_cast<wl_proxy *>(QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    return surface ? wl_proxy_get_id(surface) : 0;
}

// For a window whose surface has id 20 this gives a line ending in "inhibit_shortcuts surface 20".
static QString inhibitRecord(QWindow *window)
{
    return QStringLiteral("request zwp_keyboard_shortcuts_inhibit_manager_v1 inhibit_shortcuts surface ") +
        QString::number(surfaceId(window));
}

// The record names the surface, not the inhibitor object, so withdrawals for the two windows can
// be told apart.
static QString inhibitorDestroyRecord(QWindow *window)
{
    return QStringLiteral("request zwp_keyboard_shortcuts_inhibitor_v1 destroy surface ") +
        QString::number(surfaceId(window));
}

class WaylandInhibitionTest : public QObject
{
    Q_OBJECT
public:
    explicit WaylandInhibitionTest(TestCompositor *compositor) : m_compositor(compositor) { }

private:
    // Not owned: it lives in main() and outlasts the test object.
    TestCompositor *const m_compositor;
    std::unique_ptr<QWindow> m_window;
    std::unique_ptr<QWindow> m_otherWindow;

    // The window is shown but perhaps not exposed yet; init() waits for that.
    static std::unique_ptr<QWindow> shownWindow(const QString &title)
    {
        auto window = std::make_unique<QWindow>();
        window->setTitle(title);
        window->resize(200, 100);
        window->show();
        return window;
    }

    // Matches whole lines, so surface 2 is not confused with surface 20. Call sync() first, or
    // requests still on their way are missed.
    int count(const QString &record) const { return m_compositor->records().count(record); }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void init()
    {
        m_window = shownWindow(QStringLiteral("first"));
        m_otherWindow = shownWindow(QStringLiteral("second"));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_otherWindow.get()));
        // With id 0 the expected records would name no real surface, and the checks for a count of
        // zero would pass without testing anything.
        QVERIFY(surfaceId(m_window.get()) != 0);
        // Sync before clearing, so that late requests from showing the windows, or from the
        // previous test, do not land in this test's records.
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();
    }
    void cleanup()
    {
        m_window.reset();
        m_otherWindow.reset();
        QVERIFY(m_compositor->sync());
    }

    // The manager is bound before the constructor returns.
    void managerBoundAtOnce()
    {
        WaylandInhibition inhibition(m_window.get());
        QVERIFY(inhibition.manager()->isInitialized());
        QVERIFY(inhibition.manager()->isActive());
        // The two checks above come before this sync, so the test's own round trip cannot be what
        // completed the bind.
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(bindRecord), 1);
    }

    // Repeated calls must collapse into one request each way: the protocol treats a second
    // inhibitor for the same surface and seat as an error, which would end the connection.
    void oneRequestForTwoEnables()
    {
        WaylandInhibition inhibition(m_window.get());
        QVERIFY(!inhibition.shortcutsAreInhibited());
        inhibition.enableInhibition();
        inhibition.enableInhibition();
        QVERIFY(inhibition.shortcutsAreInhibited());
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(inhibitRecord(m_window.get())), 1);

        inhibition.disableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
        inhibition.disableInhibition();
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(inhibitorDestroyRecord(m_window.get())), 1);

        // The next recording asks again.
        inhibition.enableInhibition();
        QVERIFY(m_compositor->sync());
        // The total is 2 because the request from the first enable is still in the records.
        QCOMPARE(count(inhibitRecord(m_window.get())), 2);
        inhibition.disableInhibition();
    }

    // Requested is what counts, not the compositor's answer.
    void inhibitedBeforeActiveAndAfterInactive()
    {
        WaylandInhibition inhibition(m_window.get());
        inhibition.enableInhibition();
        QVERIFY(m_compositor->sync());
        const ShortcutsInhibitor *inhibitor = inhibition.manager()->inhibitor(m_window.get());
        QVERIFY(inhibitor);
        // This compositor does not activate an inhibitor by itself; it does so on the commands
        // below, which makes the state before the answer testable.
        QVERIFY(!inhibitor->isActive());
        QVERIFY(inhibition.shortcutsAreInhibited());

        QVERIFY(m_compositor->command(QStringLiteral("inhibitor active")));
        // The answer arrives as an event, so the event loop has to run before the state changes.
        QTRY_VERIFY(inhibitor->isActive());
        QVERIFY(inhibition.shortcutsAreInhibited());

        QVERIFY(m_compositor->command(QStringLiteral("inhibitor inactive")));
        QTRY_VERIFY(!inhibitor->isActive());
        QVERIFY(inhibition.shortcutsAreInhibited());

        inhibition.disableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
        QVERIFY(!inhibition.manager()->inhibitor(m_window.get()));
    }

    // Two windows share one manager; it goes with the last inhibition and
    // takes the inhibitors still recorded with it.
    void sharedManager()
    {
        auto first = std::make_unique<WaylandInhibition>(m_window.get());
        auto second = std::make_unique<WaylandInhibition>(m_otherWindow.get());
        QCOMPARE(first->manager(), second->manager());
        first->enableInhibition();
        second->enableInhibition();
        QVERIFY(first->shortcutsAreInhibited());
        QVERIFY(second->shortcutsAreInhibited());
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(bindRecord), 1);
        QCOMPARE(count(inhibitRecord(m_window.get())), 1);
        QCOMPARE(count(inhibitRecord(m_otherWindow.get())), 1);

        // Destroying one inhibition leaves its window's inhibitor with the
        // manager; another inhibition of that window may withdraw it.
        first.reset();
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(inhibitorDestroyRecord(m_window.get())), 0);
        QVERIFY(second->manager()->isInhibited(m_window.get()));

        // A snapshot of the records, so that mid() below leaves only what the last inhibition sent
        // while being destroyed.
        const QStringList before = m_compositor->records();
        second.reset();
        QVERIFY(m_compositor->sync());
        const QStringList after = m_compositor->records().mid(before.size());
        QCOMPARE(after.count(managerDestroyRecord), 1);
        QCOMPARE(after.count(inhibitorDestroyRecord(m_window.get())), 1);
        QCOMPARE(after.count(inhibitorDestroyRecord(m_otherWindow.get())), 1);
        // One manager and two inhibitors make exactly three requests. The manager's must come
        // first; the order of the two inhibitors is left open.
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.first(), managerDestroyRecord);

        // A new inhibition binds a new manager.
        WaylandInhibition again(m_window.get());
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(bindRecord), 2);
    }

    // Covers a QWindow that was never shown, and so has no surface, and a null window. Enabling
    // must leave both uninhibited and send nothing.
    void windowWithoutSurface()
    {
        QWindow notCreated;
        WaylandInhibition inhibition(&notCreated);
        inhibition.enableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());

        WaylandInhibition noWindow(nullptr);
        noWindow.enableInhibition();
        QVERIFY(!noWindow.shortcutsAreInhibited());
        noWindow.disableInhibition();

        QVERIFY(m_compositor->sync());
        // There is no surface id to build an exact record from, so this looks for the request
        // name. The bind record is still allowed: its interface name contains "shortcuts_inhibit",
        // not "inhibit_shortcuts".
        for (const QString &record : m_compositor->records()) {
            QVERIFY2(!record.contains(QLatin1String("inhibit_shortcuts")), qPrintable(record));
        }
    }

    // The recorder holds an inhibitor exactly while it records.
    void recorderInhibitsWhileRecording_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("finished") << QStringLiteral("finish");
        QTest::newRow("cancelled") << QStringLiteral("cancel");
        QTest::newRow("recorder destroyed") << QStringLiteral("destroy");
        QTest::newRow("window rebound") << QStringLiteral("rebind");
    }
    void recorderInhibitsWhileRecording()
    {
        QFETCH(QString, end);
        auto recorder = std::make_unique<KeySequenceRecorder>(m_window.get());
        // Lets the single F7 of the "finished" row end the recording at once.
        recorder->setMultiKeyShortcutsAllowed(false);
        QVERIFY(m_compositor->sync());
        // Constructing the recorder already binds the manager; the inhibitor is requested only by
        // startRecording().
        QCOMPARE(count(bindRecord), 1);

        recorder->startRecording();
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(inhibitRecord(m_window.get())), 1);
        QCOMPARE(count(inhibitorDestroyRecord(m_window.get())), 0);

        if (end == QLatin1String("finish")) {
            QTest::keyClick(m_window.get(), Qt::Key_F7);
            QVERIFY(!recorder->isRecording());
        } else if (end == QLatin1String("cancel")) {
            recorder->cancelRecording();
        } else if (end == QLatin1String("destroy")) {
            // Leaves the pointer null, which the last check uses to tell this row from the others.
            recorder.reset();
        } else if (end == QLatin1String("rebind")) {
            // The old window's inhibitor must be withdrawn, so the check below still counts
            // records for m_window.
            recorder->setWindow(m_otherWindow.get());
        }
        QVERIFY(m_compositor->sync());
        QCOMPARE(count(inhibitorDestroyRecord(m_window.get())), 1);
        // The manager lives as long as the recorder, not the recording: finishing, cancelling and
        // rebinding expect 0 destroy requests, destroying the recorder expects 1.
        QCOMPARE(count(managerDestroyRecord), recorder ? 0 : 1);
    }
};

int main(int argc, char **argv)
{
    TestCompositor compositor;
    // Offers the inhibit manager to clients. This has to happen before QGuiApplication is
    // constructed, since that is when Qt connects to the compositor.
    if (!compositor.start({QStringLiteral("zwp_keyboard_shortcuts_inhibit_manager_v1=1")})) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    WaylandInhibitionTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "waylandinhibitiontest.moc"
