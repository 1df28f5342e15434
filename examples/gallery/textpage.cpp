// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "textpage.h"
#include "gallerypages.h"
#include "textboxpreview.h"

#include <veldatevalidator.h>

#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

// Wires two independent demonstrations. Each edit of the text box is pushed whole into m_preview,
// which repaints its samples, while each edit of the date field runs updateDateState(), which asks
// m_validator for a date and reports the outcome in m_dateState. The member widgets start without
// a parent and get one when the splitter or the layouts take them in.
TextPage::TextPage(QWidget *parent)
    : QWidget(parent),
      m_preview(new TextBoxPreview),
      m_dateEdit(new QLineEdit),
      m_validator(new VelDateValidator(this)),
      m_dateState(new QLabel)
{
    // A title line of its own: line feeds always end a line.
    auto *textEdit = new QPlainTextEdit(
        tr("Release notes\nWord wrapping keeps paths like /usr/share/doc/solvane/README together where it can, "
           "breaks before (brackets) and never leaves a single character alone on the last line."));
    textEdit->setMaximumHeight(4 * textEdit->fontMetrics().height() + 12);
    connect(textEdit, &QPlainTextEdit::textChanged, m_preview, [this, textEdit] {
        m_preview->setText(textEdit->toPlainText());
    });
    // textChanged reports later edits only, so the starting text is handed over once here.
    m_preview->setText(textEdit->toPlainText());

    // Drag the handle to resize the box; the right side is only room to do so.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_preview);
    splitter->addWidget(new QWidget);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({420, 300});
    // Neither side can be dragged down to nothing; the preview keeps at least its minimum width of
    // 60 px.
    splitter->setChildrenCollapsible(false);

    m_dateEdit->setValidator(m_validator);
    m_dateEdit->setPlaceholderText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    m_dateEdit->setText(QLocale().toString(QDate(2026, 12, 24), QLocale::LongFormat));
    connect(m_dateEdit, &QLineEdit::textChanged, this, &TextPage::updateDateState);
    // The text was set before the signal was connected, so the label gets its first value from
    // this call.
    updateDateState();

    auto *form = new QFormLayout;
    form->addRow(tr("Text:"), textEdit);
    form->addRow(tr("Date (%1):").arg(QLocale().name()), m_dateEdit);
    form->addRow(QString(), m_dateState);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(splitter, 1);
}

void TextPage::updateDateState()
{
    const QDate date = m_validator->date(m_dateEdit->text());
    if (date.isValid()) {
        // ISO form reads the same in every locale: 24 December 2026 shows as 2026-12-24.
        m_dateState->setText(tr("Acceptable: %1").arg(date.toString(Qt::ISODate)));
    } else {
        m_dateState->setText(tr("Intermediate: not a date of this locale yet"));
    }
}

GALLERY_PAGE(TextPage, "Text and fonts", 20);
