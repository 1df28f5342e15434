// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on a real X server (Xvfb with XKB), with keys, buttons
// and keymap changes driven from outside by xdotool, xmodmap and xkbcomp,
// so that the server's own state and map notifications arrive.
#include "modifiersignallog.h"

#include <VelModifierKeyInfo>

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <QX11Info>
#endif

#include <X11/XKBlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The toolkit's own X11 connection, through the accessor of the Qt major at hand.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using NativeEventResult = qintptr;
Display *toolkitDisplay()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}
xcb_connection_t *toolkitConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}
#else
using NativeEventResult = long;
Display *toolkitDisplay()
{
    return QX11Info::display();
}
xcb_connection_t *toolkitConnection()
{
    return QX11Info::connection();
}
#endif

bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString output(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(20000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Counts the XKB notifications the test sends itself, to know when one has
// been through the toolkit's dispatch.
class SyntheticXkbCounter : public QAbstractNativeEventFilter
{
public:
    int xkbEventBase = 0;
    int count = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, NativeEventResult *) override
    {
        const auto *bytes = static_cast<const uint8_t *>(message);
        if (type == "xcb_generic_event_t" && bytes[0] == (0x80 | xkbEventBase)) {
            ++count;
        }
        return false;
    }
};

// Swallows the marker the test sends itself and counts it: once it has been
// dispatched, so has every event the server queued for this connection
// before it.
class SyncMarkerFilter : public QAbstractNativeEventFilter
{
public:
    static constexpr uint32_t marker = 0x536f6c76;
    int seen = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, NativeEventResult *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            event->format == 32 && event->data.data32[0] == marker) {
            ++seen;
            return true;
        }
        return false;
    }
};

// A StateNotify as the server would send it, with the fields the providers read.
struct StateNotify
{
    uint8_t mods;
    uint8_t baseMods;
    uint8_t latchedMods;
    uint8_t lockedMods;
    uint16_t ptrBtnState;
    uint16_t changed;
};

} // namespace

Q_DECLARE_METATYPE(StateNotify)

class VelModifierKeyInfoXcbTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void knownKeys_data();
    void knownKeys();
    void keyPressed_data();
    void keyPressed();
    void lockThroughObject_data();
    void lockThroughObject();
    void lockFromKeyboard();
    void latchThroughObject();
    void unmappedKeyRefused();
    void middleButton();
    void noButtonFromOtherButtons_data();
    void noButtonFromOtherButtons();
    void initialStateFromServer();
    void keymapChangeRemovesHyper_data();
    void keymapChangeRemovesHyper();
    void keyProperties_data();
    void keyProperties();
    void pressedButtonsProperty();
    void notifications_data();
    void notifications();
    void everyObjectGetsEverySignal();
    void nestedLoopInReceiver();
    void deletedFromOwnSignal_data();
    void deletedFromOwnSignal();

private:
    void sendStateNotify(const StateNotify &state);
    void syncWithServer();
    QString xkbcompKeymap(bool withHyper);

    std::unique_ptr<VelModifierKeyInfo> m_info;
    std::unique_ptr<ModifierSignalLog> m_log;
    std::unique_ptr<QWindow> m_window;
    QString m_originalKeymap;
};

void VelModifierKeyInfoXcbTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_info = std::make_unique<VelModifierKeyInfo>();
    m_log = std::make_unique<ModifierSignalLog>(m_info.get());
    m_window = std::make_unique<QWindow>();
    m_window->create();
}

void VelModifierKeyInfoXcbTest::knownKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("known");
    // The server's default keymap binds every modifier but Scroll Lock.
    QTest::newRow("Shift") << Qt::Key_Shift << true;
    QTest::newRow("Control") << Qt::Key_Control << true;
    QTest::newRow("Alt") << Qt::Key_Alt << true;
    QTest::newRow("Meta") << Qt::Key_Meta << true;
    QTest::newRow("Super") << Qt::Key_Super_L << true;
    QTest::newRow("Hyper") << Qt::Key_Hyper_L << true;
    QTest::newRow("AltGr") << Qt::Key_AltGr << true;
    QTest::newRow("Num Lock") << Qt::Key_NumLock << true;
    QTest::newRow("Caps Lock") << Qt::Key_CapsLock << true;
    QTest::newRow("Scroll Lock") << Qt::Key_ScrollLock << false;
    QTest::newRow("a letter") << Qt::Key_A << false;
}

void VelModifierKeyInfoXcbTest::knownKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, known);
    QCOMPARE(m_info->knowsKey(key), known);
    QCOMPARE(m_info->knownKeys().contains(key), known);
    QVERIFY(!m_info->isKeyPressed(key));
    QVERIFY(!m_info->isKeyLocked(key));
}

