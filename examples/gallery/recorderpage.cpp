// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "recorderpage.h"

#include "gallerypages.h"

#include <KeySequenceRecorder>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <X11/Xlib.h>
// Xlib names two event types as macros; the toolkit's QEvent::KeyPress and
// KeyRelease are meant below.
#undef KeyPress
#undef KeyRelease

// Drives a KeySequenceRecorder and shows what it reports. The controls only call the recorder; the
// field, the button text and the state labels change when its signals come back. The recorder is
// created without a window and gets the top-level one in showEvent(), so the page has to be shown
// before keys can be recorded. showcase() sends made-up key events to that same window, on timers
// spaced to let one recording end before the next begins.
GALLERY_PAGE(RecorderPage, "Key sequence recording", 50);

// Under X11, whether some client holds a keyboard grab: a second connection
// of our own tries to grab and releases at once.
static bool keyboardGrabbedOnX11()
{
    // A null name means the display from the environment. The separate connection matters: X lets
    // a client grab again what it already holds, so asking on the toolkit's connection would
    // succeed even during its own grab.
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const int status =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // Success means that nobody else held the keyboard, and that this probe holds it now, so it
    // must let go at once.
    if (status == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
    }
    XCloseDisplay(display);
    // Both values mean that another client's grab is in the way. Other failures, such as
    // GrabNotViewable, count as not grabbed.
    return status == AlreadyGrabbed || status == GrabFrozen;
}

RecorderPage::RecorderPage(QWidget *parent)
    : QWidget(parent),
      m_recorder(new KeySequenceRecorder(nullptr, this)),
      m_field(new QLineEdit),
      m_record(new QPushButton(QStringLiteral("Record"))),
      m_state(new QLabel),
      m_inhibition(new QLabel),
      m_results(new QListWidget)
{
    auto *intro = new QLabel(QStringLiteral(
        "Press Record and type a shortcut. The field shows the combinations typed so far and the modifiers held "
        "now; the recording ends 600 ms after the last key once no modifier is held, at once when the sequence "
        "is complete, or on Cancel. While it records, the keys reach neither this application's shortcuts nor "
        "the desktop's."));
    intro->setWordWrap(true);

    m_field->setReadOnly(true);
    m_field->setPlaceholderText(QStringLiteral("No shortcut"));
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_record);
    fieldRow->addWidget(clear);

    auto *policies = new QGroupBox(QStringLiteral("Policies"));
    auto *multiKey = new QCheckBox(QStringLiteral("Multi-key sequences (up to four combinations, as Ctrl+K, Ctrl+C)"));
    auto *modifierless = new QCheckBox(QStringLiteral("Keys without modifiers (A, Space, Return as first key)"));
    auto *modifierOnly = new QCheckBox(QStringLiteral("Modifier keys alone (Shift, Ctrl, Alt, Meta)"));
    // The boxes take their start values from the recorder, before the connections below are made,
    // so the page shows its defaults instead of imposing some.
    multiKey->setChecked(m_recorder->multiKeyShortcutsAllowed());
    modifierless->setChecked(m_recorder->modifierlessAllowed());
    modifierOnly->setChecked(m_recorder->modifierOnlyAllowed());
    auto *policyLayout = new QVBoxLayout(policies);
    policyLayout->addWidget(multiKey);
    policyLayout->addWidget(modifierless);
    policyLayout->addWidget(modifierOnly);

    auto *status = new QGroupBox(QStringLiteral("State"));
    auto *statusLayout = new QFormLayout(status);
    statusLayout->addRow(QStringLiteral("Recording:"), m_state);
    statusLayout->addRow(QStringLiteral("Shortcuts inhibited:"), m_inhibition);
    statusLayout->addRow(QStringLiteral("Recorded:"), m_results);
    m_results->setMaximumHeight(120);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fieldRow);
    layout->addWidget(policies);
    layout->addWidget(status);
    layout->addStretch();

    connect(multiKey, &QCheckBox::toggled, m_recorder, &KeySequenceRecorder::setMultiKeyShortcutsAllowed);
    connect(modifierless, &QCheckBox::toggled, m_recorder, &KeySequenceRecorder::setModifierlessAllowed);
    connect(modifierOnly, &QCheckBox::toggled, m_recorder, &KeySequenceRecorder::setModifierOnlyAllowed);
    connect(m_record, &QPushButton::clicked, this, [this] {
        // One button both starts and cancels. Its text is not set here but in
        // updateRecordingState(), so it also changes back when a recording ends by itself.
        if (m_recorder->isRecording()) {
            m_recorder->cancelRecording();
        } else {
            m_recorder->startRecording();
        }
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        // The field is not cleared directly; it follows through currentKeySequenceChanged.
        m_recorder->setCurrentKeySequence(QKeySequence());
    });
    connect(m_recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, &RecorderPage::updateSequence);
    connect(m_recorder, &KeySequenceRecorder::recordingChanged, this, &RecorderPage::updateRecordingState);
    connect(m_recorder, &KeySequenceRecorder::gotKeySequence, this, [this](const QKeySequence &sequence) {
        // Inserted at the top, so the newest result stays in view in the low list.
        m_results->insertItem(0, sequence.toString(QKeySequence::NativeText));
    });

    // Fills the widgets once by hand, as no signal has been emitted yet.
    updateSequence();
    updateRecordingState();
}

