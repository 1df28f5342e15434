// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keysequencerecorder.h"

#include "keyboardgrabber_p.h"
#include "keysequencerecorder_p.h"
#include "shortcutinhibition_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "solvane_qtcompat_p.h"
#include "waylandinhibition_p.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

// Lets a starting recorder cancel every other one, so that at most one
// recording runs in the process at a time. It holds nothing of the window
// system, so one for the process serves every application object.
class KeySequenceRecorderGlobal : public QObject
{
    Q_OBJECT
public:
    static KeySequenceRecorderGlobal *self()
    {
        static KeySequenceRecorderGlobal instance;
        return &instance;
    }

Q_SIGNALS:
    void sequenceRecordingStarted();
};

// The modifiers a recorded combination may carry; the group switch is dropped.
static constexpr Qt::KeyboardModifiers modifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;

// Milliseconds of rest after which the input counts as finished.
static int s_modifierlessTimeout = 600;

int SolvaneRecorder::modifierlessTimeout()
{
    return s_modifierlessTimeout;
}

void SolvaneRecorder::setModifierlessTimeout(int milliseconds)
{
    s_modifierlessTimeout = milliseconds;
}

// Milliseconds between two looks at the toolkit's keyboard modifiers while
// the recorder believes a modifier is held.
static constexpr int modifierPollInterval = 50;

class KeySequenceRecorderPrivate : public QObject
{
    Q_OBJECT
public:
    enum { MaxKeyCount = 4 };

    explicit KeySequenceRecorderPrivate(KeySequenceRecorder *recorder);

    void controlModifierlessTimeout();
    void pollHeldModifiers();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void handleKeyPress(QKeyEvent *event);
    void handleKeyRelease(QKeyEvent *event);
    // The release of modifier key `key`, by a key event or through the
    // modifier state: the sequence's only element, if modifier-only
    // shortcuts are allowed and nothing is recorded yet.
    void recordModifierOnly(int key);
    // Emits currentKeySequenceChanged() and notes what it announced.
    void announceSequence();
    // Whether currentKeySequence() differs from what was last announced.
    bool shownSequenceChanged() const;
    // Announces currentKeySequence() if it differs from what was last
    // announced: the same sequence twice is no change.
    void announceChange();
    // Ends a recording: every state change first, then
    // currentKeySequenceChanged() if what it shows changed, then
    // recordingChanged(). A receiver of either sees the final state.
    // False when a receiver deleted the recorder: return at once then.
    bool receivedRecording();
    void finishRecording();

    KeySequenceRecorder *const q;
    QKeySequence m_currentKeySequence;
    QKeySequence m_previousKeySequence;
    // currentKeySequence() as of the last currentKeySequenceChanged().
    QKeySequence m_announcedSequence;
    QPointer<QWindow> m_window;
    bool m_isRecording = false;
    bool m_multiKeyShortcutsAllowed = true;
    bool m_modifierlessAllowed = false;
    bool m_modifierOnlyAllowed = false;
    Qt::KeyboardModifiers m_currentModifiers;
    // Whether the toolkit's keyboard modifiers follow the keyboard's own
    // modifier state (Wayland), so that they can tell a release that came
    // without a key event.
    bool m_modifierStateKnown = false;
    QTimer m_modifierlessTimer;
    QTimer m_modifierPollTimer;
    std::unique_ptr<ShortcutInhibition> m_inhibition;
};

static QKeySequence appendToSequence(const QKeySequence &sequence, int key)
{
    if (sequence.count() >= KeySequenceRecorderPrivate::MaxKeyCount) {
        qCWarning(SOLVANE_LOG) << "Cannot append to a key to a sequence which is already of length" << sequence.count();
        return sequence;
    }
    int keys[KeySequenceRecorderPrivate::MaxKeyCount] = {0, 0, 0, 0};
    for (int i = 0; i < sequence.count(); ++i) {
        keys[i] = SolvaneQt::keyAt(sequence, i);
    }
    keys[sequence.count()] = key;
    return QKeySequence(keys[0], keys[1], keys[2], keys[3]);
}