void VelModifierKeyInfoXcbTest::keyPressed_data()
{
    QTest::addColumn<QString>("keysym");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::newRow("Shift") << QStringLiteral("Shift_L") << QList<Qt::Key> {Qt::Key_Shift};
    QTest::newRow("Control") << QStringLiteral("Control_R") << QList<Qt::Key> {Qt::Key_Control};
    // Keys sharing a real modifier change together, one signal each.
    QTest::newRow("Alt shares Mod1 with Meta") << QStringLiteral("Alt_L") << QList<Qt::Key> {Qt::Key_Alt, Qt::Key_Meta};
    QTest::newRow("Super shares Mod4 with Hyper")
        << QStringLiteral("Super_L") << QList<Qt::Key> {Qt::Key_Super_L, Qt::Key_Hyper_L};
    QTest::newRow("AltGr") << QStringLiteral("ISO_Level3_Shift") << QList<Qt::Key> {Qt::Key_AltGr};
}

void VelModifierKeyInfoXcbTest::keyPressed()
{
    QFETCH(QString, keysym);
    QFETCH(QList<Qt::Key>, keys);
    QStringList down;
    QStringList up;
    for (Qt::Key key : qAsConst(keys)) {
        down << ModifierSignalLog::entry("pressed", key, true);
        up << ModifierSignalLog::entry("pressed", key, false);
    }
    m_log->entries.clear();

    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keysym}));
    QTRY_COMPARE(sorted(m_log->entries), sorted(down));
    for (Qt::Key key : qAsConst(keys)) {
        QVERIFY(m_info->isKeyPressed(key));
    }

    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keysym}));
    QTRY_COMPARE(m_log->entries.size(), down.size() + up.size());
    // Nothing repeated in between: the press came as exactly one signal per key.
    QCOMPARE(sorted(m_log->entries.mid(0, down.size())), sorted(down));
    QCOMPARE(sorted(m_log->entries.mid(down.size())), sorted(up));
    for (Qt::Key key : qAsConst(keys)) {
        QVERIFY(!m_info->isKeyPressed(key));
    }
}

void VelModifierKeyInfoXcbTest::lockThroughObject_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("indicator");
    QTest::newRow("Caps Lock") << Qt::Key_CapsLock << QStringLiteral("Caps Lock:");
    QTest::newRow("Num Lock") << Qt::Key_NumLock << QStringLiteral("Num Lock:");
}

void VelModifierKeyInfoXcbTest::lockThroughObject()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, indicator);
    const auto indicatorOn = [&] {
        const QString state = output(QStringLiteral("xset"), {QStringLiteral("q")});
        const int at = state.indexOf(indicator);
        return at >= 0 && state.mid(at + indicator.size()).trimmed().startsWith(QLatin1String("on"));
    };
    m_log->entries.clear();

    QVERIFY(m_info->setKeyLocked(key, true));
    // Only the server's answer changes the state.
    QVERIFY(!m_info->isKeyLocked(key));
    QTRY_COMPARE(m_log->entries, QStringList {ModifierSignalLog::entry("locked", key, true)});
    QVERIFY(m_info->isKeyLocked(key));
    // A locked modifier is not a held key.
    QVERIFY(!m_info->isKeyPressed(key));
    // The lock really reached the server: another client sees its indicator.
    QVERIFY(indicatorOn());

    QVERIFY(m_info->setKeyLocked(key, false));
    QTRY_COMPARE(
        m_log->entries,
        (QStringList {ModifierSignalLog::entry("locked", key, true), ModifierSignalLog::entry("locked", key, false)}));
    QVERIFY(!m_info->isKeyLocked(key));
    QVERIFY(!indicatorOn());
}

void VelModifierKeyInfoXcbTest::lockFromKeyboard()
{
    const QString pressed = ModifierSignalLog::entry("pressed", Qt::Key_CapsLock, true);
    const QString released = ModifierSignalLog::entry("pressed", Qt::Key_CapsLock, false);
    const QString locked = ModifierSignalLog::entry("locked", Qt::Key_CapsLock, true);
    const QString unlocked = ModifierSignalLog::entry("locked", Qt::Key_CapsLock, false);
    m_log->entries.clear();

    // The first stroke locks on press, the second unlocks on release; the
    // key itself is held in between each time.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(m_log->entries, (QStringList {pressed, locked, released}));
    QVERIFY(m_info->isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_CapsLock));

    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(m_log->entries, (QStringList {pressed, locked, released, pressed, released, unlocked}));
    QVERIFY(!m_info->isKeyLocked(Qt::Key_CapsLock));
}

