// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keyboardgrabber_p.h"

#include <KeySequenceRecorder>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

// Whether another X client could grab the keyboard right now. Requests to
// the X server leave with the next pass of the event loop, as in any Qt
// application; run one pass first.
static bool keyboardFreeForOthers()
{
    QCoreApplication::processEvents();
    // The probe's exit code is the answer: 0 means the keyboard could be grabbed, 1 that it could
    // not. Other codes, among them the negative ones execute() returns when the program can't
    // start or crashes, are warned about and count as not free.
    const int status = QProcess::execute(QStringLiteral(XGRABPROBE_PATH), {});
    if (status != 0 && status != 1) {
        qWarning() << "xgrabprobe failed with" << status;
    }
    return status == 0;
}

class KeyboardGrabberTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for each test and exposed by then, since the X server grants a grab just
    // for a viewable window.
    std::unique_ptr<QWindow> m_window;

private Q_SLOTS:
    // A failure here stops the whole run, because the grab and the probe make sense on X11 alone.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void init()
    {
        m_window = std::make_unique<QWindow>();
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(keyboardFreeForOthers());
    }
    void cleanup()
    {
        m_window.reset();
        // Nothing a test did may leave the keyboard grabbed.
        QVERIFY(keyboardFreeForOthers());
    }

    void grabTakenAndReleased()
    {
        KeyboardGrabber grabber(m_window.get());
        // Constructing a grabber takes nothing yet; the grab comes with enableInhibition().
        QVERIFY(!grabber.shortcutsAreInhibited());
        grabber.enableInhibition();
        QVERIFY(grabber.shortcutsAreInhibited());
        QVERIFY(!keyboardFreeForOthers());
        // A second enable must not need a second disable: the single one below frees the keyboard.
        grabber.enableInhibition();
        QVERIFY(grabber.shortcutsAreInhibited());
        grabber.disableInhibition();
        QVERIFY(!grabber.shortcutsAreInhibited());
        QVERIFY(keyboardFreeForOthers());
        // Releasing again is harmless.
        grabber.disableInhibition();
        QVERIFY(!grabber.shortcutsAreInhibited());
    }

    void destructorReleasesGrab()
    {
        auto grabber = std::make_unique<KeyboardGrabber>(m_window.get());
        grabber->enableInhibition();
        QVERIFY(!keyboardFreeForOthers());
        // There is no disableInhibition() before this, so the destructor alone has to give the
        // grab back.
        grabber.reset();
        QVERIFY(keyboardFreeForOthers());
    }

    void withoutWindow()
    {
        KeyboardGrabber grabber(nullptr);
        grabber.enableInhibition();
        QVERIFY(!grabber.shortcutsAreInhibited());
        grabber.disableInhibition();
        QVERIFY(!grabber.shortcutsAreInhibited());
    }

    // The X server refuses to grab for a window that is not viewable.
    void refusedGrab()
    {
        QWindow hidden;
        // create() makes the X window without mapping it, which gives the grabber a real window
        // that the server still turns down.
        hidden.create();
        KeyboardGrabber grabber(&hidden);
        grabber.enableInhibition();
        QVERIFY(!grabber.shortcutsAreInhibited());
        QVERIFY(keyboardFreeForOthers());
    }

    void windowDestroyedDuringGrab()
    {
        auto grabber = std::make_unique<KeyboardGrabber>(m_window.get());
        grabber->enableInhibition();
        QVERIFY(!keyboardFreeForOthers());
        // The grabber outlives its window here. It must notice the loss, report no inhibition, and
        // get through later calls and its own destruction without using the dead window.
        m_window.reset();
        QVERIFY(!grabber->shortcutsAreInhibited());
        QVERIFY(keyboardFreeForOthers());
        grabber->enableInhibition();
        grabber->disableInhibition();
        QVERIFY(!grabber->shortcutsAreInhibited());
        grabber.reset();
    }

    // The recorder holds the grab exactly while it records.
    void recorderGrabsWhileRecording_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("finished") << QStringLiteral("finish");
        QTest::newRow("cancelled") << QStringLiteral("cancel");
        QTest::newRow("cancelled by another recorder") << QStringLiteral("other");
        QTest::newRow("recorder destroyed") << QStringLiteral("destroy");
        QTest::newRow("window rebound") << QStringLiteral("rebind");
    }
    void recorderGrabsWhileRecording()
    {
        QFETCH(QString, end);
        auto recorder = std::make_unique<KeySequenceRecorder>(m_window.get());
        recorder->setModifierlessAllowed(true);
        // With one key per shortcut, the F4 press below ends the recording at once instead of
        // waiting for the rest timeout.
        recorder->setMultiKeyShortcutsAllowed(false);
        recorder->startRecording();
        QVERIFY(recorder->isRecording());
        QVERIFY(!keyboardFreeForOthers());

        // Declared after recorder and so destroyed before it: in the "rebind" case the recorder
        // outlives the window it is bound to.
        QWindow otherWindow;
        KeySequenceRecorder other(&otherWindow);
        if (end == QLatin1String("finish")) {
            QTest::keyClick(m_window.get(), Qt::Key_F4);
            QVERIFY(!recorder->isRecording());
            QCOMPARE(recorder->currentKeySequence(), QKeySequence(Qt::Key_F4));
        } else if (end == QLatin1String("cancel")) {
            recorder->cancelRecording();
        } else if (end == QLatin1String("other")) {
            // The other window has no platform window, so it takes no grab.
            other.startRecording();
            QVERIFY(other.isRecording());
            QVERIFY(!recorder->isRecording());
        } else if (end == QLatin1String("destroy")) {
            recorder.reset();
        } else if (end == QLatin1String("rebind")) {
            // Binding another window ends the recording, so the grab taken for the old window must
            // go with it.
            recorder->setWindow(&otherWindow);
        }
        // Common to the five endings: whichever way the recording stopped, another client can grab
        // the keyboard again.
        QVERIFY(keyboardFreeForOthers());
    }
};

QTEST_MAIN(KeyboardGrabberTest)

#include "keyboardgrabbertest.moc"
