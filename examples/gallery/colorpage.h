// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COLORPAGE_H
#define COLORPAGE_H

#include <QColor>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class ResultSwatch;

// The colour arithmetic page: a base colour and a second colour, the results
// of lighten, darken, shade, mix, tint and overlay, the HCY values of both
// colours and their contrast ratio, all updated as the inputs change.
class ColorPage : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPage(QWidget *parent = nullptr);

private:
    QPushButton *makeColorButton(QColor *target);
    QSlider *makeSlider(int minimum, int maximum, int value);
    void pickColor(QColor *target);
    void updateResults();

    QColor m_base;
    QColor m_second;
    QPushButton *m_baseButton = nullptr;
    QPushButton *m_secondButton = nullptr;
    QSlider *m_ky = nullptr;
    QSlider *m_kc = nullptr;
    QSlider *m_bias = nullptr;
    QComboBox *m_mode = nullptr;
    QLabel *m_kyValue = nullptr;
    QLabel *m_kcValue = nullptr;
    QLabel *m_biasValue = nullptr;
    QLabel *m_baseHcy = nullptr;
    QLabel *m_secondHcy = nullptr;
    QLabel *m_contrast = nullptr;
    ResultSwatch *m_lighten = nullptr;
    ResultSwatch *m_darken = nullptr;
    ResultSwatch *m_shadeUp = nullptr;
    ResultSwatch *m_shadeDown = nullptr;
    ResultSwatch *m_mix = nullptr;
    ResultSwatch *m_tint = nullptr;
    ResultSwatch *m_overlay = nullptr;
};

#endif