void VelModifierKeyInfoXcbTest::latchThroughObject()
{
    m_log->entries.clear();
    QVERIFY(m_info->setKeyLatched(Qt::Key_Shift, true));
    QVERIFY(!m_info->isKeyLatched(Qt::Key_Shift));
    QTRY_COMPARE(m_log->entries, QStringList {ModifierSignalLog::entry("latched", Qt::Key_Shift, true)});
    QVERIFY(m_info->isKeyLatched(Qt::Key_Shift));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Shift));

    // The next key uses the latch up.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("a")}));
    QTRY_COMPARE(m_log->entries,
                 (QStringList {ModifierSignalLog::entry("latched", Qt::Key_Shift, true),
                               ModifierSignalLog::entry("latched", Qt::Key_Shift, false)}));
    QVERIFY(!m_info->isKeyLatched(Qt::Key_Shift));
}

void VelModifierKeyInfoXcbTest::unmappedKeyRefused()
{
    // Scroll Lock is bound to no modifier in the default keymap.
    QVERIFY(!m_info->setKeyLocked(Qt::Key_ScrollLock, true));
    QVERIFY(!m_info->setKeyLatched(Qt::Key_ScrollLock, true));
    QVERIFY(!m_info->setKeyLocked(Qt::Key_A, true));
}

void VelModifierKeyInfoXcbTest::middleButton()
{
    m_log->entries.clear();
    QVERIFY(!m_info->isButtonPressed(Qt::MiddleButton));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("2")}));
    QTRY_COMPARE(m_log->entries, QStringList {QStringLiteral("button Middle 1")});
    QVERIFY(m_info->isButtonPressed(Qt::MiddleButton));
    QVERIFY(!m_info->isButtonPressed(Qt::LeftButton));
    // The server reports each button change twice; the second is silent.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("2")}));
    QTRY_COMPARE(m_log->entries, (QStringList {QStringLiteral("button Middle 1"), QStringLiteral("button Middle 0")}));
    QVERIFY(!m_info->isButtonPressed(Qt::MiddleButton));
}

void VelModifierKeyInfoXcbTest::noButtonFromOtherButtons_data()
{
    QTest::addColumn<QString>("button");
    // X buttons 4 to 7 are the wheel's: a turn is no button held. The
    // keyboard extension's button state stops at button 5, so the back and
    // forward buttons (8 and 9) are never reported on X11.
    QTest::newRow("wheel up") << QStringLiteral("4");
    QTest::newRow("wheel down") << QStringLiteral("5");
    QTest::newRow("wheel left") << QStringLiteral("6");
    QTest::newRow("wheel right") << QStringLiteral("7");
    QTest::newRow("back") << QStringLiteral("8");
    QTest::newRow("forward") << QStringLiteral("9");
}

void VelModifierKeyInfoXcbTest::noButtonFromOtherButtons()
{
    QFETCH(QString, button);
    const auto nonePressed = [this] {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton, Qt::XButton1, Qt::XButton2}) {
            if (m_info->isButtonPressed(b)) {
                return false;
            }
        }
        return true;
    };
    syncWithServer();
    m_log->entries.clear();
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), button}));
    syncWithServer();
    QCOMPARE(m_log->entries, QStringList());
    QVERIFY(nonePressed());
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), button}));
    syncWithServer();
    QCOMPARE(m_log->entries, QStringList());
    QVERIFY(nonePressed());
    // A real button after it is still reported: the notifications flow.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(m_log->entries, (QStringList {QStringLiteral("button Left 1"), QStringLiteral("button Left 0")}));
}

void VelModifierKeyInfoXcbTest::initialStateFromServer()
{
    // State set up before the object exists is there at once, without signals.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Control_L")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("3")}));
    // Let the notifications of those changes pass (the long-lived object
    // sees them) before the new object reads the state.
    QTRY_VERIFY(m_info->isKeyPressed(Qt::Key_Control) && m_info->isKeyLocked(Qt::Key_NumLock) &&
                !m_info->isKeyPressed(Qt::Key_NumLock) && m_info->isButtonPressed(Qt::RightButton));
    VelModifierKeyInfo info;
    ModifierSignalLog log(&info);
    QVERIFY(info.isKeyPressed(Qt::Key_Control));
    QVERIFY(info.isKeyLocked(Qt::Key_NumLock));
    QVERIFY(!info.isKeyPressed(Qt::Key_NumLock));
    QVERIFY(info.isButtonPressed(Qt::RightButton));
    QVERIFY(!info.isButtonPressed(Qt::LeftButton));

    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Control_L")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    const QStringList expected {ModifierSignalLog::entry("pressed", Qt::Key_Control, false),
                                QStringLiteral("button Right 0"),
                                ModifierSignalLog::entry("pressed", Qt::Key_NumLock, true),
                                ModifierSignalLog::entry("pressed", Qt::Key_NumLock, false),
                                ModifierSignalLog::entry("locked", Qt::Key_NumLock, false)};
    QTRY_COMPARE(log.entries, expected);
}

