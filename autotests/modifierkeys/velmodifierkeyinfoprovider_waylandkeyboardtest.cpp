// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on Wayland following the seat keyboard's modifier
// state while a window of the process has keyboard focus, on the test
// compositor, run twice: with the key-state global (the source for the lock
// keys' latched and locked states) and without it (every key from the
// keyboard); see main().
#include "modifiersignallog.h"
#include "testcompositor.h"

#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// evdev key codes the compositor's keymap knows.
const int shiftCode = 42;
const int capsCode = 58;
const int ctrlCode = 29;
const int altCode = 56;
const int superCode = 125;
const int levelThreeCode = 84;

} // namespace

class VelModifierKeyInfoWaylandKeyboardTest : public QObject
{
    Q_OBJECT
public:
    VelModifierKeyInfoWaylandKeyboardTest(TestCompositor *compositor, bool withGlobal)
        : m_compositor(compositor), m_withGlobal(withGlobal)
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    void unknownUntilFirstState();
    void pressedWhileFocused_data();
    void pressedWhileFocused();
    void capsLockFromTheRightSource();
    void lastStateStaysWithoutFocus();
    void deletedFromOwnSignal_data();
    void deletedFromOwnSignal();

private:
    bool key(const char *action, int code)
    {
        return m_compositor->command(QStringLiteral("key %1 %2").arg(QLatin1String(action)).arg(code));
    }
    bool click(int code) { return key("press", code) && key("release", code); }
    // Focus to the window; true once the info object has the modifier state.
    bool focusAndWait() { return focusAndWaitFor(m_info.get()); }
    bool focusAndWaitFor(VelModifierKeyInfo *info);

    TestCompositor *m_compositor;
    const bool m_withGlobal;
    std::unique_ptr<QWindow> m_window;
    std::unique_ptr<VelModifierKeyInfo> m_info;
    std::unique_ptr<ModifierSignalLog> m_log;
};

void VelModifierKeyInfoWaylandKeyboardTest::init()
{
    m_window = std::make_unique<QWindow>();
    m_window->setTitle(QStringLiteral("keys"));
    m_window->resize(100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_info = std::make_unique<VelModifierKeyInfo>();
    // The keymap arrives with the keyboard object, focus or not.
    QTRY_VERIFY(m_info->knowsKey(Qt::Key_Shift));
    m_log = std::make_unique<ModifierSignalLog>(m_info.get());
}

void VelModifierKeyInfoWaylandKeyboardTest::cleanup()
{
    m_log.reset();
    m_info.reset();
    m_window.reset();
    QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
}

bool VelModifierKeyInfoWaylandKeyboardTest::focusAndWaitFor(VelModifierKeyInfo *info)
{
    if (info->stateSource(Qt::Key_Shift) == VelModifierKeyInfo::KeyboardFocus) {
        return m_compositor->command(QStringLiteral("focus keys")) && m_compositor->sync();
    }
    QSignalSpy sources(info, &VelModifierKeyInfo::stateSourceChanged);
    if (!m_compositor->command(QStringLiteral("focus keys"))) {
        return false;
    }
    // The compositor sends the modifier state right after the focus.
    return !sources.isEmpty() || sources.wait(5000);
}

void VelModifierKeyInfoWaylandKeyboardTest::unknownUntilFirstState()
{
    // Known from the keymap, but nothing has reported their state yet.
    QCOMPARE(m_info->stateSource(Qt::Key_Shift), VelModifierKeyInfo::NoSource);
    QCOMPARE(m_info->stateSource(Qt::Key_Control), VelModifierKeyInfo::NoSource);
    QCOMPARE(m_info->stateSource(Qt::Key_CapsLock),
             m_withGlobal ? VelModifierKeyInfo::WindowSystem : VelModifierKeyInfo::NoSource);
    QCOMPARE(m_info->stateSource(Qt::Key_A), VelModifierKeyInfo::NoSource);

    QVERIFY(focusAndWait());
    QCOMPARE(m_info->stateSource(Qt::Key_Shift), VelModifierKeyInfo::KeyboardFocus);
    QCOMPARE(m_info->stateSource(Qt::Key_CapsLock),
             m_withGlobal ? VelModifierKeyInfo::WindowSystem : VelModifierKeyInfo::KeyboardFocus);
    QCOMPARE(m_info->stateSource(Qt::Key_A), VelModifierKeyInfo::NoSource);
    // Nothing is held or locked: no state change to report.
    QCOMPARE(m_log->entries, QStringList());
}

void VelModifierKeyInfoWaylandKeyboardTest::pressedWhileFocused_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::newRow("Shift") << shiftCode << QList<Qt::Key> {Qt::Key_Shift};
    QTest::newRow("Control") << ctrlCode << QList<Qt::Key> {Qt::Key_Control};
    // The compositor's keymap (evdev, pc105, us) binds Meta with Alt to
    // Mod1, Hyper with Super to Mod4, and its level-three key (AltGr) to
    // Mod5: a key of either pair holds both.
    QTest::newRow("Alt") << altCode << QList<Qt::Key> {Qt::Key_Alt, Qt::Key_Meta};
    QTest::newRow("Super") << superCode << QList<Qt::Key> {Qt::Key_Super_L, Qt::Key_Hyper_L};
    QTest::newRow("AltGr") << levelThreeCode << QList<Qt::Key> {Qt::Key_AltGr};
}

