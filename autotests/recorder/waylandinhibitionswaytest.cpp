// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// WaylandInhibition and the recorder on a real compositor: headless sway,
// with a virtual keyboard, and keys typed by wtype.
#include "keysequencerecorder_p.h"
#include "waylandinhibition_p.h"

#include <KeySequenceRecorder>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <memory>

static wl_display *display()
{
    return static_cast<wl_display *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
}

// A round trip that also tells whether the compositor still talks to us:
// a protocol error (a second inhibitor for one surface, say) ends the
// connection.
static bool connectionHealthy()
{
    return wl_display_roundtrip(display()) >= 0 && wl_display_get_error(display()) == 0;
}

// sway maps (and focuses) a window only once it has content.
class PaintedWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

class WaylandInhibitionSwayTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PaintedWindow> m_window;

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void init()
    {
        m_window = std::make_unique<PaintedWindow>();
        m_window->setTitle(QStringLiteral("recorder"));
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->isActive());
    }
    void cleanup()
    {
        m_window.reset();
        QVERIFY(connectionHealthy());
    }

    // sway activates the inhibitor of the focused surface.
    void compositorActivatesInhibitor()
    {
        WaylandInhibition inhibition(m_window.get());
        QVERIFY(inhibition.manager()->isInitialized());
        inhibition.enableInhibition();
        inhibition.enableInhibition();
        QVERIFY(inhibition.shortcutsAreInhibited());
        const ShortcutsInhibitor *inhibitor = inhibition.manager()->inhibitor(m_window.get());
        QVERIFY(inhibitor);
        QTRY_VERIFY(inhibitor->isActive());
        QVERIFY(connectionHealthy());
        inhibition.disableInhibition();
        inhibition.disableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
        QVERIFY(connectionHealthy());
        // A second request after the withdrawal is no protocol error either.
        inhibition.enableInhibition();
        QVERIFY(connectionHealthy());
        QTRY_VERIFY(inhibition.manager()->inhibitor(m_window.get())->isActive());
        inhibition.disableInhibition();
    }

    void windowDestroyedWhileInhibited()
    {
        WaylandInhibition inhibition(m_window.get());
        inhibition.enableInhibition();
        QVERIFY(connectionHealthy());
        QWindow *window = m_window.get();
        m_window.reset();
        QVERIFY(connectionHealthy());
        QVERIFY(inhibition.shortcutsAreInhibited());
        // Only the hash key is used: the window is not touched.
        QVERIFY(inhibition.manager()->isInhibited(window));
        inhibition.disableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
    }

    // With sway bound to Ctrl+A, the keys typed on the virtual keyboard while
    // recording still reach the recorder: a compositor binding would have
    // swallowed them. Once the recording is over the binding works again.
    void recordTypedKeysPastCompositorBinding()
    {
        const QString marker = qEnvironmentVariable("SOLVANE_TEST_TMPDIR") + QStringLiteral("/binding-fired");
        QCOMPARE(QProcess::execute(QStringLiteral("swaymsg"), {QStringLiteral("bindsym ctrl+a exec touch ") + marker}),
                 0);
        const QStringList ctrlA {QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"),
                                 QStringLiteral("a"),  QStringLiteral("-m"),   QStringLiteral("ctrl")};

        KeySequenceRecorder recorder(m_window.get());
        recorder.setMultiKeyShortcutsAllowed(false);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        // The recorder's inhibitor is held by the shared manager; wait for
        // sway to activate it before typing.
        WaylandInhibition sharing(m_window.get());
        QVERIFY(sharing.shortcutsAreInhibited());
        QTRY_VERIFY(sharing.manager()->inhibitor(m_window.get())->isActive());

        QProcess wtype;
        wtype.start(QStringLiteral("wtype"), ctrlA);
        QVERIFY(got.wait(5000));
        // Keep dispatching while wtype finishes: its releases and the keyboard
        // it removes come to this client as events too.
        QTRY_VERIFY_WITH_TIMEOUT(wtype.state() == QProcess::NotRunning, 15000);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QVERIFY(!recorder.isRecording());
        QVERIFY(connectionHealthy());
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!sharing.shortcutsAreInhibited());

        QCOMPARE(QProcess::execute(QStringLiteral("wtype"), ctrlA), 0);
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(got.count(), 1);
    }

    // Virtual and on-screen keyboards change modifiers through the
    // keyboard's modifier state only: wtype -M / -m send no key event for
    // Ctrl. The recorder still notices the release and ends the recording
    // 600 ms later, showing no held modifier any more.
    void modifierReleasedThroughModifierState_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QKeySequence>("expected");
        QTest::newRow("ctrl+k") << QStringList {QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"),
                                                QStringLiteral("k"),  QStringLiteral("-m"),   QStringLiteral("ctrl")}
                                << QKeySequence(Qt::CTRL | Qt::Key_K);
        QTest::newRow("ctrl+alt+k") << QStringList {QStringLiteral("-M"),  QStringLiteral("ctrl"), QStringLiteral("-M"),
                                                    QStringLiteral("alt"), QStringLiteral("-k"),   QStringLiteral("k"),
                                                    QStringLiteral("-m"),  QStringLiteral("alt"),  QStringLiteral("-m"),
                                                    QStringLiteral("ctrl")}
                                    << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K);
    }
    void modifierReleasedThroughModifierState()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QKeySequence, expected);
        KeySequenceRecorder recorder(m_window.get());
        QKeySequence shown;
        connect(&recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, [&] {
            shown = recorder.currentKeySequence();
        });
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        WaylandInhibition sharing(m_window.get());
        QTRY_VERIFY(sharing.manager()->inhibitor(m_window.get())->isActive());

        QProcess wtype;
        wtype.start(QStringLiteral("wtype"), arguments);
        QVERIFY(got.wait(5000));
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), expected);
        QCOMPARE(shown, expected);
        QTRY_VERIFY_WITH_TIMEOUT(wtype.state() == QProcess::NotRunning, 15000);
        QVERIFY(connectionHealthy());
    }

    // A modifier key held on a virtual keyboard, whose modifier comes and
    // goes through the keyboard's modifier state, in either order with the
    // key press; the key itself is never released (its press repeats) and
    // the keyboard stays. The release through the modifier state ends a
    // modifier-only recording, and what is shown changes only when it
    // really changes.
    void modifierOnlyReleasedThroughModifierState_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifier");
        // Longer than the compositor's repeat delay (600 ms), so that the
        // held key repeats before the release.
        const QString hold = QStringLiteral("1000");
        const QString stay = QStringLiteral("3600000");
        QTest::newRow("shift, key first") << QStringList {QStringLiteral("-P"), QStringLiteral("Shift_L"),
                                                          QStringLiteral("-M"), QStringLiteral("shift"),
                                                          QStringLiteral("-s"), hold,
                                                          QStringLiteral("-m"), QStringLiteral("shift"),
                                                          QStringLiteral("-s"), stay}
                                          << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
        QTest::newRow("ctrl, key first") << QStringList {QStringLiteral("-P"), QStringLiteral("Control_L"),
                                                         QStringLiteral("-M"), QStringLiteral("ctrl"),
                                                         QStringLiteral("-s"), hold,
                                                         QStringLiteral("-m"), QStringLiteral("ctrl"),
                                                         QStringLiteral("-s"), stay}
                                         << int(Qt::Key_Control) << int(Qt::ControlModifier);
        QTest::newRow("ctrl, modifier state first") << QStringList {QStringLiteral("-M"), QStringLiteral("ctrl"),
                                                                    QStringLiteral("-P"), QStringLiteral("Control_L"),
                                                                    QStringLiteral("-s"), hold,
                                                                    QStringLiteral("-m"), QStringLiteral("ctrl"),
                                                                    QStringLiteral("-s"), stay}
                                                    << int(Qt::Key_Control) << int(Qt::ControlModifier);
    }
    void modifierOnlyReleasedThroughModifierState()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, key);
        QFETCH(int, modifier);
        const int previousTimeout = SolvaneRecorder::modifierlessTimeout();
        SolvaneRecorder::setModifierlessTimeout(50);
        const auto restore = qScopeGuard([previousTimeout] {
            SolvaneRecorder::setModifierlessTimeout(previousTimeout);
        });
        KeySequenceRecorder recorder(m_window.get());
        recorder.setModifierOnlyAllowed(true);
        QList<QKeySequence> shown;
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        connect(&recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, [&] {
            shown << recorder.currentKeySequence();
        });
        WaylandInhibition sharing(m_window.get());
        QTRY_VERIFY(sharing.manager()->inhibitor(m_window.get())->isActive());

        // wtype stays, and with it its keyboard and the pressed key, until
        // the test ends: only the release through the modifier state can
        // end the recording.
        QProcess wtype;
        const auto stop = qScopeGuard([&wtype] {
            wtype.kill();
            wtype.waitForFinished();
        });
        wtype.start(QStringLiteral("wtype"), arguments);
        QVERIFY(got.wait(5000));
        QCOMPARE(wtype.state(), QProcess::Running);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(key));
        QCOMPARE(shown, (QList<QKeySequence> {QKeySequence(modifier), QKeySequence(key)}));
        QVERIFY(connectionHealthy());
    }
};

QTEST_MAIN(WaylandInhibitionSwayTest)

#include "waylandinhibitionswaytest.moc"