// The current keymap in xkbcomp's source form, with or without Hyper_L
// bound to Mod4.
QString VelModifierKeyInfoXcbTest::xkbcompKeymap(bool withHyper)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("SOLVANE_TEST_TMPDIR"));
    const QString original = dir + QStringLiteral("/original.xkb");
    if (m_originalKeymap.isEmpty()) {
        if (!run(QStringLiteral("xkbcomp"),
                 {QStringLiteral("-xkb"), QString::fromLocal8Bit(qgetenv("DISPLAY")), original})) {
            return QString();
        }
        m_originalKeymap = original;
    }
    if (withHyper) {
        return original;
    }
    QFile in(original);
    if (!in.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QByteArray text = in.readAll();
    const QByteArray binding = "modifier_map Mod4 { <HYPR> };";
    if (!text.contains(binding)) {
        return QString();
    }
    text.replace(binding, "");
    const QString stripped = dir + QStringLiteral("/without-hyper.xkb");
    QFile out(stripped);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        return QString();
    }
    return stripped;
}

void VelModifierKeyInfoXcbTest::keymapChangeRemovesHyper_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("xmodmap") << QStringLiteral("xmodmap");
    QTest::newRow("xkbcomp") << QStringLiteral("xkbcomp");
}

void VelModifierKeyInfoXcbTest::keymapChangeRemovesHyper()
{
    QFETCH(QString, tool);
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const auto change = [&](bool withHyper) {
        if (tool == QLatin1String("xmodmap")) {
            return run(tool,
                       {QStringLiteral("-e"),
                        withHyper ? QStringLiteral("add mod4 = Hyper_L") : QStringLiteral("remove mod4 = Hyper_L")});
        }
        const QString keymap = xkbcompKeymap(withHyper);
        return !keymap.isEmpty() && run(tool, {keymap, display});
    };
    QVERIFY(m_info->knowsKey(Qt::Key_Hyper_L));
    m_log->entries.clear();
    QSignalSpy knownKeysChanged(m_info.get(), &VelModifierKeyInfo::knownKeysChanged);

    QVERIFY(change(false));
    QTRY_COMPARE(m_log->entries, QStringList {QStringLiteral("removed Hyper_L")});
    QVERIFY(!m_info->knowsKey(Qt::Key_Hyper_L));
    QVERIFY(!m_info->knownKeys().contains(Qt::Key_Hyper_L));
    QVERIFY(m_info->knowsKey(Qt::Key_Super_L));
    QCOMPARE(knownKeysChanged.count(), 1);
    QVERIFY(!m_info->property("knownKeys").value<QList<Qt::Key>>().contains(Qt::Key_Hyper_L));

    // Mod4 now belongs to Super alone.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Super_L")}));
    QTRY_COMPARE(m_log->entries.size(), 2);
    QCOMPARE(m_log->entries.at(1), ModifierSignalLog::entry("pressed", Qt::Key_Super_L, true));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Hyper_L));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Super_L")}));
    QTRY_COMPARE(m_log->entries.size(), 3);

    QVERIFY(change(true));
    QTRY_COMPARE(m_log->entries.size(), 4);
    QCOMPARE(m_log->entries.at(3), QStringLiteral("added Hyper_L"));
    QVERIFY(m_info->knowsKey(Qt::Key_Hyper_L));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Hyper_L));
    // Pressing Super in between changed no key of the map.
    QCOMPARE(knownKeysChanged.count(), 2);
    QVERIFY(m_info->property("knownKeys").value<QList<Qt::Key>>().contains(Qt::Key_Hyper_L));
}

namespace {
// The properties of the keys every keyboard has, with their notifiers.
struct KeyPropertyOf
{
    const char *name;
    Qt::Key key;
    void (VelModifierKeyInfo::*notifier)();
};
const KeyPropertyOf keyPropertiesOfInfo[] = {
    {"shift", Qt::Key_Shift, &VelModifierKeyInfo::shiftChanged},
    {"control", Qt::Key_Control, &VelModifierKeyInfo::controlChanged},
    {"alt", Qt::Key_Alt, &VelModifierKeyInfo::altChanged},
    {"meta", Qt::Key_Meta, &VelModifierKeyInfo::metaChanged},
    {"capsLock", Qt::Key_CapsLock, &VelModifierKeyInfo::capsLockChanged},
    {"numLock", Qt::Key_NumLock, &VelModifierKeyInfo::numLockChanged},
};

QString stateEntry(const char *name, const VelModifierKeyState &state)
{
    return QStringLiteral("%1 %2%3%4")
        .arg(QLatin1String(name))
        .arg(state.isPressed() ? QLatin1Char('P') : QLatin1Char('-'))
        .arg(state.isLatched() ? QLatin1Char('L') : QLatin1Char('-'))
        .arg(state.isLocked() ? QLatin1Char('K') : QLatin1Char('-'));
}
} // namespace

