// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef RECORDERPAGE_H
#define RECORDERPAGE_H

#include <QWidget>

class KeySequenceRecorder;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A shortcut field that records key sequences with the recorder's three
// policies, shows the sequence as it grows, and shows whether the keyboard
// is kept from the desktop's shortcuts while it records.
class RecorderPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecorderPage(QWidget *parent = nullptr);

    // For the gallery's screenshots: record two shortcuts through the Record
    // button and typed keys, and leave a third recording running with keys
    // held; endShowcase() cancels it.
    Q_INVOKABLE int showcase();
    Q_INVOKABLE void endShowcase();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateSequence();
    void updateRecordingState();
    void updateInhibitionState();

    KeySequenceRecorder *m_recorder;
    QLineEdit *m_field;
    QPushButton *m_record;
    QLabel *m_state;
    QLabel *m_inhibition;
    QListWidget *m_results;
};

#endif
