// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TEXTBOXPREVIEW_H
#define TEXTBOXPREVIEW_H

#include <QWidget>

// Paints the same text four times in boxes as wide as the widget: wrapped,
// faded out, truncated, and in a font fitted to the box.
class TextBoxPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TextBoxPreview(QWidget *parent = nullptr);

    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

#endif
