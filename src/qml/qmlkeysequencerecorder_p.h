// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLKEYSEQUENCERECORDER_P_H
#define QMLKEYSEQUENCERECORDER_P_H

#include <keysequencerecorder.h>

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqml.h>

class QKeyEvent;

namespace SolvaneQml {

// KeySequenceRecorder: the library's recorder with its properties and
// policies, the sequence also as text (nativeText for display, portableText
// for settings and Shortcut.sequence), and Escape as a way out of a
// recording when escapeCancels is set.
class KeySequenceRecorder : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(KeySequenceRecorder)
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged FINAL)
    // The same, under the name the C++ class gave it first.
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged FINAL)
    Q_PROPERTY(QKeySequence currentKeySequence READ currentKeySequence WRITE setCurrentKeySequence NOTIFY
                   currentKeySequenceChanged FINAL)
    // The sequence as the platform shows it ("Ctrl+S"), translated.
    Q_PROPERTY(QString nativeText READ nativeText NOTIFY currentKeySequenceChanged FINAL)
    // The sequence in the portable form that QKeySequence and Shortcut parse
    // back; set it to replace the sequence.
    Q_PROPERTY(QString portableText READ portableText WRITE setPortableText NOTIFY currentKeySequenceChanged FINAL)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    Q_PROPERTY(bool modifierlessAllowed READ modifierlessAllowed WRITE setModifierlessAllowed NOTIFY
                   modifierlessAllowedChanged FINAL)
    Q_PROPERTY(bool multiKeyShortcutsAllowed READ multiKeyShortcutsAllowed WRITE setMultiKeyShortcutsAllowed NOTIFY
                   multiKeyShortcutsAllowedChanged FINAL)
    Q_PROPERTY(bool modifierOnlyAllowed READ modifierOnlyAllowed WRITE setModifierOnlyAllowed NOTIFY
                   modifierOnlyAllowedChanged FINAL)
    // Whether Escape without modifiers cancels a recording instead of being
    // recorded. Default false, as for the library's recorder.
    Q_PROPERTY(bool escapeCancels READ escapeCancels WRITE setEscapeCancels NOTIFY escapeCancelsChanged FINAL)
public:
    explicit KeySequenceRecorder(QObject *parent = nullptr);
    ~KeySequenceRecorder() override;

    bool isRecording() const;
    QKeySequence currentKeySequence() const;
    void setCurrentKeySequence(const QKeySequence &sequence);
    QString nativeText() const;
    QString portableText() const;
    void setPortableText(const QString &text);
    QWindow *window() const;
    void setWindow(QWindow *window);
    bool modifierlessAllowed() const;
    void setModifierlessAllowed(bool allowed);
    bool multiKeyShortcutsAllowed() const;
    void setMultiKeyShortcutsAllowed(bool allowed);
    bool modifierOnlyAllowed() const;
    void setModifierOnlyAllowed(bool allowed);
    bool escapeCancels() const { return m_escapeCancels; }
    void setEscapeCancels(bool cancels);

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancelRecording();

Q_SIGNALS:
    void gotKeySequence(const QKeySequence &keySequence);
    void recordingChanged();
    void currentKeySequenceChanged();
    void windowChanged();
    void modifierlessAllowedChanged();
    void multiKeyShortcutsAllowedChanged();
    void modifierOnlyAllowedChanged();
    void escapeCancelsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool cancelsRecording(const QKeyEvent *event) const;

    ::KeySequenceRecorder m_recorder;
    // The window this object filters for Escape; the recorder keeps its own.
    QPointer<QWindow> m_filtered;
    bool m_escapeCancels = false;
};

} // namespace SolvaneQml

#endif