void VelModifierKeyInfoXcbTest::keyProperties_data()
{
    // xdotool commands, one per step, and the notifications each step
    // brings: the property and its state (pressed P, latched L, locked K) as
    // read through the property when its notifier fires.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("Shift") << QStringList {QStringLiteral("keydown Shift_L"), QStringLiteral("keyup Shift_L")}
                           << QList<QStringList> {{QStringLiteral("shift P--")}, {QStringLiteral("shift ---")}};
    QTest::newRow("Control") << QStringList {QStringLiteral("keydown Control_R"), QStringLiteral("keyup Control_R")}
                             << QList<QStringList> {{QStringLiteral("control P--")}, {QStringLiteral("control ---")}};
    // Alt and Meta share Mod1 on the default keymap: both change.
    QTest::newRow("Alt") << QStringList {QStringLiteral("keydown Alt_L"), QStringLiteral("keyup Alt_L")}
                         << QList<QStringList> {{QStringLiteral("alt P--"), QStringLiteral("meta P--")},
                                                {QStringLiteral("alt ---"), QStringLiteral("meta ---")}};
    // Super is no property's key: nothing.
    QTest::newRow("Super") << QStringList {QStringLiteral("keydown Super_L"), QStringLiteral("keyup Super_L")}
                           << QList<QStringList> {{}, {}};
    // A lock key's press sets its pressed and its locked part at once: one
    // notification for the two.
    QTest::newRow("Caps Lock") << QStringList {QStringLiteral("keydown Caps_Lock"), QStringLiteral("keyup Caps_Lock"),
                                               QStringLiteral("keydown Caps_Lock"), QStringLiteral("keyup Caps_Lock")}
                               << QList<QStringList> {{QStringLiteral("capsLock P-K")},
                                                      {QStringLiteral("capsLock --K")},
                                                      {QStringLiteral("capsLock P-K")},
                                                      {QStringLiteral("capsLock ---")}};
    QTest::newRow("Num Lock") << QStringList {QStringLiteral("keydown Num_Lock"), QStringLiteral("keyup Num_Lock"),
                                              QStringLiteral("keydown Num_Lock"), QStringLiteral("keyup Num_Lock")}
                              << QList<QStringList> {{QStringLiteral("numLock P-K")},
                                                     {QStringLiteral("numLock --K")},
                                                     {QStringLiteral("numLock P-K")},
                                                     {QStringLiteral("numLock ---")}};
    // Two keys held together: each change notifies its own key only.
    QTest::newRow("Shift and Control") << QStringList {QStringLiteral("keydown Shift_L"),
                                                       QStringLiteral("keydown Control_L"),
                                                       QStringLiteral("keyup Shift_L"),
                                                       QStringLiteral("keyup Control_L")}
                                       << QList<QStringList> {{QStringLiteral("shift P--")},
                                                              {QStringLiteral("control P--")},
                                                              {QStringLiteral("shift ---")},
                                                              {QStringLiteral("control ---")}};
}

void VelModifierKeyInfoXcbTest::keyProperties()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(steps.size(), expected.size());

    QStringList seen;
    QObject context;
    const QMetaObject *meta = m_info->metaObject();
    for (const KeyPropertyOf &entry : keyPropertiesOfInfo) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(entry.name));
        QVERIFY2(property.isValid(), entry.name);
        QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(entry.notifier));
        QCOMPARE(property.read(m_info.get()).value<VelModifierKeyState>(), VelModifierKeyState());
        connect(m_info.get(), entry.notifier, &context, [&seen, entry, property, this] {
            const VelModifierKeyState state = property.read(m_info.get()).value<VelModifierKeyState>();
            // The property, its getter and the per-key queries agree.
            QCOMPARE(state, m_info->keyState(entry.key));
            QCOMPARE(state.isPressed(), m_info->isKeyPressed(entry.key));
            QCOMPARE(state.isLatched(), m_info->isKeyLatched(entry.key));
            QCOMPARE(state.isLocked(), m_info->isKeyLocked(entry.key));
            seen << stateEntry(entry.name, state);
        });
    }
    QSignalSpy buttons(m_info.get(), &VelModifierKeyInfo::pressedButtonsChanged);
    QSignalSpy knownKeys(m_info.get(), &VelModifierKeyInfo::knownKeysChanged);

    for (int i = 0; i < steps.size(); ++i) {
        seen.clear();
        QVERIFY(run(QStringLiteral("xdotool"), steps.at(i).split(QLatin1Char(' '))));
        // Everything the step caused has been handled: no notification
        // more than those expected, none for another key.
        syncWithServer();
        QCOMPARE(sorted(seen), sorted(expected.at(i)));
    }
    QCOMPARE(buttons.count(), 0);
    QCOMPARE(knownKeys.count(), 0);
    QCOMPARE(m_info->shift(), VelModifierKeyState());
    QCOMPARE(m_info->capsLock(), VelModifierKeyState());
    QCOMPARE(m_info->numLock(), VelModifierKeyState());
}

