// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYSEQUENCERECORDER_H
#define KEYSEQUENCERECORDER_H

#include "solvane_export.h"

#include <QKeySequence>
#include <QObject>

#include <memory>

class KeySequenceRecorderPrivate;
class QWindow;

/**
 * Records a key sequence of one to four key combinations typed into a window,
 * for shortcut editors.
 *
 * Bind it to a window, set the policies and call startRecording(). While it
 * records, the recorder swallows the window's key events, reports the
 * sequence as it grows through currentKeySequenceChanged() and announces the
 * finished sequence with gotKeySequence(). The input counts as finished when
 * the maximum length is reached, when multi-key sequences are not allowed and
 * one combination was typed, or 600 ms after the last key when no modifier is
 * held. While recording, the window system or the compositor is asked not to
 * act on the keys, and at most one recorder of the process records at a time:
 * starting one cancels any other.
 *
 * The recorder may be created without a window (with the default
 * constructor, say, as QML does) and bound to one later with setWindow().
 * Without a live window, startRecording() fails: it logs the warning "Cannot
 * record without a window", isRecording() stays false, no recordingChanged()
 * is emitted and nothing is recorded. A later startRecording() with a window
 * bound starts as usual. A widget's top-level
 * window exists only once the widget is shown: in a widget's constructor,
 * window()->windowHandle() is still null. Bind the recorder once the window
 * exists, from the widget's show event, for instance.
 *
 * Escape does not cancel a recording: it is recorded like any other key (it
 * may start a sequence without modifiers). Offer Cancel as a button of the
 * editor, connected to cancelRecording(), which restores the sequence from
 * before the recording. Binding another window cancels a recording, too.
 *
 * However a recording ends, its last currentKeySequenceChanged() comes after
 * the final value is set: a label updated from that signal always shows
 * currentKeySequence(). Deleting the recorder from a slot connected to its
 * own signals is safe.
 *
 * A shortcut editor, a widget with a record button, a field that shows the
 * sequence and the action whose shortcut it sets (m_recordButton, m_field,
 * m_action):
 * <!-- example: at file scope; given
 * class ShortcutEdit : public QWidget
 * {
 * public:
 *     explicit ShortcutEdit(QWidget *parent = nullptr);
 *
 * protected:
 *     void showEvent(QShowEvent *event) override;
 *
 * private:
 *     KeySequenceRecorder *m_recorder;
 *     QPushButton *m_recordButton;
 *     QLineEdit *m_field;
 *     QAction *m_action;
 * };
 * -->
 * @code
 * ShortcutEdit::ShortcutEdit(QWidget *parent) : QWidget(parent), m_recorder(new KeySequenceRecorder(nullptr, this))
 * {
 *     connect(m_recorder, &KeySequenceRecorder::currentKeySequenceChanged, this, [this] {
 *         m_field->setText(m_recorder->currentKeySequence().toString(QKeySequence::NativeText));
 *     });
 *     connect(m_recorder, &KeySequenceRecorder::gotKeySequence, this, [this](const QKeySequence &sequence) {
 *         m_action->setShortcut(sequence);
 *     });
 *     connect(m_recordButton, &QPushButton::clicked, this, [this] {
 *         if (m_recorder->isRecording()) {
 *             m_recorder->cancelRecording(); // the button reads "Cancel" while recording
 *         } else {
 *             m_recorder->startRecording();
 *         }
 *     });
 *     connect(m_recorder, &KeySequenceRecorder::recordingChanged, this, [this] {
 *         m_recordButton->setText(m_recorder->isRecording() ? tr("Cancel") : tr("Record"));
 *     });
 * }
 *
 * void ShortcutEdit::showEvent(QShowEvent *event)
 * {
 *     QWidget::showEvent(event);
 *     m_recorder->setWindow(window()->windowHandle()); // exists now
 * }
 * @endcode
 */
