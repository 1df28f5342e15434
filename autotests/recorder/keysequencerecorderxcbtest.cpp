// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The recorder in a widget window under a real X server, with keys typed by
// xdotool through the XTEST extension.
#include <KeySequenceRecorder>

#include <QContextMenuEvent>
#include <QProcess>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

// Types real key events into a focused window and compares what the recorder reports with what the
// window itself saw. The widget counts shortcut activations, context menu requests and key
// presses, so a key that slips past the recorder leaves a nonzero counter. One test shows that the
// counters move while nothing records, which gives meaning to the zeros the other one demands.
// init() builds a new widget for every test function and data row, so counting starts at zero.
class ShortcutWidget : public QWidget
{
public:
    ShortcutWidget()
    {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            ++shortcuts;
        });
        setFocusPolicy(Qt::StrongFocus);
    }
    int shortcuts = 0;
    int contextMenus = 0;
    int keyPresses = 0;

protected:
    void contextMenuEvent(QContextMenuEvent *) override { ++contextMenus; }
    // Modifier presses are key events too: a leaked Ctrl+A would count here for its Ctrl alone,
    // even if the shortcut took the A.
    void keyPressEvent(QKeyEvent *) override { ++keyPresses; }
};

static bool xdotool(const QStringList &arguments)
{
    // Blocks until xdotool exits and runs no event loop, so callers must spin one afterwards to
    // see the keys. A missing or crashed xdotool gives a negative code and so also false.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class KeySequenceRecorderXcbTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShortcutWidget> m_widget;

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void init()
    {
        m_widget = std::make_unique<ShortcutWidget>();
        m_widget->resize(300, 200);
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
        // xdotool types into whatever window has the focus, so typing must wait until this one is
        // active.
        m_widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
        m_widget->setFocus();
    }
    void cleanup() { m_widget.reset(); }

    // Without a recording the keys reach the application.
    void keysReachApplicationWhenIdle()
    {
        // The recorder exists but is never started: its mere presence must not swallow keys.
        KeySequenceRecorder recorder(m_widget->windowHandle());
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        QTRY_COMPARE(m_widget->shortcuts, 1);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Menu")}));
        QTRY_COMPARE(m_widget->contextMenus, 1);
    }

    void typedSequence_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QKeySequence>("expected");
        QTest::newRow("ctrl+a") << QStringList {QStringLiteral("ctrl+a")} << QKeySequence(Qt::CTRL | Qt::Key_A);
        QTest::newRow("ctrl+a ctrl+b") << QStringList {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+b")}
                                       << QKeySequence(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_B);
        QTest::newRow("ctrl+alt+delete") << QStringList {QStringLiteral("ctrl+alt+Delete")}
                                         << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Delete);
        QTest::newRow("shift+tab") << QStringList {QStringLiteral("shift+Tab")}
                                   << QKeySequence(Qt::SHIFT | Qt::Key_Tab);
        QTest::newRow("shift+a") << QStringList {QStringLiteral("shift+a")} << QKeySequence(Qt::SHIFT | Qt::Key_A);
        QTest::newRow("shift+1") << QStringList {QStringLiteral("shift+1")} << QKeySequence(Qt::Key_Exclam);
        QTest::newRow("super+a") << QStringList {QStringLiteral("super+a")} << QKeySequence(Qt::META | Qt::Key_A);
        QTest::newRow("keypad enter") << QStringList {QStringLiteral("KP_Enter")}
                                      << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter);
        QTest::newRow("f5") << QStringList {QStringLiteral("F5")} << QKeySequence(Qt::Key_F5);
        QTest::newRow("menu key") << QStringList {QStringLiteral("Menu")} << QKeySequence(Qt::Key_Menu);
    }

    // Typed keys build the sequence; none of them reaches the application's
    // shortcuts, context menu or key handlers.
    void typedSequence()
    {
        QFETCH(QStringList, keys);
        QFETCH(QKeySequence, expected);
        KeySequenceRecorder recorder(m_widget->windowHandle());
        recorder.setModifierlessAllowed(true);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        // One run types them all: between two runs, a loaded machine could
        // leave the recorder at rest long enough to end the recording.
        QVERIFY(xdotool(QStringList {QStringLiteral("key")} + keys));
        QVERIFY(got.wait(5000));
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), expected);
        QCOMPARE(m_widget->shortcuts, 0);
        QCOMPARE(m_widget->contextMenus, 0);
        QCOMPARE(m_widget->keyPresses, 0);
    }

    // Num Lock toggled while Ctrl is held, then a keypad digit, then Num
    // Lock off again: the lock key is no part of the shortcut. Nor is it
    // when xdotool types a keypad digit with Num Lock off: it toggles the
    // lock around the digit.
    void lockKeyNotRecorded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("ctrl, num lock, keypad 1")
            << QStringList {QStringLiteral("keydown"),  QStringLiteral("ctrl"), QStringLiteral("key"),
                            QStringLiteral("Num_Lock"), QStringLiteral("KP_1"), QStringLiteral("keyup"),
                            QStringLiteral("ctrl"),     QStringLiteral("key"),  QStringLiteral("Num_Lock")};
        QTest::newRow("ctrl+keypad 1, num lock off")
            << QStringList {QStringLiteral("key"), QStringLiteral("ctrl+KP_1")};
    }
    void lockKeyNotRecorded()
    {
        QFETCH(QStringList, arguments);
        KeySequenceRecorder recorder(m_widget->windowHandle());
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        QVERIFY(xdotool(arguments));
        QVERIFY(got.wait(5000));
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(),
                 QKeySequence(int(Qt::ControlModifier | Qt::KeypadModifier) | Qt::Key_1));
    }
};

QTEST_MAIN(KeySequenceRecorderXcbTest)

#include "keysequencerecorderxcbtest.moc"
