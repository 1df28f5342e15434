// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlkeysequencerecorder_p.h"

#include <QKeyEvent>

namespace SolvaneQml {

// Puts the library's key recorder within reach of QML and adds a way to leave a recording with
// Escape. The sequence, the recording state, the window and the three policies live in m_recorder
// alone: getters read it, setters write to it, and its signals are passed on as this object's own.
// Kept here are the escapeCancels setting and the window being filtered. Key presses in that
// window meet eventFilter() first, which either ends the recording or lets the event go on to the
// recorder, so the order of installation in setWindow() matters.
KeySequenceRecorder::KeySequenceRecorder(QObject *parent) : QObject(parent)
{
    connect(&m_recorder, &::KeySequenceRecorder::gotKeySequence, this, &KeySequenceRecorder::gotKeySequence);
    connect(&m_recorder, &::KeySequenceRecorder::recordingChanged, this, &KeySequenceRecorder::recordingChanged);
    connect(&m_recorder, &::KeySequenceRecorder::currentKeySequenceChanged, this,
            &KeySequenceRecorder::currentKeySequenceChanged);
    connect(&m_recorder, &::KeySequenceRecorder::windowChanged, this, &KeySequenceRecorder::windowChanged);
    connect(&m_recorder, &::KeySequenceRecorder::modifierlessAllowedChanged, this,
            &KeySequenceRecorder::modifierlessAllowedChanged);
    connect(&m_recorder, &::KeySequenceRecorder::multiKeyShortcutsAllowedChanged, this,
            &KeySequenceRecorder::multiKeyShortcutsAllowedChanged);
    connect(&m_recorder, &::KeySequenceRecorder::modifierOnlyAllowedChanged, this,
            &KeySequenceRecorder::modifierOnlyAllowedChanged);
}

KeySequenceRecorder::~KeySequenceRecorder()
{
    // m_filtered is a QPointer and turns null if the window is destroyed first, so a dead window
    // is not touched here.
    if (m_filtered) {
        m_filtered->removeEventFilter(this);
    }
}

bool KeySequenceRecorder::isRecording() const
{
    return m_recorder.isRecording();
}

QKeySequence KeySequenceRecorder::currentKeySequence() const
{
    return m_recorder.currentKeySequence();
}

void KeySequenceRecorder::setCurrentKeySequence(const QKeySequence &sequence)
{
    m_recorder.setCurrentKeySequence(sequence);
}

QString KeySequenceRecorder::nativeText() const
{
    return m_recorder.currentKeySequence().toString(QKeySequence::NativeText);
}

QString KeySequenceRecorder::portableText() const
{
    return m_recorder.currentKeySequence().toString(QKeySequence::PortableText);
}

void KeySequenceRecorder::setPortableText(const QString &text)
{
    // Goes through the same setter as currentKeySequence, so the recorder's one change signal also
    // serves as the notifier of nativeText and portableText.
    m_recorder.setCurrentKeySequence(QKeySequence::fromString(text, QKeySequence::PortableText));
}

QWindow *KeySequenceRecorder::window() const
{
    return m_recorder.window();
}

void KeySequenceRecorder::setWindow(QWindow *window)
{
    // The old window is released first; otherwise its key presses would still pass through this
    // filter after the switch.
    if (m_filtered) {
        m_filtered->removeEventFilter(this);
    }
    m_recorder.setWindow(window);
    // Installed after the recorder's own filter, so it runs first: Escape
    // must end the recording before the recorder takes it as a key.
    m_filtered = window;
    // A null window leaves m_filtered null and no filter installed, so Escape is no longer watched
    // for. Setting the same window again removes and reinstalls the filter, which puts it in front
    // once more, as Qt runs the filter installed last first.
    if (window) {
        window->installEventFilter(this);
    }
}

bool KeySequenceRecorder::modifierlessAllowed() const
{
    return m_recorder.modifierlessAllowed();
}

void KeySequenceRecorder::setModifierlessAllowed(bool allowed)
{
    m_recorder.setModifierlessAllowed(allowed);
}

bool KeySequenceRecorder::multiKeyShortcutsAllowed() const
{
    return m_recorder.multiKeyShortcutsAllowed();
}

void KeySequenceRecorder::setMultiKeyShortcutsAllowed(bool allowed)
{
    m_recorder.setMultiKeyShortcutsAllowed(allowed);
}

bool KeySequenceRecorder::modifierOnlyAllowed() const
{
    return m_recorder.modifierOnlyAllowed();
}

void KeySequenceRecorder::setModifierOnlyAllowed(bool allowed)
{
    m_recorder.setModifierOnlyAllowed(allowed);
}

void KeySequenceRecorder::setEscapeCancels(bool cancels)
{
    // An unchanged value emits nothing, so bindings on escapeCancels are not evaluated for no
    // reason.
    if (m_escapeCancels == cancels) {
        return;
    }
    // cancelsRecording() reads this at each key press, so a change during a recording applies from
    // the next key.
    m_escapeCancels = cancels;
    Q_EMIT escapeCancelsChanged();
}

void KeySequenceRecorder::startRecording()
{
    m_recorder.startRecording();
}

void KeySequenceRecorder::cancelRecording()
{
    m_recorder.cancelRecording();
}

// Decides without changing anything. Escape with KeypadModifier alone is masked to NoModifier and
// cancels; Shift+Escape keeps ShiftModifier and goes on to the recorder.
bool KeySequenceRecorder::cancelsRecording(const QKeyEvent *event) const
{
    // Escape with Shift, Control and the like is still a key to record; the
    // keypad modifier says nothing about what the user meant.
    return m_escapeCancels && m_recorder.isRecording() && event->key() == Qt::Key_Escape &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool KeySequenceRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must stay ahead of the cast: only a KeyPress is known to be a QKeyEvent, and
    // && stops before cancelsRecording() for anything else.
    if (watched == m_filtered && event->type() == QEvent::KeyPress &&
        cancelsRecording(static_cast<QKeyEvent *>(event))) {
        event->accept();
        m_recorder.cancelRecording();
        // Returning true ends delivery, so neither the recorder's filter nor the window sees this
        // Escape.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace SolvaneQml