void VelModifierKeyInfoXcbTest::pressedButtonsProperty()
{
    const QMetaProperty property =
        m_info->metaObject()->property(m_info->metaObject()->indexOfProperty("pressedButtons"));
    QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(&VelModifierKeyInfo::pressedButtonsChanged));
    QCOMPARE(m_info->pressedButtons(), Qt::MouseButtons());
    QList<Qt::MouseButtons> seen;
    QObject context;
    connect(m_info.get(), &VelModifierKeyInfo::pressedButtonsChanged, &context, [&] {
        // Qt 5 reads a flags property as a plain number.
        seen << Qt::MouseButtons(property.read(m_info.get()).toInt());
    });
    QSignalSpy shift(m_info.get(), &VelModifierKeyInfo::shiftChanged);

    // The server reports each button change twice; one notification each.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("2")}));
    syncWithServer();
    QCOMPARE(seen, QList<Qt::MouseButtons> {Qt::MiddleButton});
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("3")}));
    syncWithServer();
    QCOMPARE(seen, (QList<Qt::MouseButtons> {Qt::MiddleButton, Qt::MiddleButton | Qt::RightButton}));
    QCOMPARE(m_info->pressedButtons(), Qt::MiddleButton | Qt::RightButton);
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("2")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("3")}));
    syncWithServer();
    QCOMPARE(seen,
             (QList<Qt::MouseButtons> {Qt::MiddleButton, Qt::MiddleButton | Qt::RightButton, Qt::RightButton,
                                       Qt::MouseButtons()}));
    QCOMPARE(shift.count(), 0);
}

void VelModifierKeyInfoXcbTest::sendStateNotify(const StateNotify &state)
{
    // Sent to our own window with an empty event mask, the event comes back
    // to this connection marked as sent, through the toolkit's dispatch.
    uint8_t event[32] = {};
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    QVERIFY(XkbQueryExtension(toolkitDisplay(), &opcode, &eventBase, &errorBase, &major, &minor));
    event[0] = uint8_t(eventBase);
    event[1] = XkbStateNotify;
    event[8] = 3; // the core keyboard's device id
    event[9] = state.mods;
    event[10] = state.baseMods;
    event[11] = state.latchedMods;
    event[12] = state.lockedMods;
    std::memcpy(event + 24, &state.ptrBtnState, 2);
    std::memcpy(event + 26, &state.changed, 2);

    SyntheticXkbCounter counter;
    counter.xkbEventBase = eventBase;
    QCoreApplication::instance()->installNativeEventFilter(&counter);
    xcb_send_event(toolkitConnection(), 0, xcb_window_t(m_window->winId()), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(event));
    xcb_flush(toolkitConnection());
    QTRY_COMPARE(counter.count, 1);
    QCoreApplication::instance()->removeNativeEventFilter(&counter);
}

// Waits until every event the server has sent so far has been through the
// toolkit's dispatch, and with it through the providers. The programs that
// drive the server (xdotool, xmodmap) close their display on exit, which
// waits until the server has handled their requests; the events those
// caused are queued for this connection before a marker sent afterwards.
void VelModifierKeyInfoXcbTest::syncWithServer()
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(m_window->winId());
    event.type = XCB_ATOM_NONE;
    event.data.data32[0] = SyncMarkerFilter::marker;
    SyncMarkerFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_send_event(toolkitConnection(), 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(toolkitConnection());
    QTRY_COMPARE(filter.seen, 1);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
}

