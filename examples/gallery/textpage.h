// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TEXTPAGE_H
#define TEXTPAGE_H

#include <QWidget>

class QLabel;
class QLineEdit;
class TextBoxPreview;
class VelDateValidator;

// Gallery page of the text and font family: one text in a resizable box,
// wrapped, faded, truncated and fitted, and a date field that validates
// against the locale.
class TextPage : public QWidget
{
    Q_OBJECT
public:
    explicit TextPage(QWidget *parent = nullptr);

private:
    void updateDateState();

    TextBoxPreview *m_preview;
    QLineEdit *m_dateEdit;
    VelDateValidator *m_validator;
    QLabel *m_dateState;
};

#endif