// Keys that may start a sequence without any modifier: those that do not
// type a character and are not needed for editing text.
static bool isOkWhenModifierless(int key)
{
    if (QKeySequence(key).toString(QKeySequence::PortableText).length() == 1) {
        return false;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return false;
    default:
        return true;
    }
}

// Caps Lock, Num Lock and Scroll Lock change a state of the keyboard; they
// are never a usable shortcut key. Their presses and releases are ignored
// altogether: recorded, a lock key would end up in the sequence (xdotool
// even toggles Num Lock around a keypad digit typed with it off), and its
// events' modifiers would add or drop held ones.
static bool isLockKey(int key)
{
    switch (key) {
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The modifier that a modifier key holds, none for any other key.
static Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// The modifier key recorded for a modifier released through the modifier
// state alone, without a key event; the first in this order when several go.
static int keyOfModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ShiftModifier) {
        return Qt::Key_Shift;
    }
    if (modifiers & Qt::ControlModifier) {
        return Qt::Key_Control;
    }
    if (modifiers & Qt::AltModifier) {
        return Qt::Key_Alt;
    }
    return Qt::Key_Meta;
}

// Key events that change nothing of a recording. Besides the lock keys, the
// repeats of a held modifier key: under Wayland the toolkit repeats a held
// Ctrl as release and press pairs, and a repeated release taken for a real
// one would record the modifier-only element and end the hold, the next
// repeated press start it again.
static bool isIgnoredKeyEvent(const QKeyEvent *event)
{
    return isLockKey(event->key()) || (event->isAutoRepeat() && modifierOfKey(event->key()) != Qt::NoModifier);
}

// Keys whose code does not already reflect Shift, so Shift is recorded as a
// modifier of its own. For the others (digits, punctuation) the key code is
// the shifted character, as `!` for Shift+1.
static bool isShiftAsModifierAllowed(int keyQt)
{
    const int key = keyQt & ~int(Qt::KeyboardModifierMask);

    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return true;
    }
    // Only character keys are looked at as characters: the low bits of the
    // special keys (Qt::Key_Menu is 0x01000055, a 'U') mean nothing.
    if (key < Qt::Key_Escape && QChar(static_cast<ushort>(key & 0xffff)).isLetter()) {
        return true;
    }
    if (key >= Qt::Key_LaunchMail && key <= Qt::Key_ContrastAdjust) {
        return true;
    }

    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Pause:
    case Qt::Key_Print:
    case Qt::Key_SysReq:
    case Qt::Key_Clear:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Help:
    case Qt::Key_Back:
    case Qt::Key_Forward:
    case Qt::Key_Stop:
    case Qt::Key_Refresh:
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeMute:
    case Qt::Key_VolumeUp:
    case Qt::Key_BassBoost:
    case Qt::Key_BassUp:
    case Qt::Key_BassDown:
    case Qt::Key_TrebleUp:
    case Qt::Key_TrebleDown:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaStop:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaRecord:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_HomePage:
    case Qt::Key_Favorites:
    case Qt::Key_Search:
    case Qt::Key_Standby:
    case Qt::Key_OpenUrl:
    case Qt::Key_Select:
    case Qt::Key_Sleep:
        return true;
    default:
        return false;
    }
}

KeySequenceRecorderPrivate::KeySequenceRecorderPrivate(KeySequenceRecorder *recorder) : QObject(recorder), q(recorder)
{
    m_modifierPollTimer.setInterval(modifierPollInterval);
    connect(&m_modifierPollTimer, &QTimer::timeout, this, &KeySequenceRecorderPrivate::pollHeldModifiers);
}

void KeySequenceRecorderPrivate::controlModifierlessTimeout()
{
    if (!m_currentKeySequence.isEmpty() && !m_currentModifiers) {
        m_modifierlessTimer.start(SolvaneRecorder::modifierlessTimeout());
    } else {
        m_modifierlessTimer.stop();
    }
    if (m_isRecording && m_currentModifiers && m_modifierStateKnown) {
        if (!m_modifierPollTimer.isActive()) {
            m_modifierPollTimer.start();
        }
    } else {
        m_modifierPollTimer.stop();
    }
}