void VelModifierKeyInfoWaylandKeyboardTest::pressedWhileFocused()
{
    QFETCH(int, code);
    QFETCH(QList<Qt::Key>, keys);
    QVERIFY(focusAndWait());
    QStringList expected;
    for (Qt::Key k : qAsConst(keys)) {
        expected << ModifierSignalLog::entry("pressed", k, true);
    }
    QVERIFY(key("press", code));
    QTRY_COMPARE(m_log->entries, expected);
    for (Qt::Key k : qAsConst(keys)) {
        QVERIFY(m_info->isKeyPressed(k));
    }
    for (Qt::Key k : qAsConst(keys)) {
        expected << ModifierSignalLog::entry("pressed", k, false);
    }
    QVERIFY(key("release", code));
    QTRY_COMPARE(m_log->entries, expected);
    QVERIFY(!m_info->isKeyPressed(keys.first()));
}

void VelModifierKeyInfoWaylandKeyboardTest::capsLockFromTheRightSource()
{
    QVERIFY(focusAndWait());
    const QString pressed = ModifierSignalLog::entry("pressed", Qt::Key_CapsLock, true);
    const QString released = ModifierSignalLog::entry("pressed", Qt::Key_CapsLock, false);
    const QString locked = ModifierSignalLog::entry("locked", Qt::Key_CapsLock, true);
    const QString unlocked = ModifierSignalLog::entry("locked", Qt::Key_CapsLock, false);

    QVERIFY(click(capsCode));
    QVERIFY(m_compositor->sync());
    if (m_withGlobal) {
        // The keyboard says locked, but the global is the source for that:
        // only the press is the keyboard's to report.
        QTRY_COMPARE(m_log->entries, (QStringList {pressed, released}));
        QVERIFY(!m_info->isKeyLocked(Qt::Key_CapsLock));
        QVERIFY(m_compositor->command(QStringLiteral("keystate 0 2")));
        QTRY_COMPARE(m_log->entries, (QStringList {pressed, released, locked}));
    } else {
        QTRY_COMPARE(m_log->entries, (QStringList {pressed, locked, released}));
    }
    QVERIFY(m_info->isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(!m_info->isKeyPressed(Qt::Key_CapsLock));

    // Unlocked again, for the next test.
    m_log->entries.clear();
    QVERIFY(click(capsCode));
    if (m_withGlobal) {
        QVERIFY(m_compositor->command(QStringLiteral("keystate 0 0")));
    }
    QTRY_VERIFY(m_log->entries.contains(unlocked));
    QVERIFY(!m_info->isKeyLocked(Qt::Key_CapsLock));
}

void VelModifierKeyInfoWaylandKeyboardTest::lastStateStaysWithoutFocus()
{
    QVERIFY(focusAndWait());
    QVERIFY(key("press", shiftCode));
    QTRY_VERIFY(m_info->isKeyPressed(Qt::Key_Shift));
    QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
    QVERIFY(m_compositor->sync());
    // No longer followed, but the last state known stays, and so does its source.
    QVERIFY(m_info->isKeyPressed(Qt::Key_Shift));
    QCOMPARE(m_info->stateSource(Qt::Key_Shift), VelModifierKeyInfo::KeyboardFocus);
    QCOMPARE(m_log->entries, QStringList {ModifierSignalLog::entry("pressed", Qt::Key_Shift, true)});

    // Focus back: the compositor's state arrives again (Shift is still
    // held on its side), then the release.
    QVERIFY(m_compositor->command(QStringLiteral("focus keys")));
    QVERIFY(m_compositor->sync());
    QVERIFY(key("release", shiftCode));
    QTRY_VERIFY(!m_info->isKeyPressed(Qt::Key_Shift));
    QCOMPARE(m_log->entries,
             (QStringList {ModifierSignalLog::entry("pressed", Qt::Key_Shift, true),
                           ModifierSignalLog::entry("pressed", Qt::Key_Shift, false)}));
}

// Deleting the only modifier-key object from a slot of its own signals, as
// Qt users delete senders: from the keyboard's modifier state (Alt, a
// virtual modifier found through its real one) and from the key-state
// global. Its provider goes with it, inside the emission.
void VelModifierKeyInfoWaylandKeyboardTest::deletedFromOwnSignal_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("keyboard modifiers") << QStringLiteral("keyboard");
    if (m_withGlobal) {
        QTest::newRow("key-state global") << QStringLiteral("global");
    }
}