void VelModifierKeyInfoXcbTest::notifications_data()
{
    QTest::addColumn<StateNotify>("first");
    QTest::addColumn<StateNotify>("second");
    QTest::addColumn<QStringList>("expected");

    const uint16_t groupOnly = XkbGroupStateMask | XkbGroupBaseMask | XkbGroupLockMask;
    const uint16_t modsAndButtons = XkbModifierStateMask | XkbModifierBaseMask | XkbPointerButtonMask;
    // Fields that disagree with the stored state reveal whether the
    // notification was taken into account.
    QTest::newRow("group changes only are ignored")
        << StateNotify {ShiftMask, ShiftMask, 0, LockMask, Button2Mask, groupOnly}
        << StateNotify {0, 0, 0, 0, 0, groupOnly} << QStringList();
    QTest::newRow("modifier and button changes together")
        << StateNotify {ShiftMask, ShiftMask, 0, 0, Button2Mask, modsAndButtons}
        << StateNotify {0, 0, 0, 0, 0, modsAndButtons}
        << QStringList {ModifierSignalLog::entry("pressed", Qt::Key_Shift, true), QStringLiteral("button Middle 1"),
                        ModifierSignalLog::entry("pressed", Qt::Key_Shift, false), QStringLiteral("button Middle 0")};
    QTest::newRow("lock without press") << StateNotify {LockMask, 0, 0,
                                                        LockMask, 0, XkbModifierStateMask | XkbModifierLockMask}
                                        << StateNotify {0, 0, 0, 0, 0, XkbModifierStateMask | XkbModifierLockMask}
                                        << QStringList {ModifierSignalLog::entry("locked", Qt::Key_CapsLock, true),
                                                        ModifierSignalLog::entry("locked", Qt::Key_CapsLock, false)};
}

void VelModifierKeyInfoXcbTest::notifications()
{
    QFETCH(StateNotify, first);
    QFETCH(StateNotify, second);
    QFETCH(QStringList, expected);
    m_log->entries.clear();
    sendStateNotify(first);
    if (QTest::currentTestFailed()) {
        return;
    }
    sendStateNotify(second);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Signals of one notification have no defined order between keys and
    // buttons; compare the two halves each as a set.
    QCOMPARE(m_log->entries.size(), expected.size());
    QCOMPARE(sorted(m_log->entries.mid(0, expected.size() / 2)), sorted(expected.mid(0, expected.size() / 2)));
    QCOMPARE(sorted(m_log->entries.mid(expected.size() / 2)), sorted(expected.mid(expected.size() / 2)));
}

// Objects share one provider; each still gets all signals, in the same
// order, with the same values, however many exist, and one going away
// changes nothing for the others.
void VelModifierKeyInfoXcbTest::everyObjectGetsEverySignal()
{
    VelModifierKeyInfo second;
    ModifierSignalLog secondLog(&second);
    auto third = std::make_unique<VelModifierKeyInfo>();
    ModifierSignalLog thirdLog(third.get());
    m_log->entries.clear();
    const QList<Qt::Key> known = m_info->knownKeys();
    const QList<Qt::Key> secondKnown = second.knownKeys();
    QCOMPARE(QSet<Qt::Key>(secondKnown.begin(), secondKnown.end()), QSet<Qt::Key>(known.begin(), known.end()));

    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Super_L")}));
    QTRY_COMPARE(m_log->entries.size(), 2);
    third.reset();
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Super_L")}));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(m_log->entries.size(), 7);
    QCOMPARE(secondLog.entries, m_log->entries);
    QCOMPARE(thirdLog.entries, m_log->entries.mid(0, 2));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_VERIFY(!second.isKeyLocked(Qt::Key_CapsLock));
    QCOMPARE(secondLog.entries, m_log->entries);
}

// A receiver that runs a nested event loop, in which the key is released
// again, while the press is still being announced: Alt and Meta share Mod1,
// so the press reports two keys. Whatever the order, both end released.
void VelModifierKeyInfoXcbTest::nestedLoopInReceiver()
{
    VelModifierKeyInfo info;
    bool nested = false;
    bool releaseSeen = false;
    connect(&info, &VelModifierKeyInfo::keyPressed, this, [&](Qt::Key, bool pressed) {
        if (!pressed) {
            releaseSeen = true;
            return;
        }
        if (nested) {
            return;
        }
        nested = true;
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        // Until the release has been announced, inside this handler.
        QTRY_VERIFY(releaseSeen);
    });
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
    QTRY_VERIFY(nested);
    // Everything still queued arrives first.
    syncWithServer();
    QVERIFY(!info.isKeyPressed(Qt::Key_Alt));
    QVERIFY(!info.isKeyPressed(Qt::Key_Meta));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Alt));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Meta));
}

