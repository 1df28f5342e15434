// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keysequencerecorder_p.h"
#include "scopedsetting.h"

#include <KeySequenceRecorder>

#include <QContextMenuEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

// A key event as the window system delivers it: `modifiers` is the state
// before the event, as on xcb; the toolkit then adds a pressed modifier key's
// own bit and removes a released one's.
struct KeyStep
{
    // press(), release() and repeat() fill this struct by position, so the order of the fields
    // matters.
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // press() and release() leave this out and so make ordinary events; repeat() sets it.
    bool autoRepeat = false;
};
// Lets whole key scripts travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(QList<KeyStep>)

static KeyStep press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    return {QEvent::KeyPress, key, modifiers, text};
}

static KeyStep release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    return {QEvent::KeyRelease, key, modifiers, text};
}

// One repeat of a held key, as the toolkit makes it under Wayland: a release
// and a press, both flagged as repeats.
static QList<KeyStep> repeat(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A held Control therefore looks released for a moment. The repeat flag on both steps is what
    // tells this pair from a real release and a new press.
    return {{QEvent::KeyRelease, key, modifiers, QString(), true}, {QEvent::KeyPress, key, modifiers, QString(), true}};
}

// Press and release of one key while `modifiers` are held.
static QList<KeyStep> click(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    return {press(key, modifiers, text), release(key, modifiers, text)};
}

static const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
static const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// Control+A clicked: Control press, A press, A release, Control release.
static QList<KeyStep> ctrlA()
{
    // Control goes down with an empty state, A goes down and up with Ctrl in it, and Control goes
    // up with Ctrl still in it, because the state is the one before each event. Releasing Control
    // last matters: while it is held, the rest timeout does not end a recording.
    return QList<KeyStep> {press(Qt::Key_Control)} + click(Qt::Key_A, Ctrl, QStringLiteral("a")) +
        QList<KeyStep> {release(Qt::Key_Control, Ctrl)};
}

// The recorders' rest timeout for one test, the previous one restored after.
// At most 20 ms, the toolkit keeps a timer precise.
using RestTimeout =
    ScopedSetting<int, &SolvaneRecorder::modifierlessTimeout, &SolvaneRecorder::setModifierlessTimeout, 10>;

// Returns once a rest timeout a recorder started before this call would
// have run out: precise timers fire in the order of their deadlines, and a
// timer of the same interval started now has the later one. Whatever the
// load, a recorder whose input was not finished has not ended by then.
static bool restTimeoutPassed()
{
    QTimer marker;
    marker.setTimerType(Qt::PreciseTimer);
    marker.setSingleShot(true);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(SolvaneRecorder::modifierlessTimeout());
    // wait() runs the event loop, which is also what gives the recorder's own timer its chance to
    // fire. It gives up after QSignalSpy's default of 5 seconds, and the false result then fails
    // the caller's QVERIFY.
    return fired.wait();
}

// A window that counts the events reaching it past the event filters.
class CountingWindow : public QWindow
{
public:
    int keyPresses = 0;
    int contextMenus = 0;

protected:
    bool event(QEvent *event) override
    {
        // Event filters run before this handler, so a press that the recorder consumed is not
        // counted. A count of 0 after send() therefore means the recorder took the key, and a
        // count of 1 that the window got it.
        if (event->type() == QEvent::KeyPress) {
            ++keyPresses;
        } else if (event->type() == QEvent::ContextMenu) {
            ++contextMenus;
        }
        return QWindow::event(event);
    }
};