void VelModifierKeyInfoWaylandKeyboardTest::deletedFromOwnSignal()
{
    QFETCH(QString, source);
    QVERIFY(focusAndWait());
    m_log.reset();
    m_info.reset();
    QPointer<VelModifierKeyInfo> info = new VelModifierKeyInfo;
    QTRY_VERIFY(info->knowsKey(Qt::Key_Alt));
    QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
    QVERIFY(focusAndWaitFor(info.data()));
    int deletions = 0;
    const auto deleteSender = [&] {
        ++deletions;
        delete info.data();
    };
    connect(info.data(), &VelModifierKeyInfo::keyPressed, this, deleteSender);
    connect(info.data(), &VelModifierKeyInfo::keyLocked, this, deleteSender);
    if (source == QLatin1String("keyboard")) {
        QVERIFY(key("press", altCode));
    } else {
        QVERIFY(m_compositor->command(QStringLiteral("keystate 1 2")));
    }
    QTRY_VERIFY(!info);
    QVERIFY(m_compositor->sync());
    QCOMPARE(deletions, 1);
    if (source == QLatin1String("keyboard")) {
        QVERIFY(key("release", altCode));
    } else {
        QVERIFY(m_compositor->command(QStringLiteral("keystate 1 0")));
    }
    QVERIFY(m_compositor->sync());
    // For cleanup().
    m_info = std::make_unique<VelModifierKeyInfo>();
}

// Run twice by ctest: SOLVANE_TEST_KEYSTATE_GLOBAL=1 starts the compositor
// with the key-state global. (One application object per process: the
// toolkit keeps per-application input devices that a second one leaks.)
int main(int argc, char **argv)
{
    const bool withGlobal = qEnvironmentVariableIntValue("SOLVANE_TEST_KEYSTATE_GLOBAL") == 1;
    TestCompositor compositor;
    if (!compositor.start(withGlobal ? QStringList {QStringLiteral("org_tavo_brun_keystate=3")} : QStringList())) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    VelModifierKeyInfoWaylandKeyboardTest test(&compositor, withGlobal);
    return QTest::qExec(&test, argc, argv);
}

#include "velmodifierkeyinfoprovider_waylandkeyboardtest.moc"
