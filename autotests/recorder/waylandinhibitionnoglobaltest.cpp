// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A compositor without the shortcut-inhibit manager: nothing is inhibited,
// nothing is sent, and recording works all the same.
#include "testcompositor.h"
#include "waylandinhibition_p.h"

#include <KeySequenceRecorder>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Checks that inhibition degrades to a no-op and that the recorder keeps working when the
// compositor offers no inhibit manager. main() starts the compositor, creates the application and
// passes the compositor to the test object, which reads back what the client sent.
class WaylandInhibitionNoGlobalTest : public QObject
{
    Q_OBJECT
public:
    explicit WaylandInhibitionNoGlobalTest(TestCompositor *compositor) : m_compositor(compositor) { }

private:
    TestCompositor *const m_compositor;

private Q_SLOTS:
    void noInhibitionWithoutGlobal()
    {
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WaylandInhibition inhibition(&window);
        QVERIFY(!inhibition.manager()->isInitialized());
        inhibition.enableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
        inhibition.disableInhibition();
        QVERIFY(!inhibition.shortcutsAreInhibited());
        QVERIFY(m_compositor->sync());
        // Wayland requests are buffered, so the records are read only after sync(). The prefix is
        // shared by the manager and inhibitor interface names, so a stray bind fails here as well
        // as a stray request.
        for (const QString &record : m_compositor->records()) {
            QVERIFY2(!record.contains(QLatin1String("zwp_keyboard_shortcuts")), qPrintable(record));
        }
    }

    void recorderRecordsWithoutInhibition()
    {
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KeySequenceRecorder recorder(&window);
        // With multi-key shortcuts off, the first key ends the recording, so the signal count can
        // be compared without waiting.
        recorder.setMultiKeyShortcutsAllowed(false);
        QSignalSpy got(&recorder, &KeySequenceRecorder::gotKeySequence);
        recorder.startRecording();
        QVERIFY(recorder.isRecording());
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).value<QKeySequence>(), QKeySequence(Qt::CTRL | Qt::Key_B));
    }
};

int main(int argc, char **argv)
{
    // QGuiApplication connects to the display in its constructor, so the compositor must already
    // be running.
    TestCompositor compositor;
    if (!compositor.start()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    WaylandInhibitionNoGlobalTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "waylandinhibitionnoglobaltest.moc"
