// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The library's gateway to Qt private API and platform-native objects, run
// on each platform the library meets: offscreen, X11 (Xvfb) and Wayland
// (headless sway). It pins that the private binding slot still exists in
// the Qt at hand, that a bound extension is active at once, that each native
// object comes from the platform it belongs to and from no other, and that
// a failed lookup is reported in the solvane category; and that every name
// of a Wayland platform plugin gives the Wayland behaviour, xcb alone the X11
// one, to the library's platform-dependent classes as well (one run is under
// wayland-egl).
#include "solvane_platform_p.h"

#include "qwayland-wayland.h"
#include "velmodifierkeyinfo.h"
#include "velsystemclipboard.h"
#include "velsystemclipboard_p.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>
#include <QtWaylandClient/QWaylandClientExtension>

#include <wayland-client.h>

namespace SolvanePlatform {
char *toString(Kind kind)
{
    switch (kind) {
    case Kind::Wayland:
        return qstrdup("Wayland");
    case Kind::X11:
        return qstrdup("X11");
    case Kind::Other:
        break;
    }
    return qstrdup("Other");
}
} // namespace SolvanePlatform
Q_DECLARE_METATYPE(SolvanePlatform::Kind)

namespace {

// Messages of the solvane category while a capture lives.
class SolvaneMessages
{
public:
    SolvaneMessages()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&SolvaneMessages::handler);
    }
    ~SolvaneMessages() { qInstallMessageHandler(m_previous); }
    SolvaneMessages(const SolvaneMessages &) = delete;
    SolvaneMessages &operator=(const SolvaneMessages &) = delete;

    QStringList warnings() const { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "solvane") == 0) {
            s_messages.append(message);
        }
    }
    static QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
QStringList SolvaneMessages::s_messages;

// An extension for the seat: every compositor announces one.
class SeatExtension : public QWaylandClientExtensionTemplate<SeatExtension>, public QtWayland::wl_seat
{
public:
    SeatExtension() : QWaylandClientExtensionTemplate<SeatExtension>(1) { }
    ~SeatExtension() override
    {
        if (isInitialized()) {
            wl_seat_destroy(object());
        }
    }
    SeatExtension(const SeatExtension &) = delete;
    SeatExtension &operator=(const SeatExtension &) = delete;
};

// sway maps a window only once it has content.
class PaintedWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

} // namespace

class SolvanePlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindSlotExists();
    void kindOf_data();
    void kindOf();
    void platformDetection();
    void nativeObjectsOfThePlatform();
    void bindsAnnouncedGlobalAtOnce();
    void windowSurface();
    void failuresAreReported();
    // Last: the clipboard it creates lives on until the end.
    void backendsOfThePlatform();
};

void SolvanePlatformTest::bindSlotExists()
{
    // Qt 5 has only the private slot; Qt 6 replaced it with initialize().
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QCOMPARE(SolvanePlatform::waylandExtensionBindSlot(), "initialize()");
#else
    QCOMPARE(SolvanePlatform::waylandExtensionBindSlot(), "addRegistryListener()");
#endif
    const QMetaObject &meta = QWaylandClientExtension::staticMetaObject;
    const int index = meta.indexOfSlot(SolvanePlatform::waylandExtensionBindSlot());
    QVERIFY2(index >= 0, SolvanePlatform::waylandExtensionBindSlot());
    // Invoked with no arguments, it must take none.
    QCOMPARE(meta.method(index).parameterCount(), 0);
}

void SolvanePlatformTest::kindOf_data()
{
    using SolvanePlatform::Kind;
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");

    // The Wayland plugins of Qt 5 and Qt 6, whatever their buffer integration.
    QTest::newRow("wayland") << QStringLiteral("wayland") << Kind::Wayland;
    QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << Kind::Wayland;
    QTest::newRow("wayland-brcm") << QStringLiteral("wayland-brcm") << Kind::Wayland;
    QTest::newRow("wayland-xcomposite-egl") << QStringLiteral("wayland-xcomposite-egl") << Kind::Wayland;
    QTest::newRow("wayland-xcomposite-glx") << QStringLiteral("wayland-xcomposite-glx") << Kind::Wayland;
    QTest::newRow("xcb") << QStringLiteral("xcb") << Kind::X11;

    // Names that only look alike.
    QTest::newRow("waylandfoo") << QStringLiteral("waylandfoo") << Kind::Other;
    QTest::newRow("xwayland") << QStringLiteral("xwayland") << Kind::Other;
    QTest::newRow("xcb-egl") << QStringLiteral("xcb-egl") << Kind::Other;
    QTest::newRow("xcbx") << QStringLiteral("xcbx") << Kind::Other;
    QTest::newRow("x11") << QStringLiteral("x11") << Kind::Other;
    // Qt gives the plugin's own lower-case key, never the name as typed.
    QTest::newRow("Wayland") << QStringLiteral("Wayland") << Kind::Other;

    // Platforms with no window system shared with other clients.
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << Kind::Other;
    QTest::newRow("minimal") << QStringLiteral("minimal") << Kind::Other;
    QTest::newRow("eglfs") << QStringLiteral("eglfs") << Kind::Other;
    QTest::newRow("vnc") << QStringLiteral("vnc") << Kind::Other;
    QTest::newRow("empty") << QString() << Kind::Other;
}

