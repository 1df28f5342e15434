// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COLORSWATCH_H
#define COLORSWATCH_H

#include <QColor>
#include <QPoint>
#include <QWidget>

// A colour field that starts a colour drag and accepts dropped colours.
class ColorSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    // Emitted after the new colour is stored, so color() already returns it.
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QColor m_color = QColor(0x3d, 0xae, 0xe9);
    // Where the mouse was last pressed; the drag distance is measured from here.
    QPoint m_pressPos;
};

#endif