// Deleting the object from a slot connected to one of its own signals, the
// way Qt users delete a sender: the object stops emitting and nothing
// touches it afterwards. It is the only modifier-key object alive, so its
// provider goes with it.
void VelModifierKeyInfoXcbTest::deletedFromOwnSignal_data()
{
    using Commands = QList<QStringList>;
    QTest::addColumn<QString>("signal");
    QTest::addColumn<Commands>("before");
    QTest::addColumn<Commands>("change");
    QTest::addColumn<Commands>("undo");
    const QStringList removeHyper {QStringLiteral("xmodmap"), QStringLiteral("-e"),
                                   QStringLiteral("remove mod4 = Hyper_L")};
    const QStringList addHyper {QStringLiteral("xmodmap"), QStringLiteral("-e"), QStringLiteral("add mod4 = Hyper_L")};
    const auto xdotool = [](const char *action, const char *what) {
        return QStringList {QStringLiteral("xdotool"), QLatin1String(action), QLatin1String(what)};
    };
    // "notify": a StateNotify of our own, with modifier and button changes.
    const QStringList notify {QStringLiteral("notify")};
    const QStringList notifyNothing {QStringLiteral("notify-nothing")};

    QTest::newRow("keyPressed, two keys at once")
        << QStringLiteral("pressed") << Commands() << Commands {xdotool("keydown", "Alt_L")}
        << Commands {xdotool("keyup", "Alt_L")};
    QTest::newRow("keyPressed, with a button change in the same notification")
        << QStringLiteral("pressed") << Commands() << Commands {notify} << Commands {notifyNothing};
    QTest::newRow("keyLocked") << QStringLiteral("locked") << Commands() << Commands {xdotool("key", "Num_Lock")}
                               << Commands {xdotool("key", "Num_Lock")};
    QTest::newRow("buttonPressed") << QStringLiteral("button") << Commands() << Commands {xdotool("mousedown", "1")}
                                   << Commands {xdotool("mouseup", "1")};
    QTest::newRow("keyRemoved") << QStringLiteral("removed") << Commands() << Commands {removeHyper}
                                << Commands {addHyper};
    QTest::newRow("keyAdded") << QStringLiteral("added") << Commands {removeHyper} << Commands {addHyper} << Commands();
}

void VelModifierKeyInfoXcbTest::deletedFromOwnSignal()
{
    using Commands = QList<QStringList>;
    QFETCH(QString, signal);
    QFETCH(Commands, before);
    QFETCH(Commands, change);
    QFETCH(Commands, undo);
    const auto runAll = [this](const Commands &commands) {
        for (QStringList command : commands) {
            if (command.first() == QLatin1String("notify")) {
                sendStateNotify({ShiftMask, ShiftMask, 0, 0, Button2Mask,
                                 XkbModifierStateMask | XkbModifierBaseMask | XkbPointerButtonMask});
            } else if (command.first() == QLatin1String("notify-nothing")) {
                sendStateNotify({0, 0, 0, 0, 0, XkbModifierStateMask | XkbModifierBaseMask | XkbPointerButtonMask});
            } else if (!run(command.takeFirst(), command)) {
                return false;
            }
        }
        return !QTest::currentTestFailed();
    };
    m_log.reset();
    m_info.reset();
    QVERIFY(runAll(before));

    QPointer<VelModifierKeyInfo> info = new VelModifierKeyInfo;
    int deletions = 0;
    const auto deleteSender = [&] {
        ++deletions;
        delete info.data();
    };
    if (signal == QLatin1String("pressed")) {
        connect(info.data(), &VelModifierKeyInfo::keyPressed, this, deleteSender);
    } else if (signal == QLatin1String("locked")) {
        connect(info.data(), &VelModifierKeyInfo::keyLocked, this, deleteSender);
    } else if (signal == QLatin1String("button")) {
        connect(info.data(), &VelModifierKeyInfo::buttonPressed, this, deleteSender);
    } else if (signal == QLatin1String("removed")) {
        connect(info.data(), &VelModifierKeyInfo::keyRemoved, this, deleteSender);
    } else {
        connect(info.data(), &VelModifierKeyInfo::keyAdded, this, deleteSender);
    }
    QVERIFY(runAll(change));
    QTRY_VERIFY(!info);
    // The rest of the change's notifications, then the undo's, are through.
    syncWithServer();
    QVERIFY(runAll(undo));
    syncWithServer();
    QCOMPARE(deletions, 1);

    // Later objects work as before.
    m_info = std::make_unique<VelModifierKeyInfo>();
    m_log = std::make_unique<ModifierSignalLog>(m_info.get());
    QVERIFY(m_info->knowsKey(Qt::Key_Hyper_L));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_Alt));
    QVERIFY(!m_info->isButtonPressed(Qt::LeftButton));
    QVERIFY(!m_info->isKeyLocked(Qt::Key_NumLock));
}

QTEST_MAIN(VelModifierKeyInfoXcbTest)
#include "velmodifierkeyinfoprovider_xcbtest.moc"