// Signal names of a SignalLog, written as "rec cur got".
static QStringList names(const char *list)
{
    // Empty parts are skipped, so a double space can group the signals of one key click: "rec cur
    // cur" gives the same three entries as it would with single spaces.
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every signal of a recorder, in the order of emission.
class SignalLog : public QObject
{
public:
    // Nothing clears the entries, so a test creates its log after the set-up whose signals it does
    // not want to see. The log is the context object of the connections, which end with whichever
    // of the two objects goes first.
    explicit SignalLog(KeySequenceRecorder *recorder)
    {
        connect(recorder, &KeySequenceRecorder::recordingChanged, this, [this] {
            entries << QStringLiteral("rec");
        });
        connect(recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, [this] {
            entries << QStringLiteral("cur");
        });
        connect(recorder, &KeySequenceRecorder::gotKeySequence, this, [this](const QKeySequence &sequence) {
            Q_UNUSED(sequence)
            entries << QStringLiteral("got");
        });
        connect(recorder, &KeySequenceRecorder::windowChanged, this, [this] {
            entries << QStringLiteral("window");
        });
    }
    QStringList entries;
};

class KeySequenceRecorderTest : public QObject
{
    Q_OBJECT

private:
    // Also the target of send(): keys go to this window even when a recorder under test is bound
    // to another one, which is how tests check that a window is no longer watched.
    std::unique_ptr<CountingWindow> m_window;

    // The event enters through QtGui's window system interface, so the toolkit's own handling of
    // modifier keys takes part. Synchronous delivery means that the recorder has reacted, signals
    // included, by the time send() returns, and a test may compare right after it.
    void send(const KeyStep &step)
    {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            m_window.get(), step.type, step.key, step.modifiers, step.text, step.autoRepeat);
    }
    void send(const QList<KeyStep> &steps)
    {
        for (const KeyStep &step : steps) {
            send(step);
        }
    }

private Q_SLOTS:
    // No recording ends by its rest timeout while a test still types, however
    // slow the machine: the tests that wait for that end set a short one.
    void initTestCase() { SolvaneRecorder::setModifierlessTimeout(3600 * 1000); }
    void init()
    {
        // A new window for each test starts both counters at 0 and carries no event filter from an
        // earlier recorder.
        m_window = std::make_unique<CountingWindow>();
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // Other tests lean on these defaults and set just the policies they change: sequences of
    // several keys are allowed, while plain keys and lone modifiers are not.
    void defaults()
    {
        KeySequenceRecorder recorder(m_window.get());
        QCOMPARE(recorder.window(), m_window.get());
        QVERIFY(!recorder.isRecording());
        QVERIFY(recorder.currentKeySequence().isEmpty());
        QVERIFY(recorder.multiKeyShortcutsAllowed());
        QVERIFY(!recorder.modifierlessAllowed());
        QVERIFY(!recorder.modifierOnlyAllowed());
    }

    void policySetters_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<bool>("initial");
        QTest::newRow("modifierless") << QByteArray("modifierlessAllowed") << false;
        QTest::newRow("multi-key") << QByteArray("multiKeyShortcutsAllowed") << true;
        QTest::newRow("modifier-only") << QByteArray("modifierOnlyAllowed") << false;
    }
    void policySetters()
    {
        QFETCH(QByteArray, property);
        QFETCH(bool, initial);
        KeySequenceRecorder recorder(m_window.get());
        // The policy is reached by name through the meta-object, so that one body covers the three
        // rows and each is checked against the notify signal its own property declares.
        const QMetaProperty meta =
            recorder.metaObject()->property(recorder.metaObject()->indexOfProperty(property.constData()));
        QVERIFY(meta.isValid());
        QSignalSpy spy(&recorder, meta.notifySignal());
        // Writing the value the property already has must stay silent, the flip emits once, and
        // writing the flipped value again adds nothing: the count goes 0, 1, 1.
        QVERIFY(meta.write(&recorder, initial));
        QCOMPARE(spy.count(), 0);
        QVERIFY(meta.write(&recorder, !initial));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(meta.read(&recorder).toBool(), !initial);
        QVERIFY(meta.write(&recorder, !initial));
        QCOMPARE(spy.count(), 1);
    }

    // A key script typed into a recording, the signals it causes, the state
    // it leaves and, when the input comes to rest, the recorded sequence.
    void recording_data()
    {
        // The columns follow the run: three policies, the input, then what must hold straight
        // after the input, and last what the rest timeout delivers. The log written in a row
        // includes the "rec cur" that startRecording() itself emits.
        QTest::addColumn<bool>("modifierless");
        QTest::addColumn<bool>("multiKey");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<QList<KeyStep>>("steps");
        QTest::addColumn<QStringList>("signalsAfterSteps");
        QTest::addColumn<QKeySequence>("currentAfterSteps");
        QTest::addColumn<bool>("recordingAfterSteps");
        // Empty: the recording must still run 800 ms after the steps.
        QTest::addColumn<QKeySequence>("finalSequence");

        const QKeySequence none;
        const QKeySequence ctrlASeq(Qt::CTRL | Qt::Key_A);
        const QList<KeyStep> shiftDown {press(Qt::Key_Shift)};
        const QList<KeyStep> shiftUp {release(Qt::Key_Shift, Shift)};

        // The start gives "rec cur". Pressing Control shows Ctrl+, pressing A shows Ctrl+A with
        // Ctrl still held, and releasing Control drops the held part: three more "cur". The
        // release of A changes nothing. The recording still runs, because another key could
        // follow.
        QTest::newRow("ctrl+a") << false << true << false << ctrlA() << names("rec cur cur cur cur") << ctrlASeq << true
                                << ctrlASeq;
        // With a single key per shortcut the press of A ends the recording at once. The display is
        // updated first, then recording is announced as over, then the result is delivered: "cur
        // rec got". No release is needed.
        QTest::newRow("ctrl+a single key")
            << false << false << false << QList<KeyStep> {press(Qt::Key_Control), press(Qt::Key_A, Ctrl)}
            << names("rec cur cur cur rec got") << ctrlASeq << false << ctrlASeq;
        // A held modifier is shown but is not a recorded key, so no timeout ends the recording.
        QTest::newRow("control held") << false << true << false << QList<KeyStep> {press(Qt::Key_Control)}
                                      << names("rec cur cur") << QKeySequence(Qt::ControlModifier) << true << none;
        // The recorder believes Control is held; a release reporting no
        // modifier at all corrects it. Nothing is recorded, so no timer runs.
        QTest::newRow("stale control cleared")
            << false << true << false << QList<KeyStep> {press(Qt::Key_Control), release(Qt::Key_A)}
            << names("rec cur cur cur") << none << true << none;
        // Each further modifier changes the display and so adds one "cur". Alt's press reports
        // just Ctrl, the state before it, and the display must still hold both.
        QTest::newRow("ctrl then alt") << false << true << false
                                       << QList<KeyStep> {press(Qt::Key_Control), press(Qt::Key_Alt, Ctrl)}
                                       << names("rec cur cur cur")
                                       << QKeySequence(Qt::ControlModifier | Qt::AltModifier) << true << none;
        // The refused key adds no signal after the "rec cur" of the start, and the recording goes
        // on waiting for an acceptable one.
        QTest::newRow("a without modifiers refused")
            << false << true << false << click(Qt::Key_A, {}, QStringLiteral("a")) << names("rec cur") << none << true
            << none;
        // The one extra "cur" comes from the press. No modifier is held, so the release has
        // nothing to take off the display, and the timeout then delivers A.
        QTest::newRow("a without modifiers allowed")
            << true << true << false << click(Qt::Key_A, {}, QStringLiteral("a")) << names("rec cur cur")
            << QKeySequence(Qt::Key_A) << true << QKeySequence(Qt::Key_A);
        // Four is the most a QKeySequence can hold, so the fourth combination completes the
        // recording without a rest timeout.
        const QKeySequence fourCtrlA(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_A,
                                     Qt::CTRL | Qt::Key_A);
        // The fourth press ends the recording; the releases after it pass.
        QTest::newRow("four ctrl+a") << false << true << false << ctrlA() + ctrlA() + ctrlA() + ctrlA()
                                     << names("rec cur  cur cur cur  cur cur cur  cur cur cur  cur cur rec got")
                                     << fourCtrlA << false << fourCtrlA;
        // Two start signals and three per combination make eight. With room for two more keys the
        // recording is still open after the steps, and the timeout ends it.
        const QKeySequence twoCtrlA(Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_A);
        QTest::newRow("two ctrl+a") << false << true << false << ctrlA() + ctrlA()
                                    << names("rec cur  cur cur cur  cur cur cur") << twoCtrlA << true << twoCtrlA;
        // Released without another key, Shift is recorded as the key Key_Shift, not as a modifier.
        // The display goes from the held Shift+ to that key, which is the last "cur".
        QTest::newRow("shift alone, modifier-only")
            << true << true << true << shiftDown + shiftUp << names("rec cur cur cur") << QKeySequence(Qt::Key_Shift)
            << true << QKeySequence(Qt::Key_Shift);
        // The same input with modifier-only shortcuts refused: the second "cur" after the start
        // takes Shift+ off the display again, nothing is recorded and the recording stays open.
        QTest::newRow("shift alone, no modifier-only")
            << true << true << false << shiftDown + shiftUp << names("rec cur cur cur") << none << true << none;
        // The toolkit reports Shift with Tab as Key_Backtab. The recorder turns it back, so the
        // shortcut reads Shift+Tab and not Shift+Backtab.
        QTest::newRow("shift+tab") << true << true << false << shiftDown + click(Qt::Key_Backtab, Shift) + shiftUp
                                   << names("rec cur cur cur cur") << QKeySequence(Qt::SHIFT | Qt::Key_Tab) << true
                                   << QKeySequence(Qt::SHIFT | Qt::Key_Tab);
        // Without Shift there is nothing to turn back, and Key_Backtab is kept as it came.
        QTest::newRow("backtab without shift")
            << true << true << false << click(Qt::Key_Backtab) << names("rec cur cur") << QKeySequence(Qt::Key_Backtab)
            << true << QKeySequence(Qt::Key_Backtab);
        // A letter has the same key code with and without Shift, so Shift has to be kept in the
        // result.
        QTest::newRow("shift+a") << true << true << false
                                 << shiftDown + click(Qt::Key_A, Shift, QStringLiteral("A")) + shiftUp
                                 << names("rec cur cur cur cur") << QKeySequence(Qt::SHIFT | Qt::Key_A) << true
                                 << QKeySequence(Qt::SHIFT | Qt::Key_A);
        // Shift alone does not count as a modifier for the permission rule: Shift+A is refused
        // like a plain A. The two "cur" after the start come from Shift going down and up, none
        // from A.
        QTest::newRow("shift+a, modifierless refused")
            << false << true << false << shiftDown + click(Qt::Key_A, Shift, QStringLiteral("A")) + shiftUp
            << names("rec cur cur cur") << none << true << none;
        // The key code is already the shifted character, so Shift is left out of the result: it is
        // recorded as "!" and not as Shift+!. Holding Shift is still shown until its release,
        // hence the third "cur" after the start.
        QTest::newRow("shift+1") << true << true << false
                                 << shiftDown + click(Qt::Key_Exclam, Shift, QStringLiteral("!")) + shiftUp
                                 << names("rec cur cur cur cur") << QKeySequence(Qt::Key_Exclam) << true
                                 << QKeySequence(Qt::Key_Exclam);
        // The keypad modifier counts for the permission rule and is recorded,
        // but it is not held: the timer ends the recording.
        QTest::newRow("keypad 5") << false << true << false << click(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"))
                                  << names("rec cur cur") << QKeySequence(Qt::KeypadModifier | Qt::Key_5) << true
                                  << QKeySequence(Qt::KeypadModifier | Qt::Key_5);
        // Here both modifiers end up in the result, but the wait for rest starts with the release
        // of Control; the keypad bit has no key of its own to release.
        QTest::newRow("ctrl+keypad 5") << false << true << false
                                       << QList<KeyStep> {press(Qt::Key_Control)} +
                click(Qt::Key_5, Ctrl | Qt::KeypadModifier, QStringLiteral("5")) +
                QList<KeyStep> {release(Qt::Key_Control, Ctrl)}
                                       << names("rec cur cur cur cur")
                                       << QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_5) << true
                                       << QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_5);
        // The press of Super reports no modifier, its release reports Meta.
        QTest::newRow("super+a") << false << true << false
                                 << QList<KeyStep> {press(Qt::Key_Super_L)} +
                click(Qt::Key_A, Qt::MetaModifier, QStringLiteral("a")) +
                QList<KeyStep> {release(Qt::Key_Super_L, Qt::MetaModifier)}
                                 << names("rec cur cur cur cur") << QKeySequence(Qt::META | Qt::Key_A) << true
                                 << QKeySequence(Qt::META | Qt::Key_A);
        // A key without a code neither changes the display nor ends the recording.
        QTest::newRow("key code 0 ignored")
            << false << true << false << QList<KeyStep> {press(0)} << names("rec cur") << none << true << none;
        // AltGr is not shown as a held modifier either, so its press adds no "cur".
        QTest::newRow("altgr ignored") << false << true << false << QList<KeyStep> {press(Qt::Key_AltGr)}
                                       << names("rec cur") << none << true << none;
        // Function keys may start a shortcut on their own even with modifierless keys refused;
        // modifierlessFirstKey() lists more of them.
        QTest::newRow("f5 alone") << false << true << false << click(Qt::Key_F5) << names("rec cur cur")
                                  << QKeySequence(Qt::Key_F5) << true << QKeySequence(Qt::Key_F5);
        // Return on its own is refused like a letter when modifierless keys are not allowed.
        QTest::newRow("return alone refused")
            << false << true << false << click(Qt::Key_Return) << names("rec cur") << none << true << none;
        // A refused first key does not keep a later combination from being recorded.
        QTest::newRow("refused then ctrl+a")
            << false << true << false << click(Qt::Key_A, {}, QStringLiteral("a")) + ctrlA()
            << names("rec cur cur cur cur") << ctrlASeq << true << ctrlASeq;
        // Lock keys change a state and never make a shortcut, even where
        // keys without modifiers are allowed; they neither hold nor drop a
        // modifier.
        QTest::newRow("caps lock alone") << true << true << true << click(Qt::Key_CapsLock) << names("rec cur") << none
                                         << true << none;
        // Modifier-only shortcuts are off in this row, unlike the one above; the lock key is
        // ignored under both settings.
        QTest::newRow("scroll lock alone")
            << true << true << false << click(Qt::Key_ScrollLock) << names("rec cur") << none << true << none;
        const QKeySequence ctrlKeypad1(int(Qt::ControlModifier | Qt::KeypadModifier) | Qt::Key_1);
        // Num Lock goes down and up between Control and the keypad key. It adds no signal and
        // leaves Ctrl held, so the log is the same as for Ctrl+keypad 5.
        const QList<KeyStep> ctrlNumLockKeypad1 = QList<KeyStep> {press(Qt::Key_Control)} +
            click(Qt::Key_NumLock, Ctrl) + click(Qt::Key_1, Ctrl | Qt::KeypadModifier, QStringLiteral("1")) +
            QList<KeyStep> {release(Qt::Key_Control, Ctrl)};
        QTest::newRow("ctrl, num lock, keypad 1") << false << true << false << ctrlNumLockKeypad1
                                                  << names("rec cur cur cur cur") << ctrlKeypad1 << true << ctrlKeypad1;
        // The release of Caps Lock reports no modifier. From an ordinary key that would clear the
        // held Ctrl, as in the "stale control cleared" row; a lock key must not do so, and Ctrl
        // stays on display.
        QTest::newRow("lock key release keeps ctrl")
            << false << true << false
            << QList<KeyStep> {press(Qt::Key_Control), press(Qt::Key_CapsLock, Ctrl), release(Qt::Key_CapsLock)}
            << names("rec cur cur") << QKeySequence(Qt::ControlModifier) << true << none;
        // What is shown changes only when it really changes: a second Ctrl
        // key, a repeating one, or a modifier state that holds Ctrl before
        // its key press comes (a virtual keyboard's order) all show Ctrl+
        // once.
        QTest::newRow("left and right ctrl")
            << false << true << false << QList<KeyStep> {press(Qt::Key_Control), press(Qt::Key_Control, Ctrl)}
            << names("rec cur cur") << QKeySequence(Qt::ControlModifier) << true << none;
        // Each repeat contains a release of Control. Taken for a real one, it would record
        // Key_Control while the key is still down. Four repeat events add no signal; the final,
        // unflagged release makes the last "cur" and records the key.
        QTest::newRow("ctrl repeating, modifier-only")
            << true << true << true
            << QList<KeyStep> {press(Qt::Key_Control)} + repeat(Qt::Key_Control, Ctrl) + repeat(Qt::Key_Control, Ctrl) +
                QList<KeyStep> {release(Qt::Key_Control, Ctrl)}
            << names("rec cur cur cur") << QKeySequence(Qt::Key_Control) << true << QKeySequence(Qt::Key_Control);
        // Control repeats both before and after A. Neither round may drop the held Ctrl or add to
        // the sequence, so the log matches a plain Ctrl+A.
        QTest::newRow("ctrl repeating, then a") << false << true << false
                                                << QList<KeyStep> {press(Qt::Key_Control)} +
                repeat(Qt::Key_Control, Ctrl) + click(Qt::Key_A, Ctrl, QStringLiteral("a")) +
                repeat(Qt::Key_Control, Ctrl) + QList<KeyStep> {release(Qt::Key_Control, Ctrl)}
                                                << names("rec cur cur cur cur") << ctrlASeq << true << ctrlASeq;
        // The state already holds Ctrl when the key press arrives. Together they must cause a
        // single "cur" beyond the start, not one for the state and one for the key.
        QTest::newRow("ctrl pressed after its modifier state")
            << false << true << false << QList<KeyStep> {press(Qt::Key_Control, Ctrl)} << names("rec cur cur")
            << QKeySequence(Qt::ControlModifier) << true << none;
        // After the first combination, keys without modifiers are welcome.
        const QKeySequence ctrlAB = QKeySequence::fromString(QStringLiteral("Ctrl+A, B"), QKeySequence::PortableText);
        // A modifier is demanded of the first key alone. B is accepted though modifierless keys
        // are refused, and its press adds one "cur" to the three of Ctrl+A.
        QTest::newRow("ctrl+a then b") << false << true << false << ctrlA() + click(Qt::Key_B, {}, QStringLiteral("b"))
                                       << names("rec cur cur cur cur cur") << ctrlAB << true << ctrlAB;
    }

    void recording()
    {
        QFETCH(bool, modifierless);
        QFETCH(bool, multiKey);
        QFETCH(bool, modifierOnly);
        QFETCH(QList<KeyStep>, steps);
        QFETCH(QStringList, signalsAfterSteps);
        QFETCH(QKeySequence, currentAfterSteps);
        QFETCH(bool, recordingAfterSteps);
        QFETCH(QKeySequence, finalSequence);

        // Shortens the rest timeout to 10 ms for this test; with the hour set in initTestCase()
        // the waits for an ending below would fail.
        const RestTimeout rest;
        KeySequenceRecorder recorder(m_window.get());
        recorder.setModifierlessAllowed(modifierless);
        recorder.setMultiKeyShortcutsAllowed(multiKey);
        recorder.setModifierOnlyAllowed(modifierOnly);
        // Created after the policies are set and before the start, so the log holds what
        // startRecording() and the steps emit.
        SignalLog log(&recorder);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);

        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        send(steps);

        QCOMPARE(log.entries, signalsAfterSteps);
        QCOMPARE(recorder.currentKeySequence(), currentAfterSteps);
        QCOMPARE(recorder.isRecording(), recordingAfterSteps);

        // An empty final sequence stands for "must not end". The check waits out one rest timeout,
        // not a fixed time, and then wants the same log as before: no signal may arrive late.
        if (finalSequence.isEmpty()) {
            QVERIFY(restTimeoutPassed());
            QCOMPARE(got.count(), 0);
            QVERIFY(recorder.isRecording());
            QCOMPARE(log.entries, signalsAfterSteps);
            return;
        }
        // The recording is still open, so the timer has to finish it. That adds "rec got" and no
        // "cur", because the display already shows the final sequence. Rows that ended during the
        // steps skip this wait, as their result has been delivered.
        if (recordingAfterSteps) {
            QVERIFY(got.wait());
            const QStringList expected = signalsAfterSteps + names("rec got");
            QCOMPARE(log.entries, expected);
        }
        QVERIFY(!recorder.isRecording());
        // Exactly one result for both ways of ending, and it must agree with what the recorder
        // goes on displaying.
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), finalSequence);
        QCOMPARE(recorder.currentKeySequence(), finalSequence);
    }

    // Shift is recorded as a modifier only for keys whose code does not
    // already say it was shifted.
    void shiftAsModifier_data()
    {
        // Each row is pressed with Shift held. The last column tells whether the Shift bit belongs
        // in the result: F5 gives Shift+F5, while "@" stays "@" because its code already depends
        // on Shift.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("recorded");
        QTest::newRow("F5") << int(Qt::Key_F5) << QString() << (int(Qt::SHIFT) | Qt::Key_F5);
        QTest::newRow("F35") << int(Qt::Key_F35) << QString() << (int(Qt::SHIFT) | Qt::Key_F35);
        QTest::newRow("letter") << int(Qt::Key_Q) << QStringLiteral("Q") << (int(Qt::SHIFT) | Qt::Key_Q);
        QTest::newRow("non-ascii letter")
            << int(Qt::Key_Adiaeresis) << QStringLiteral("Ä") << (int(Qt::SHIFT) | Qt::Key_Adiaeresis);
        QTest::newRow("left") << int(Qt::Key_Left) << QString() << (int(Qt::SHIFT) | Qt::Key_Left);
        QTest::newRow("delete") << int(Qt::Key_Delete) << QString() << (int(Qt::SHIFT) | Qt::Key_Delete);
        QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << (int(Qt::SHIFT) | Qt::Key_Space);
        QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << QString() << (int(Qt::SHIFT) | Qt::Key_VolumeUp);
        QTest::newRow("launch mail") << int(Qt::Key_LaunchMail) << QString() << (int(Qt::SHIFT) | Qt::Key_LaunchMail);
        QTest::newRow("contrast adjust") << int(Qt::Key_ContrastAdjust) << QString()
                                         << (int(Qt::SHIFT) | Qt::Key_ContrastAdjust);
        QTest::newRow("sleep") << int(Qt::Key_Sleep) << QString() << (int(Qt::SHIFT) | Qt::Key_Sleep);
        QTest::newRow("at sign") << int(Qt::Key_At) << QStringLiteral("@") << int(Qt::Key_At);
        // A digit keeps its bare code even when the event says 2 with Shift held: for keys other
        // than letters and the special keys accepted above, Shift is not recorded.
        QTest::newRow("digit") << int(Qt::Key_2) << QStringLiteral("2") << int(Qt::Key_2);
        // Special keys whose low bits happen to be a letter's code.
        QTest::newRow("menu") << int(Qt::Key_Menu) << QString() << int(Qt::Key_Menu);
        QTest::newRow("launch g") << int(Qt::Key_LaunchG) << QString() << int(Qt::Key_LaunchG);
        QTest::newRow("direction r") << int(Qt::Key_Direction_R) << QString() << int(Qt::Key_Direction_R);
    }
    void shiftAsModifier()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, recorded);
        KeySequenceRecorder recorder(m_window.get());
        // Needed because Shift does not satisfy the permission rule; without it the letter row
        // would be refused.
        recorder.setModifierlessAllowed(true);
        // A single-key policy delivers the result during the press, so the count can be checked
        // with no wait and no releases.
        recorder.setMultiKeyShortcutsAllowed(false);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        send(press(Qt::Key_Shift));
        send(press(key, Shift, text));
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(recorded));
    }

    // Keys that may start a sequence without any modifier.
    void modifierlessFirstKey_data()
    {
        // Keys that type or edit text are refused as a lone first key, while function, navigation
        // and media keys are accepted. Key_Return and Key_Enter differ: Return is refused and
        // Enter, the keypad's key, is accepted.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << false;
        QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7") << false;
        QTest::newRow("slash") << int(Qt::Key_Slash) << QStringLiteral("/") << false;
        QTest::newRow("return") << int(Qt::Key_Return) << QString() << false;
        QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << QString() << false;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << QString() << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString() << false;
        QTest::newRow("delete") << int(Qt::Key_Delete) << QString() << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << QString() << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << QString() << true;
        QTest::newRow("f12") << int(Qt::Key_F12) << QString() << true;
        QTest::newRow("home") << int(Qt::Key_Home) << QString() << true;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << QString() << true;
        QTest::newRow("insert") << int(Qt::Key_Insert) << QString() << true;
        QTest::newRow("media play") << int(Qt::Key_MediaPlay) << QString() << true;
    }
    void modifierlessFirstKey()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, recorded);
        KeySequenceRecorder recorder(m_window.get());
        // An accepted key then ends the recording at once, so isRecording() tells accepted from
        // refused right after the press. modifierlessAllowed stays at its default, false.
        recorder.setMultiKeyShortcutsAllowed(false);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        QSignalSpy current(&recorder, &KeySequenceRecorder::currentKeySequenceChanged);
        recorder.startRecording();
        send(press(key, Qt::NoModifier, text));
        QCOMPARE(got.count(), recorded ? 1 : 0);
        // The start announces the cleared sequence once; an accepted key makes it two, a refused
        // one leaves it at one.
        QCOMPARE(current.count(), recorded ? 2 : 1);
        QCOMPARE(recorder.isRecording(), !recorded);
        if (recorded) {
            QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(key));
        }
    }

    void modifierOnlyTimerWaitsForAllModifiers()
    {
        // The wait for a result below depends on this short timeout.
        const RestTimeout rest;
        KeySequenceRecorder recorder(m_window.get());
        recorder.setModifierOnlyAllowed(true);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        send(press(Qt::Key_Control));
        // Shift goes down while Ctrl is held. Both are shown as held, and neither is recorded yet.
        send(press(Qt::Key_Shift, Ctrl));
        QCOMPARE(recorder.currentKeySequence(), QKeySequence(Qt::ControlModifier | Qt::ShiftModifier));
        send(release(Qt::Key_Shift, Ctrl | Shift));
        // Releasing Shift records it as a key, and the still held Ctrl moves to a second element:
        // the display is the recorded keys followed by the modifiers now down.
        QCOMPARE(recorder.currentKeySequence(), QKeySequence(Qt::Key_Shift, Qt::ControlModifier));
        // A timer running from Shift's release would have fired by the end of this wait. The
        // recording must stay open, since Ctrl can still begin a combination.
        QVERIFY(restTimeoutPassed());
        QCOMPARE(got.count(), 0);
        QVERIFY(recorder.isRecording());
        send(release(Qt::Key_Control, Ctrl));
        QVERIFY(got.wait());
        // Ctrl was released after Shift without a key of its own in between; it adds nothing, so
        // Shift alone is the result.
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(Qt::Key_Shift));
    }

    void heldModifiersShownAsLastElement()
    {
        KeySequenceRecorder recorder(m_window.get());
        recorder.startRecording();
        // Three combinations fill three of the four places, which leaves one in which to show the
        // held Ctrl.
        send(ctrlA() + ctrlA() + ctrlA());
        send(press(Qt::Key_Control));
        QCOMPARE(recorder.currentKeySequence(),
                 QKeySequence(int(Qt::CTRL) | Qt::Key_A, int(Qt::CTRL) | Qt::Key_A, int(Qt::CTRL) | Qt::Key_A,
                              int(Qt::ControlModifier)));
        QVERIFY(recorder.isRecording());
    }

    void fullSequenceSetDuringRecording()
    {
        KeySequenceRecorder recorder(m_window.get());
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        const QKeySequence four(Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4);
        // Setting the sequence does not end the recording, even at the full four keys; that takes
        // another key press.
        recorder.setCurrentKeySequence(four);
        // With four keys there is no fifth place for the held Ctrl, so the display must stay as it
        // is.
        send(press(Qt::Key_Control));
        QCOMPARE(recorder.currentKeySequence(), four);
        // Registered before the press that causes it; QTest fails the test if the warning does not
        // come. The full sequence is kept, Ctrl+B is dropped and the recording ends with the four
        // keys.
        QTest::ignoreMessage(QtWarningMsg, "Cannot append to a key to a sequence which is already of length 4");
        send(press(Qt::Key_B, Ctrl, QStringLiteral("b")));
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), four);
        QVERIFY(!recorder.isRecording());
    }

    void unknownKey()
    {
        KeySequenceRecorder recorder(m_window.get());
        SignalLog log(&recorder);
        recorder.startRecording();
        // The press of an unknown key is warned about but still consumed: the window gets no key
        // press, and the log stays at the two signals of the start.
        QTest::ignoreMessage(QtWarningMsg, "Got unknown key");
        send(press(-1));
        send(release(-1));
        QCOMPARE(log.entries, names("rec cur"));
        QCOMPARE(m_window->keyPresses, 0);
        QVERIFY(recorder.currentKeySequence().isEmpty());
    }

    // While recording, key presses and context-menu requests stay with the
    // recorder; afterwards they reach the window again.
    void eventsConsumedOnlyWhileRecording()
    {
        KeySequenceRecorder recorder(m_window.get());
        // Lets Ctrl+A below finish the recording at once, so that one test can send the same
        // events during a recording and after it.
        recorder.setMultiKeyShortcutsAllowed(false);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);

        recorder.startRecording();
        // A plain A is refused as a shortcut here, yet it must not reach the window either.
        send(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::sendEvent(m_window.get(), &menu);
        // Key events start out accepted and this object is sent twice, so the flag is cleared
        // before each sending. An accepted event afterwards means that the recorder claimed it.
        override.ignore();
        QCoreApplication::sendEvent(m_window.get(), &override);
        // Accepting the override tells Qt to deliver Ctrl+A as a key press instead of triggering
        // an application shortcut with it.
        QVERIFY(override.isAccepted());
        QCOMPARE(m_window->keyPresses, 0);
        QCOMPARE(m_window->contextMenus, 0);

        send(press(Qt::Key_Control));
        // The press that ends the recording belongs to the recorder too, so the window's count
        // stays at 0.
        send(press(Qt::Key_A, Ctrl, QStringLiteral("a")));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(m_window->keyPresses, 0);

        send(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::sendEvent(m_window.get(), &menu);
        override.ignore();
        QCoreApplication::sendEvent(m_window.get(), &override);
        // The recorder is still bound to the window but idle, so it leaves the event alone and the
        // ignore() above stands.
        QVERIFY(!override.isAccepted());
        QCOMPARE(m_window->keyPresses, 1);
        QCOMPARE(m_window->contextMenus, 1);
    }

    void startWithoutWindow_data()
    {
        QTest::addColumn<bool>("defaultConstructed");
        QTest::newRow("null window") << false;
        QTest::newRow("default constructor") << true;
    }

    void startWithoutWindow()
    {
        QFETCH(bool, defaultConstructed);
        // The two constructions must behave alike: no parent, no window, and a start that is
        // refused.
        const std::unique_ptr<KeySequenceRecorder> created(defaultConstructed ? new KeySequenceRecorder
                                                                              : new KeySequenceRecorder(nullptr));
        KeySequenceRecorder &recorder = *created;
        QVERIFY(!recorder.parent());
        QVERIFY(!recorder.window());
        SignalLog log(&recorder);
        QTest::ignoreMessage(QtWarningMsg, "Cannot record without a window");
        recorder.startRecording();
        QVERIFY(!recorder.isRecording());
        // A refused start is silent apart from the warning: no signal, and so no brief recording
        // state to react to.
        QVERIFY(log.entries.isEmpty());

        recorder.setWindow(m_window.get());
        QCOMPARE(recorder.window(), m_window.get());
        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        // The refused start left nothing behind. Once a window is bound, the log is that of a
        // first, normal start.
        QCOMPARE(log.entries, names("window rec cur"));
    }

    // Every property is final and notifies; recording and its earlier name
    // isRecording read the same and share one notifier.
    void properties()
    {
        KeySequenceRecorder recorder(m_window.get());
        const QMetaObject *meta = recorder.metaObject();
        // This local list hides the names() helper for the rest of the function.
        QStringList names;
        // Starting at propertyOffset() leaves out what QObject declares itself, such as
        // objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            names << QString::fromLatin1(property.name());
            QVERIFY2(property.isFinal(), property.name());
            QVERIFY2(property.hasNotifySignal(), property.name());
        }
        // The meta-object lists properties in the order of their declaration, so adding, removing
        // or moving one makes this comparison fail.
        QCOMPARE(
            names,
            QStringList({QStringLiteral("isRecording"), QStringLiteral("currentKeySequence"), QStringLiteral("window"),
                         QStringLiteral("modifierlessAllowed"), QStringLiteral("multiKeyShortcutsAllowed"),
                         QStringLiteral("modifierOnlyAllowed"), QStringLiteral("recording")}));

        const QMetaProperty recording = meta->property(meta->indexOfProperty("recording"));
        const QMetaProperty isRecording = meta->property(meta->indexOfProperty("isRecording"));
        // Both names must report this same signal; a binding to either one is then updated by the
        // same emission.
        const QMetaMethod changed = QMetaMethod::fromSignal(&KeySequenceRecorder::recordingChanged);
        QCOMPARE(recording.notifySignal(), changed);
        QCOMPARE(isRecording.notifySignal(), changed);
        QVERIFY(!recording.isWritable());
        QCOMPARE(recording.read(&recorder), QVariant(false));
        recorder.startRecording();
        QCOMPARE(recording.read(&recorder), QVariant(true));
        QCOMPARE(isRecording.read(&recorder), QVariant(true));
        recorder.cancelRecording();
        QCOMPARE(recording.read(&recorder), QVariant(false));
    }

    void setWindowSameOrOther()
    {
        KeySequenceRecorder recorder(m_window.get());
        QSignalSpy windowSpy(&recorder, &KeySequenceRecorder::windowChanged);
        // Binding the same window again is no change and must not be announced.
        recorder.setWindow(m_window.get());
        QCOMPARE(windowSpy.count(), 0);

        QWindow other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        recorder.setWindow(&other);
        QCOMPARE(windowSpy.count(), 1);
        QCOMPARE(recorder.window(), &other);

        // The first window is no longer watched.
        recorder.startRecording();
        // send() still types into the first window while the recorder records in the second. The
        // key arriving there shows that the recorder's event filter moved along with setWindow().
        send(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCOMPARE(m_window->keyPresses, 1);
        recorder.cancelRecording();
    }

    void windowDestroyed()
    {
        KeySequenceRecorder recorder(m_window.get());
        QSignalSpy recordingSpy(&recorder, &KeySequenceRecorder::recordingChanged);
        // The recorder outlives its window. window() has to turn null by itself, and a start then
        // fails as if no window had ever been set.
        m_window.reset();
        QVERIFY(!recorder.window());
        QTest::ignoreMessage(QtWarningMsg, "Cannot record without a window");
        recorder.startRecording();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recordingSpy.count(), 0);
    }

    void cancelRestoresPreviousSequence()
    {
        const RestTimeout rest;
        KeySequenceRecorder recorder(m_window.get());
        const QKeySequence before(Qt::CTRL | Qt::Key_X);
        // Set before the log is made, so this change is not among the logged signals.
        recorder.setCurrentKeySequence(before);
        SignalLog log(&recorder);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        // Starting clears the display but remembers the old sequence for a cancel.
        QVERIFY(recorder.currentKeySequence().isEmpty());
        // The release of Control at the end starts the 10 ms rest timer, which the cancel below
        // has to stop.
        send(ctrlA());
        QCOMPARE(recorder.currentKeySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
        recorder.cancelRecording();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.currentKeySequence(), before);
        const QString rec = QStringLiteral("rec");
        const QString cur = QStringLiteral("cur");
        // Two signals from the start, three from Ctrl+A, then the cancel: it puts Ctrl+X back
        // first and announces the end of recording after that.
        QCOMPARE(log.entries, names("rec cur  cur cur cur  cur rec"));
        // The timer the click started is gone with the recording.
        QVERIFY(restTimeoutPassed());
        QCOMPARE(got.count(), 0);
    }

    // A label updated from currentKeySequenceChanged(), as editors do, shows
    // the final sequence however the recording ends, also while a modifier
    // is still held then.
    void displayFollowsEveryEnding_data()
    {
        // Each row names a way to end the recording and what must be displayed then. Cancelling in
        // its several forms brings back Ctrl+K, finishing shows the new shortcut, and a restart
        // shows an empty sequence.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QKeySequence>("expected");
        const QKeySequence before(Qt::CTRL | Qt::Key_K);
        QTest::newRow("cancelled") << QStringLiteral("cancel") << before;
        QTest::newRow("finished by a single-key policy")
            << QStringLiteral("single") << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("restarted") << QStringLiteral("restart") << QKeySequence();
        QTest::newRow("other recorder started") << QStringLiteral("other") << before;
        QTest::newRow("window changed") << QStringLiteral("window") << before;
    }
    void displayFollowsEveryEnding()
    {
        QFETCH(QString, ending);
        QFETCH(QKeySequence, expected);
        // Declared before the recorders, so it is destroyed after them and the one bound to it
        // never sees it go.
        QWindow otherWindow;
        KeySequenceRecorder recorder(m_window.get());
        KeySequenceRecorder other(&otherWindow);
        recorder.setCurrentKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K));
        QKeySequence shown = recorder.currentKeySequence();
        // shown copies what the signal last announced. If an ending changed the sequence without
        // emitting, shown would keep the old value and differ from the expected one.
        connect(&recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, [&] {
            shown = recorder.currentKeySequence();
        });
        recorder.startRecording();
        send(press(Qt::Key_Control));
        // Control is not released, so the display is Ctrl+A followed by the held Ctrl. An ending
        // has to take that last part off too.
        send(click(Qt::Key_A, Ctrl, QStringLiteral("a")));
        QCOMPARE(shown, QKeySequence(int(Qt::CTRL) | Qt::Key_A, int(Qt::ControlModifier)));
        if (ending == QLatin1String("cancel")) {
            recorder.cancelRecording();
        } else if (ending == QLatin1String("single")) {
            // The switch to a single key does not by itself end the running recording. Clearing
            // the sequence removes the recorded Ctrl+A, so Ctrl+B is all that the finishing press
            // leaves.
            recorder.setMultiKeyShortcutsAllowed(false);
            recorder.setCurrentKeySequence(QKeySequence());
            send(press(Qt::Key_B, Ctrl, QStringLiteral("b")));
        } else if (ending == QLatin1String("restart")) {
            recorder.startRecording();
        } else if (ending == QLatin1String("other")) {
            otherWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
            // The start of the other recorder is what cancels this one; its own cancel afterwards
            // just tidies up.
            other.startRecording();
            other.cancelRecording();
        } else {
            recorder.setWindow(&otherWindow);
        }
        QCOMPARE(recorder.currentKeySequence(), expected);
        QCOMPARE(shown, expected);
        // After a restart the recorder is recording again; the other endings must leave it idle.
        if (ending != QLatin1String("restart")) {
            QVERIFY(!recorder.isRecording());
        }
    }

    // Deleting the recorder from a slot connected to one of its signals, as
    // Qt users delete a sender: it stops emitting and touches nothing
    // afterwards.
    void deletedFromOwnSignal_data()
    {
        // The first column picks the signal whose slot deletes the recorder, the second the action
        // that emits it. Each pair interrupts the recorder at a different point of its own work.
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("recordingChanged of a start") << QStringLiteral("rec") << QStringLiteral("start");
        QTest::newRow("recordingChanged of a self-cancel") << QStringLiteral("rec") << QStringLiteral("restart");
        QTest::newRow("recordingChanged of the ending") << QStringLiteral("rec") << QStringLiteral("finish");
        QTest::newRow("currentKeySequenceChanged of the ending") << QStringLiteral("cur") << QStringLiteral("finish");
        QTest::newRow("currentKeySequenceChanged of a cancel") << QStringLiteral("cur") << QStringLiteral("cancel");
        QTest::newRow("recordingChanged of a cancel by binding a window")
            << QStringLiteral("rec") << QStringLiteral("window");
    }
    void deletedFromOwnSignal()
    {
        QFETCH(QString, signal);
        QFETCH(QString, trigger);
        QWindow otherWindow;
        // The QPointer turns null when the recorder is deleted, which the checks at the end rely
        // on; nothing else here deletes it.
        QPointer<KeySequenceRecorder> recorder = new KeySequenceRecorder(m_window.get());
        recorder->setMultiKeyShortcutsAllowed(false);
        if (trigger != QLatin1String("start")) {
            recorder->startRecording();
            // Held while the recording ends, so that its ending announces
            // the sequence once more.
            send(press(Qt::Key_Control));
        }
        int deletions = 0;
        // Counting shows whether the recorder emitted again after its deletion: a second emission
        // would raise deletions to 2.
        const auto deleteSender = [&] {
            ++deletions;
            delete recorder.data();
        };
        // Connected after the first start and the Control press, so that their signals don't
        // delete the recorder before the tested action. In the "start" row there was no earlier
        // start.
        if (signal == QLatin1String("rec")) {
            connect(recorder.data(), &KeySequenceRecorder::recordingChanged, this, deleteSender);
        } else {
            connect(recorder.data(), &KeySequenceRecorder::currentKeySequenceChanged, this, deleteSender);
        }
        if (trigger == QLatin1String("start") || trigger == QLatin1String("restart")) {
            // For "restart" the recorder cancels its own recording first, and the slot deletes it
            // at that cancel's recordingChanged. The second half of startRecording() must notice
            // this and not begin a recording.
            recorder->startRecording();
        } else if (trigger == QLatin1String("finish")) {
            // Finishing emits "cur rec got". Deleted at the first or the second of these, the
            // recorder must not go on to the next.
            send(press(Qt::Key_A, Ctrl, QStringLiteral("a")));
        } else if (trigger == QLatin1String("cancel")) {
            recorder->cancelRecording();
        } else {
            recorder->setWindow(&otherWindow);
        }
        QVERIFY(!recorder);
        QCOMPARE(deletions, 1);
        // Nothing of the recorder is left on its window: keys reach it again.
        send(press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
        // An event filter or a recording left behind would have taken the key, and the count would
        // be 0.
        QCOMPARE(m_window->keyPresses, 1);
    }

    // A Cancel clicked late, or a cancel when an editor closes, finds no
    // recording: the sequence stays as recorded or set, and nothing is
    // announced.
    void cancelWithoutRecording_data()
    {
        QTest::addColumn<bool>("recordFirst");
        QTest::newRow("never started") << false;
        QTest::newRow("after a finished recording") << true;
    }
    void cancelWithoutRecording()
    {
        QFETCH(bool, recordFirst);
        KeySequenceRecorder recorder(m_window.get());
        recorder.setMultiKeyShortcutsAllowed(false);
        QKeySequence expected(Qt::CTRL | Qt::Key_S);
        recorder.setCurrentKeySequence(expected);
        if (recordFirst) {
            // Ends with Ctrl+E as the recorded sequence. The late cancel must keep it and not go
            // back to the Ctrl+S that was there before the start.
            recorder.startRecording();
            send(press(Qt::Key_Control));
            send(press(Qt::Key_E, Ctrl, QStringLiteral("e")));
            QVERIFY(!recorder.isRecording());
            expected = QKeySequence(Qt::CTRL | Qt::Key_E);
            QCOMPARE(recorder.currentKeySequence(), expected);
        }
        // Made after the recording, so that an empty log means the cancel itself emitted nothing.
        SignalLog log(&recorder);
        recorder.cancelRecording();
        QCOMPARE(recorder.currentKeySequence(), expected);
        QVERIFY(!recorder.isRecording());
        QCOMPARE(log.entries, QStringList());
    }

    void cancelWithoutChangeEmitsOnlyRecordingChanged()
    {
        KeySequenceRecorder recorder(m_window.get());
        SignalLog log(&recorder);
        recorder.startRecording();
        recorder.cancelRecording();
        // The cancel finds the same empty sequence that was there before the start, so it adds
        // "rec" and no "cur". Compare cancelRestoresPreviousSequence(), where the restored
        // sequence differs and is announced.
        QCOMPARE(log.entries, names("rec cur rec"));
    }

    void setCurrentKeySequence()
    {
        KeySequenceRecorder recorder(m_window.get());
        QSignalSpy spy(&recorder, &KeySequenceRecorder::currentKeySequenceChanged);
        // Empty to empty is no change, and neither is F2 to F2 below, so the count goes 0, 1, 1.
        // startRecording() differs: it announces the sequence even when it was already empty.
        recorder.setCurrentKeySequence(QKeySequence());
        QCOMPARE(spy.count(), 0);
        recorder.setCurrentKeySequence(QKeySequence(Qt::Key_F2));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(recorder.currentKeySequence(), QKeySequence(Qt::Key_F2));
        recorder.setCurrentKeySequence(QKeySequence(Qt::Key_F2));
        QCOMPARE(spy.count(), 1);
    }

    void gotKeySequenceSeesRecordingEnded()
    {
        KeySequenceRecorder recorder(m_window.get());
        recorder.setMultiKeyShortcutsAllowed(false);
        // Starts as true so that the test also fails if gotKeySequence() is not emitted at all.
        bool recordingWhenGot = true;
        connect(&recorder, &KeySequenceRecorder::gotKeySequence, this, [&] {
            recordingWhenGot = recorder.isRecording();
        });
        recorder.startRecording();
        // F3 is accepted without a modifier, and the single-key policy delivers it during the
        // press, so the flag can be read right away.
        send(press(Qt::Key_F3));
        QVERIFY(!recordingWhenGot);
    }

    void secondRecorderCancelsFirst()
    {
        // Declared before both recorders and so destroyed after them.
        QWindow otherWindow;
        otherWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
        KeySequenceRecorder first(m_window.get());
        KeySequenceRecorder second(&otherWindow);
        const QKeySequence before(Qt::Key_F9);
        // Set before the logs exist. It is what the first recorder must show again once the second
        // one cancels it.
        first.setCurrentKeySequence(before);
        SignalLog firstLog(&first);
        SignalLog secondLog(&second);

        first.startRecording();
        send(press(Qt::Key_Control));
        send(press(Qt::Key_A, Ctrl, QStringLiteral("a")));
        // One recording at a time across the recorders of the application: this start cancels the
        // first recorder although it has another window.
        second.startRecording();

        QVERIFY(!first.isRecording());
        QVERIFY(second.isRecording());
        QCOMPARE(first.currentKeySequence(), before);
        const QString rec = QStringLiteral("rec");
        const QString cur = QStringLiteral("cur");
        // The start gives rec and cur, Control and A one cur each, and the cancel a cur for the
        // restored F9 and then rec. Nothing is delivered as a result.
        QCOMPARE(firstLog.entries, (QStringList {rec, cur, cur, cur, cur, rec}));
        // The second recorder's log is that of an ordinary start, with no trace of the cancel it
        // caused.
        QCOMPARE(secondLog.entries, (QStringList {rec, cur}));

        // The first no longer takes the window's keys, and a later start of
        // the first cancels the second.
        send(press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
        QCOMPARE(m_window->keyPresses, 1);
        first.startRecording();
        QVERIFY(first.isRecording());
        QVERIFY(!second.isRecording());
        // Nothing was typed into the second recorder and its sequence was empty before, so being
        // cancelled adds just one rec.
        QCOMPARE(secondLog.entries, (QStringList {rec, cur, rec}));
        first.cancelRecording();
    }

    // Starting again while recording begins afresh; a cancel afterwards still
    // restores the sequence from before the first start.
    void restartWhileRecording()
    {
        KeySequenceRecorder recorder(m_window.get());
        const QKeySequence before(Qt::CTRL | Qt::Key_X);
        // The sequence that a cancel must bring back, even after two starts.
        recorder.setCurrentKeySequence(before);
        SignalLog log(&recorder);
        recorder.startRecording();
        send(ctrlA());
        // A restart is a full cancel followed by a full start. The cancel puts Ctrl+X back before
        // the new start remembers it, so the later cancel restores Ctrl+X and not the Ctrl+A typed
        // in between.
        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        QVERIFY(recorder.currentKeySequence().isEmpty());
        const QString rec = QStringLiteral("rec");
        const QString cur = QStringLiteral("cur");
        // Read in groups: rec cur for the start, cur cur cur for Ctrl+A, cur rec for the cancel
        // that restores Ctrl+X, and rec cur for the new start that clears it again.
        QCOMPARE(log.entries, (QStringList {rec, cur, cur, cur, cur, cur, rec, rec, cur}));
        recorder.cancelRecording();
        QCOMPARE(recorder.currentKeySequence(), before);
    }
};

QTEST_MAIN(KeySequenceRecorderTest)

#include "keysequencerecordertest.moc"