class SOLVANE_EXPORT KeySequenceRecorder : public QObject
{
    Q_OBJECT
    /** Whether a recording is running; the same as recording, under its earlier name. */
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged FINAL)
    /** The sequence recorded so far, or the last one recorded or set. */
    Q_PROPERTY(QKeySequence currentKeySequence READ currentKeySequence WRITE setCurrentKeySequence NOTIFY
                   currentKeySequenceChanged FINAL)
    /** The window whose key events are recorded; null when none is bound. */
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    /** Whether a first key without modifiers may be recorded. */
    Q_PROPERTY(bool modifierlessAllowed READ modifierlessAllowed WRITE setModifierlessAllowed NOTIFY
                   modifierlessAllowedChanged FINAL)
    /** Whether more than one key combination may be recorded. */
    Q_PROPERTY(bool multiKeyShortcutsAllowed READ multiKeyShortcutsAllowed WRITE setMultiKeyShortcutsAllowed NOTIFY
                   multiKeyShortcutsAllowedChanged FINAL)
    /** Whether a modifier key alone may be recorded. */
    Q_PROPERTY(bool modifierOnlyAllowed READ modifierOnlyAllowed WRITE setModifierOnlyAllowed NOTIFY
                   modifierOnlyAllowedChanged FINAL)
    /** Whether a recording is running. Declared last, so that the earlier properties keep their indices. */
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged FINAL)

public:
    /**
     * A recorder without a window and without a parent; bind a window with
     * setWindow() before startRecording().
     */
    KeySequenceRecorder();
    /** A recorder bound to @p window (which may be null), owned by @p parent. */
    explicit KeySequenceRecorder(QWindow *window, QObject *parent = nullptr);
    /** Releases the keyboard grab or shortcut inhibition of a running recording. */
    ~KeySequenceRecorder() override;
    Q_DISABLE_COPY(KeySequenceRecorder)

    /**
     * Starts a recording in the bound window, cancelling any other recording
     * of the process (and a recording of this recorder that is running).
     * Without a live window it fails: see the class description.
     */
    Q_INVOKABLE void startRecording();

    /** Whether a recording is running. */
    bool isRecording() const;

    /**
     * While recording, the combinations typed so far plus the modifiers held
     * right now; otherwise the last sequence recorded or set.
     */
    QKeySequence currentKeySequence() const;
    /** Replaces the recorded sequence; currentKeySequenceChanged() follows when it differs. */
    void setCurrentKeySequence(const QKeySequence &sequence);

    /** The bound window, or null when none is bound or it was destroyed. */
    QWindow *window() const;
    /**
     * Binds the recorder to @p window (null unbinds it): from now on the key
     * events of that window are recorded, no longer those of the previous one.
     * A recording running when the window changes is cancelled.
     */
    void setWindow(QWindow *window);

    /**
     * Whether the first combination may be a key without modifiers even if
     * it types a character or is Return, Space, Tab, Backspace or Delete.
     * Default false.
     */
    bool modifierlessAllowed() const;
    /** Sets modifierlessAllowed(); takes effect at the next key, also while recording. */
    void setModifierlessAllowed(bool allowed);

    /** Whether more than one combination may be recorded. Default true. */
    bool multiKeyShortcutsAllowed() const;
    /** Sets multiKeyShortcutsAllowed(); takes effect at the next key, also while recording. */
    void setMultiKeyShortcutsAllowed(bool allowed);

    /** Whether a modifier key alone (Shift, say) may be recorded. Default false. */
    bool modifierOnlyAllowed() const;
    /** Sets modifierOnlyAllowed(); takes effect at the next key, also while recording. */
    void setModifierOnlyAllowed(bool allowed);

public Q_SLOTS:
    /**
     * Ends a recording and restores the sequence it started from; without
     * a recording it does nothing and emits nothing.
     */
    void cancelRecording();

Q_SIGNALS:
    /** The recording finished with this sequence; isRecording() is already false. */
    void gotKeySequence(const QKeySequence &keySequence);
    /** A recording started or ended; read isRecording(). */
    void recordingChanged();
    /** Another window was bound; read window(). */
    void windowChanged();
    /** The recorded sequence changed; read currentKeySequence(). */
    void currentKeySequenceChanged();
    /** multiKeyShortcutsAllowed() changed. */
    void multiKeyShortcutsAllowedChanged();
    /** modifierlessAllowed() changed. */
    void modifierlessAllowedChanged();
    /** modifierOnlyAllowed() changed. */
    void modifierOnlyAllowedChanged();

private:
    friend class KeySequenceRecorderPrivate;
    const std::unique_ptr<KeySequenceRecorderPrivate> d;
};

#endif
