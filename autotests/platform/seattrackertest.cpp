// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The application's one seat tracker shared by its two users, the
// clipboard's focus watcher and the modifier keys' seat state, on the test
// compositor: both get their events at once, one going away leaves the
// other working, and a user that comes later learns what a keyboard object
// of its own would have been told.
#include "keyboardfocuswatcher_p.h"
#include "seatmodifiers_p.h"
#include "solvane_platform_p.h"
#include "testcompositor.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using SolvaneClipboard::KeyboardFocusWatcher;

namespace {

// An evdev key code the compositor's keymap binds to Shift.
const int shiftCode = 42;

} // namespace

class SeatTrackerTest : public QObject
{
    Q_OBJECT
public:
    explicit SeatTrackerTest(TestCompositor *compositor) : m_compositor(compositor) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void bothUsersGetTheirEvents();
    void oneUserGoingAwayLeavesTheOther_data();
    void oneUserGoingAwayLeavesTheOther();
    void lateUserCatchesUp_data();
    void lateUserCatchesUp();

private:
    bool command(const QString &line) { return m_compositor->command(line) && m_compositor->sync(); }
    bool key(const char *action)
    {
        return command(QStringLiteral("key %1 %2").arg(QLatin1String(action)).arg(shiftCode));
    }
    // Modifiers that know the keymap.
    std::unique_ptr<SeatModifiers> keymappedModifiers();

    TestCompositor *m_compositor;
    std::unique_ptr<QWindow> m_window;
};

void SeatTrackerTest::init()
{
    m_window = std::make_unique<QWindow>();
    m_window->setTitle(QStringLiteral("keys"));
    m_window->resize(100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(command(QStringLiteral("unfocus")));
}

void SeatTrackerTest::cleanup()
{
    // Whether or not the test held it; keys go to a focused window only.
    QVERIFY(command(QStringLiteral("focus keys")));
    QVERIFY(key("release"));
    QVERIFY(command(QStringLiteral("unfocus")));
    m_window.reset();
}

std::unique_ptr<SeatModifiers> SeatTrackerTest::keymappedModifiers()
{
    auto modifiers = std::make_unique<SeatModifiers>();
    if (!QTest::qWaitFor([&] {
            return !modifiers->keyMasks().isEmpty();
        })) {
        return nullptr;
    }
    return modifiers;
}

void SeatTrackerTest::bothUsersGetTheirEvents()
{
    const auto watcher = KeyboardFocusWatcher::watch(SolvanePlatform::waylandDisplay(), 5000);
    QVERIFY(watcher);
    const auto modifiers = keymappedModifiers();
    QVERIFY(modifiers);
    QVERIFY(!watcher->hasFocus());
    QSignalSpy entered(watcher.get(), &KeyboardFocusWatcher::keyboardEntered);
    QSignalSpy changed(modifiers.get(), &SeatModifiers::modifiersChanged);

    QVERIFY(command(QStringLiteral("focus keys")));
    QTRY_COMPARE(entered.count(), 1);
    QVERIFY(watcher->hasFocus());
    QTRY_VERIFY(modifiers->hasModifierState());
    QVERIFY(key("press"));
    QTRY_VERIFY(modifiers->state(Qt::Key_Shift) & VelModifierKeyInfoProvider::Pressed);
    // Told once each, however many users the one keyboard object has.
    QCOMPARE(entered.count(), 1);
    QVERIFY(command(QStringLiteral("unfocus")));
    QTRY_VERIFY(!watcher->hasFocus());
}

void SeatTrackerTest::oneUserGoingAwayLeavesTheOther_data()
{
    QTest::addColumn<bool>("watcherGoes");
    QTest::newRow("focus watcher goes") << true;
    QTest::newRow("modifiers go") << false;
}

void SeatTrackerTest::oneUserGoingAwayLeavesTheOther()
{
    QFETCH(bool, watcherGoes);
    auto watcher = KeyboardFocusWatcher::watch(SolvanePlatform::waylandDisplay(), 5000);
    QVERIFY(watcher);
    auto modifiers = keymappedModifiers();
    QVERIFY(modifiers);
    if (watcherGoes) {
        watcher.reset();
        QVERIFY(command(QStringLiteral("focus keys")));
        QVERIFY(key("press"));
        QTRY_VERIFY(modifiers->state(Qt::Key_Shift) & VelModifierKeyInfoProvider::Pressed);
        QVERIFY(key("release"));
        QTRY_VERIFY(!(modifiers->state(Qt::Key_Shift) & VelModifierKeyInfoProvider::Pressed));
    } else {
        modifiers.reset();
        QSignalSpy entered(watcher.get(), &KeyboardFocusWatcher::keyboardEntered);
        QVERIFY(command(QStringLiteral("focus keys")));
        QTRY_COMPARE(entered.count(), 1);
        QVERIFY(watcher->hasFocus());
        QVERIFY(command(QStringLiteral("unfocus")));
        QTRY_VERIFY(!watcher->hasFocus());
    }
}

void SeatTrackerTest::lateUserCatchesUp_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("focused") << true;
    QTest::newRow("not focused") << false;
}

void SeatTrackerTest::lateUserCatchesUp()
{
    QFETCH(bool, focused);
    // The first user brings the tracker, which sees the focus and the held
    // key before the late one exists.
    const auto first = keymappedModifiers();
    QVERIFY(first);
    QVERIFY(command(QStringLiteral("focus keys")));
    QVERIFY(key("press"));
    QTRY_VERIFY(first->state(Qt::Key_Shift) & VelModifierKeyInfoProvider::Pressed);
    if (!focused) {
        QVERIFY(command(QStringLiteral("unfocus")));
    }
    const auto watcher = KeyboardFocusWatcher::watch(SolvanePlatform::waylandDisplay(), 5000);
    QVERIFY(watcher);
    QCOMPARE(watcher->hasFocus(), focused);

    SeatModifiers late;
    QSignalSpy keymap(&late, &SeatModifiers::keymapChanged);
    QSignalSpy changed(&late, &SeatModifiers::modifiersChanged);
    // Nothing within the constructor: its owner connects first.
    QVERIFY(late.keyMasks().isEmpty());
    QVERIFY(!late.hasModifierState());
    QTRY_COMPARE(keymap.count(), 1);
    QCOMPARE(late.keyMasks(), first->keyMasks());
    // A keyboard object of its own would get the state with the enter, and
    // nothing without focus.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(late.hasModifierState(), focused);
    QCOMPARE(changed.count(), focused ? 1 : 0);
    if (focused) {
        QVERIFY(late.state(Qt::Key_Shift) & VelModifierKeyInfoProvider::Pressed);
    }
}

// One application object per process, as for the other tests on the test
// compositor.
int main(int argc, char **argv)
{
    TestCompositor compositor;
    if (!compositor.start()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    SeatTrackerTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "seattrackertest.moc"