namespace {

// One key event to the window the recorder watches, as the window system
// would deliver it: a modifier's press already carries its modifier.
void sendKey(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    // sendEvent() delivers before it returns and does not take ownership, so the event can live on
    // the stack and the calls arrive strictly in order.
    QCoreApplication::sendEvent(window, &event);
}

// Presses the modifiers one by one, then key; releases all in reverse order
// unless hold is set.
void typeCombination(QWindow *window, const QList<QPair<int, Qt::KeyboardModifier>> &modifierKeys, int key, bool hold)
{
    // For Ctrl+Alt+T the presses are Control with Ctrl, Alt with Ctrl+Alt, then T with Ctrl+Alt.
    // The releases are T and Alt with Ctrl+Alt, then Control with Ctrl.
    Qt::KeyboardModifiers held;
    for (const auto &modifier : modifierKeys) {
        held |= modifier.second;
        sendKey(window, QEvent::KeyPress, modifier.first, held);
    }
    sendKey(window, QEvent::KeyPress, key, held);
    if (hold) {
        return;
    }
    sendKey(window, QEvent::KeyRelease, key, held);
    for (auto it = modifierKeys.crbegin(); it != modifierKeys.crend(); ++it) {
        sendKey(window, QEvent::KeyRelease, it->first, held);
        // Taken away only after the release was sent, so that the release event still carries its
        // own modifier.
        held &= ~it->second;
    }
}

} // namespace

int RecorderPage::showcase()
{
    // Null while there is no native window. Nothing has been started then, so there is nothing to
    // wait for.
    QWindow *window = this->window()->windowHandle();
    if (!window) {
        return 0;
    }
    const QList<QPair<int, Qt::KeyboardModifier>> ctrlAlt {{Qt::Key_Control, Qt::ControlModifier},
                                                           {Qt::Key_Alt, Qt::AltModifier}};
    const QList<QPair<int, Qt::KeyboardModifier>> ctrl {{Qt::Key_Control, Qt::ControlModifier}};
    const QList<QPair<int, Qt::KeyboardModifier>> ctrlShift {{Qt::Key_Control, Qt::ControlModifier},
                                                             {Qt::Key_Shift, Qt::ShiftModifier}};
    // Each recording ends 600 ms after its last key: wait a little longer.
    m_record->click();
    typeCombination(window, ctrlAlt, Qt::Key_T, false);
    // Because the button toggles, a click during a running recording would cancel it. The first
    // one ends at about 600 ms, before this click at 800; the second ends at about 1400, before
    // the click at 1700. The lists are captured by copy, since these locals are gone when the
    // timers fire.
    QTimer::singleShot(800, this, [this, window, ctrl] {
        m_record->click();
        typeCombination(window, ctrl, Qt::Key_K, false);
        // Follows without a pause, well within the 600 ms, so that both combinations can go into
        // one sequence.
        typeCombination(window, ctrl, Qt::Key_C, false);
    });
    QTimer::singleShot(1700, this, [this, window, ctrlShift] {
        m_record->click();
        // The keys stay down here. With modifiers held the recording does not time out, so the
        // page can be seen in the middle of one.
        typeCombination(window, ctrlShift, Qt::Key_S, true);
    });
    // Covers the last timer at 1700 ms and leaves 200 ms for the page to update.
    return 1900;
}

void RecorderPage::endShowcase()
{
    // The last recording of showcase() may still be running. The check also covers a showcase()
    // that found no window and started none.
    if (m_recorder->isRecording()) {
        m_recorder->cancelRecording();
    }
}

void RecorderPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The top-level window exists only once the page is shown.
    m_recorder->setWindow(window()->windowHandle());
}

void RecorderPage::updateSequence()
{
    // An empty sequence gives an empty text, which lets the "No shortcut" placeholder show.
    m_field->setText(m_recorder->currentKeySequence().toString(QKeySequence::NativeText));
}

void RecorderPage::updateRecordingState()
{
    const bool recording = m_recorder->isRecording();
    m_state->setText(recording ? QStringLiteral("yes, type the shortcut") : QStringLiteral("no"));
    m_record->setText(recording ? QStringLiteral("Cancel") : QStringLiteral("Record"));
    // The inhibition label is worked out only here, when a recording starts or ends; it does not
    // follow grabs made in between.
    updateInhibitionState();
}

void RecorderPage::updateInhibitionState()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // The toolkit's requests (the grab, or its release) wait in its
        // output buffer: a round trip makes sure the server has them before
        // the probe asks on a connection of its own.
        QGuiApplication::sync();
        // The answer covers a grab by any client, not only the one made for this recorder.
        m_inhibition->setText(keyboardGrabbedOnX11() ? QStringLiteral("yes, the keyboard is grabbed")
                                                     : QStringLiteral("no, the keyboard is free"));
    } else if (platform == QLatin1String("wayland")) {
        // There is no probe here as there is under X11, so the text is derived from the recording
        // state and says only that inhibition was asked for.
        m_inhibition->setText(m_recorder->isRecording()
                                  ? QStringLiteral("asked of the compositor (if it offers shortcut inhibition)")
                                  : QStringLiteral("no"));
    } else {
        // Any other platform is named in the text, for example "not available on the offscreen
        // platform".
        m_inhibition->setText(QStringLiteral("not available on the %1 platform").arg(platform));
    }
}