void SolvanePlatformTest::kindOf()
{
    QFETCH(QString, name);
    QFETCH(SolvanePlatform::Kind, kind);
    QCOMPARE(SolvanePlatform::kindOf(name), kind);
}

void SolvanePlatformTest::platformDetection()
{
    // The run is on the plugin the environment asked for (wayland-egl in one
    // run), not on a fallback.
    const QString platform = QGuiApplication::platformName();
    QCOMPARE(platform, qEnvironmentVariable("QT_QPA_PLATFORM"));
    // The environment gives a compositor or an X server, never both.
    QCOMPARE(SolvanePlatform::isWayland(), qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    QCOMPARE(SolvanePlatform::isX11(), qEnvironmentVariableIsSet("DISPLAY"));
}

void SolvanePlatformTest::backendsOfThePlatform()
{
    // The classes that pick a backend by platform: on Wayland the clipboard
    // goes through data control (sway offers it), on X11 and elsewhere
    // through the toolkit; the modifier keys come from the keymap of the
    // seat or of the X server, and on any other platform none are known.
    const bool wayland = SolvanePlatform::isWayland();
    const bool x11 = SolvanePlatform::isX11();
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    QVERIFY(clipboard);
    QVERIFY(VelSystemClipboardPrivate::backend(clipboard));
    QCOMPARE(QByteArray(VelSystemClipboardPrivate::backend(clipboard)->metaObject()->className()),
             QByteArray(wayland ? "SolvaneClipboard::WaylandClipboard" : "SolvaneClipboard::QtClipboard"));

    const VelModifierKeyInfo info;
    if (wayland || x11) {
        // The seat's keymap arrives from the compositor after the start.
        QTRY_VERIFY(info.knowsKey(Qt::Key_Shift));
        QVERIFY(info.knowsKey(Qt::Key_CapsLock));
    } else {
        QCOMPARE(info.knownKeys(), QList<Qt::Key>());
    }
}

void SolvanePlatformTest::nativeObjectsOfThePlatform()
{
    const SolvaneMessages messages;
    const bool wayland = SolvanePlatform::isWayland();
    const bool x11 = SolvanePlatform::isX11();

    struct ::wl_display *display = SolvanePlatform::waylandDisplay();
    QCOMPARE(display != nullptr, wayland);
    QCOMPARE(SolvanePlatform::waylandSeat() != nullptr, wayland);
    if (display) {
        // The toolkit's live connection: a round trip succeeds on it.
        QVERIFY(wl_display_roundtrip(display) >= 0);
    }

    QCOMPARE(SolvanePlatform::x11Display() != nullptr, x11);
    xcb_connection_t *connection = SolvanePlatform::xcbConnection();
    QCOMPARE(connection != nullptr, x11);

    // Asking off the platform is no failure: nothing is reported.
    QCOMPARE(messages.warnings(), QStringList());
}

void SolvanePlatformTest::bindsAnnouncedGlobalAtOnce()
{
    if (!SolvanePlatform::isWayland()) {
        QSKIP("needs a Wayland compositor");
    }
    SeatExtension seat;
    // Without the call the extension binds only once the event loop runs.
    QVERIFY(!seat.isActive());
    QVERIFY(SolvanePlatform::bindWaylandExtension(&seat));
    QVERIFY(seat.isActive());
    QVERIFY(seat.isInitialized());
    QCOMPARE(wl_proxy_get_version(reinterpret_cast<wl_proxy *>(seat.object())), 1u);
    // Binding again does no harm.
    QVERIFY(SolvanePlatform::bindWaylandExtension(&seat));
    QVERIFY(seat.isActive());
}

void SolvanePlatformTest::windowSurface()
{
    if (!SolvanePlatform::isWayland()) {
        PaintedWindow window;
        QCOMPARE(SolvanePlatform::waylandSurface(&window), nullptr);
        return;
    }
    PaintedWindow window;
    window.resize(120, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    struct ::wl_surface *surface = SolvanePlatform::waylandSurface(&window);
    QVERIFY(surface);
    QCOMPARE(QByteArray(wl_proxy_get_class(reinterpret_cast<wl_proxy *>(surface))), QByteArray("wl_surface"));
}

void SolvanePlatformTest::failuresAreReported()
{
    const SolvaneMessages messages;
    QVERIFY(!SolvanePlatform::bindWaylandExtension(nullptr));
    QCOMPARE(SolvanePlatform::waylandSurface(nullptr), nullptr);
    QCOMPARE(messages.warnings(), QStringList());

    if (!SolvanePlatform::isWayland()) {
        return;
    }
    // A window that was never shown has no surface: the lookup fails, and says so.
    PaintedWindow hidden;
    QCOMPARE(SolvanePlatform::waylandSurface(&hidden), nullptr);
    QCOMPARE(messages.warnings().size(), 1);
    QVERIFY2(messages.warnings().constFirst().contains(QLatin1String("surface")),
             qPrintable(messages.warnings().constFirst()));
}

QTEST_MAIN(SolvanePlatformTest)
#include "solvane_platformtest.moc"
