// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef RESULTSWATCH_H
#define RESULTSWATCH_H

#include <QColor>
#include <QWidget>

// A patch of one colour over a checkerboard, so that transparency shows, with
// a caption and the colour's #aarrggbb name below it.
class ResultSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ResultSwatch(const QString &caption, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QColor m_color;
};

#endif