// Virtual and on-screen keyboards under Wayland may release a modifier
// through the keyboard's modifier state alone, without a key event: the
// held set would then block the end of the input for ever. While it holds
// something, the toolkit's modifiers (fed by the compositor's modifier
// events) are checked, and a modifier they no longer show is released.
// Under X11 every modifier change comes with a key event, and the toolkit's
// answer there is the server's state, which synthetic key events (input
// methods, test tools) do not change: it is not consulted.
void KeySequenceRecorderPrivate::pollHeldModifiers()
{
    const Qt::KeyboardModifiers now = QGuiApplication::queryKeyboardModifiers() & modifierMask;
    const Qt::KeyboardModifiers released = m_currentModifiers & ~now;
    if (!released) {
        return;
    }
    // Released as if by the key itself: a modifier-only recording gets its
    // element, and the input comes to rest.
    recordModifierOnly(keyOfModifiers(released));
    m_currentModifiers &= ~released;
    controlModifierlessTimeout();
    announceChange();
}

bool KeySequenceRecorderPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_isRecording) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        handleKeyPress(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        handleKeyRelease(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        // Keep application shortcuts and the context-menu key inert.
        event->accept();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void KeySequenceRecorderPrivate::handleKeyPress(QKeyEvent *event)
{
    if (isIgnoredKeyEvent(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & modifierMask;
    // The keypad modifier belongs to this key only: it is recorded with the
    // key but never held, so it must neither hold off the end-of-input timer
    // nor show as a pending modifier.
    m_currentModifiers = modifiers & ~Qt::KeypadModifier;
    int key = event->key();
    switch (key) {
    case -1:
        qCWarning(SOLVANE_LOG) << "Got unknown key";
        return;
    case 0:
    case Qt::Key_AltGr:
        event->accept();
        return;
    default:
        break;
    }
    if (const Qt::KeyboardModifier own = modifierOfKey(key)) {
        // A pressed modifier key holds its modifier, whatever the event
        // reports: the press of a Super key does not report Meta yet, and
        // under Wayland a modifier state that already holds it (a virtual
        // keyboard sets the state before the key) makes the toolkit report
        // the modifier as dropped.
        m_currentModifiers |= own;
        controlModifierlessTimeout();
        announceChange();
        event->accept();
        return;
    }

    if (m_currentKeySequence.isEmpty() && !(modifiers & ~Qt::ShiftModifier) && !isOkWhenModifierless(key) &&
        !m_modifierlessAllowed) {
        return;
    }

    if (key == Qt::Key_Backtab && (modifiers & Qt::ShiftModifier)) {
        key = SolvaneQt::combinedKey(Qt::Key_Tab, modifiers);
    } else if (isShiftAsModifierAllowed(key)) {
        key |= int(modifiers);
    } else {
        key |= int(modifiers & ~Qt::ShiftModifier);
    }

    m_currentKeySequence = appendToSequence(m_currentKeySequence, key);
    if (!m_multiKeyShortcutsAllowed || m_currentKeySequence.count() == MaxKeyCount) {
        // Announced by the ending, once the held modifiers no longer show.
        finishRecording();
    } else {
        announceChange();
        controlModifierlessTimeout();
    }
    event->accept();
}

void KeySequenceRecorderPrivate::handleKeyRelease(QKeyEvent *event)
{
    const int key = event->key();
    if (key == -1 || isIgnoredKeyEvent(event)) {
        return;
    }
    Qt::KeyboardModifiers modifiers = event->modifiers() & modifierMask & ~Qt::KeypadModifier;

    if (const Qt::KeyboardModifier own = modifierOfKey(key)) {
        modifiers &= ~own;
        recordModifierOnly(key);
    }

    if ((modifiers & m_currentModifiers) != m_currentModifiers) {
        m_currentModifiers = modifiers;
        controlModifierlessTimeout();
        announceChange();
    }
}

void KeySequenceRecorderPrivate::recordModifierOnly(int key)
{
    if (m_currentKeySequence.isEmpty() && m_modifierOnlyAllowed) {
        m_currentKeySequence = appendToSequence(m_currentKeySequence, key);
    }
}

void KeySequenceRecorderPrivate::announceSequence()
{
    m_announcedSequence = q->currentKeySequence();
    Q_EMIT q->currentKeySequenceChanged();
}

bool KeySequenceRecorderPrivate::shownSequenceChanged() const
{
    return q->currentKeySequence() != m_announcedSequence;
}

void KeySequenceRecorderPrivate::announceChange()
{
    if (shownSequenceChanged()) {
        announceSequence();
    }
}

bool KeySequenceRecorderPrivate::receivedRecording()
{
    m_modifierlessTimer.stop();
    m_modifierPollTimer.stop();
    m_isRecording = false;
    m_currentModifiers = Qt::NoModifier;
    if (m_inhibition) {
        m_inhibition->disableInhibition();
    }
    QObject::disconnect(KeySequenceRecorderGlobal::self(), &KeySequenceRecorderGlobal::sequenceRecordingStarted, q,
                        &KeySequenceRecorder::cancelRecording);
    // The held modifiers no longer show: a label updated from the last
    // announcement would otherwise keep a stale "Ctrl+" element.
    // Receivers may delete the recorder (Qt users delete senders from
    // slots): after that, nothing of it may be touched.
    const QPointer<KeySequenceRecorder> alive(q);
    if (shownSequenceChanged()) {
        announceSequence();
        if (!alive) {
            return false;
        }
    }
    Q_EMIT q->recordingChanged();
    return !alive.isNull();
}

void KeySequenceRecorderPrivate::finishRecording()
{
    if (receivedRecording()) {
        Q_EMIT q->gotKeySequence(m_currentKeySequence);
    }
}

// No parameters at all: a parent argument with a default would make
// KeySequenceRecorder(nullptr) ambiguous with the constructor below.
KeySequenceRecorder::KeySequenceRecorder() : KeySequenceRecorder(nullptr, nullptr) { }

KeySequenceRecorder::KeySequenceRecorder(QWindow *window, QObject *parent)
    : QObject(parent), d(new KeySequenceRecorderPrivate(this))
{
    setWindow(window);
    connect(&d->m_modifierlessTimer, &QTimer::timeout, d.get(), &KeySequenceRecorderPrivate::finishRecording);
}

KeySequenceRecorder::~KeySequenceRecorder()
{
    if (d->m_inhibition && d->m_inhibition->shortcutsAreInhibited()) {
        d->m_inhibition->disableInhibition();
    }
}

void KeySequenceRecorder::startRecording()
{
    // A recorder that starts again while recording cancels itself first; it
    // keeps the sequence of its first start, so a later cancel still restores
    // what was there before any recording.
    if (!d->m_isRecording) {
        d->m_previousKeySequence = d->m_currentKeySequence;
    }

    // A receiver of the signals below (of this recorder's own cancel, too)
    // may delete it.
    const QPointer<KeySequenceRecorder> alive(this);
    KeySequenceRecorderGlobal *global = KeySequenceRecorderGlobal::self();
    Q_EMIT global->sequenceRecordingStarted();
    if (!alive) {
        return;
    }
    connect(global, &KeySequenceRecorderGlobal::sequenceRecordingStarted, this, &KeySequenceRecorder::cancelRecording,
            Qt::UniqueConnection);

    if (!d->m_window) {
        qCWarning(SOLVANE_LOG) << "Cannot record without a window";
        return;
    }
    d->m_isRecording = true;
    d->m_currentKeySequence = QKeySequence();
    if (d->m_inhibition) {
        d->m_inhibition->enableInhibition();
    }
    Q_EMIT recordingChanged();
    if (alive) {
        d->announceSequence();
    }
}

void KeySequenceRecorder::cancelRecording()
{
    // Editors call this from a Cancel button clicked late or when they
    // close: without a recording the sequence is the recorded or set one,
    // and restoring an older one would overwrite it.
    if (!d->m_isRecording) {
        return;
    }
    // Restored silently: the ending announces it once the recording state
    // is gone, so no receiver sees the restored sequence with modifiers
    // still shown as held.
    d->m_currentKeySequence = d->m_previousKeySequence;
    (void)d->receivedRecording();
}

bool KeySequenceRecorder::isRecording() const
{
    return d->m_isRecording;
}

QKeySequence KeySequenceRecorder::currentKeySequence() const
{
    if (d->m_isRecording && d->m_currentKeySequence.count() < KeySequenceRecorderPrivate::MaxKeyCount &&
        d->m_currentModifiers) {
        return appendToSequence(d->m_currentKeySequence, static_cast<int>(d->m_currentModifiers));
    }
    return d->m_currentKeySequence;
}

void KeySequenceRecorder::setCurrentKeySequence(const QKeySequence &sequence)
{
    if (d->m_currentKeySequence == sequence) {
        return;
    }
    d->m_currentKeySequence = sequence;
    d->announceSequence();
}

QWindow *KeySequenceRecorder::window() const
{
    return d->m_window;
}

void KeySequenceRecorder::setWindow(QWindow *window)
{
    if (window == d->m_window) {
        return;
    }
    // Keys of another window are not part of this recording, and the
    // inhibition belongs to the window it was asked for: the recording ends
    // as if cancelled.
    if (d->m_isRecording) {
        const QPointer<KeySequenceRecorder> alive(this);
        cancelRecording();
        if (!alive) {
            return;
        }
    }
    if (d->m_window) {
        d->m_window->removeEventFilter(d.get());
    }
    if (window) {
        window->installEventFilter(d.get());
        qCDebug(SOLVANE_LOG) << "listening for events in" << window;
    }
    // An inhibition held for the previous window must not outlive the
    // recording: a Wayland inhibitor would otherwise stay with the shared
    // manager.
    if (d->m_inhibition && d->m_inhibition->shortcutsAreInhibited()) {
        d->m_inhibition->disableInhibition();
    }
    d->m_modifierStateKnown = SolvanePlatform::isWayland();
    if (d->m_modifierStateKnown) {
        d->m_inhibition.reset(new WaylandInhibition(window));
    } else {
        d->m_inhibition.reset(new KeyboardGrabber(window));
    }
    d->m_window = window;
    Q_EMIT windowChanged();
}

bool KeySequenceRecorder::modifierlessAllowed() const
{
    return d->m_modifierlessAllowed;
}

void KeySequenceRecorder::setModifierlessAllowed(bool allowed)
{
    if (d->m_modifierlessAllowed == allowed) {
        return;
    }
    d->m_modifierlessAllowed = allowed;
    Q_EMIT modifierlessAllowedChanged();
}

bool KeySequenceRecorder::multiKeyShortcutsAllowed() const
{
    return d->m_multiKeyShortcutsAllowed;
}

void KeySequenceRecorder::setMultiKeyShortcutsAllowed(bool allowed)
{
    if (d->m_multiKeyShortcutsAllowed == allowed) {
        return;
    }
    d->m_multiKeyShortcutsAllowed = allowed;
    Q_EMIT multiKeyShortcutsAllowedChanged();
}

bool KeySequenceRecorder::modifierOnlyAllowed() const
{
    return d->m_modifierOnlyAllowed;
}

void KeySequenceRecorder::setModifierOnlyAllowed(bool allowed)
{
    if (d->m_modifierOnlyAllowed == allowed) {
        return;
    }
    d->m_modifierOnlyAllowed = allowed;
    Q_EMIT modifierOnlyAllowedChanged();
}

#include "keysequencerecorder.moc"

// Compiled here, where QWindow is complete: Qt 6's moc needs the full type of
// the window property.
#include "moc_keysequencerecorder.cpp"
