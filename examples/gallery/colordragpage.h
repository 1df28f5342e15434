// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COLORDRAGPAGE_H
#define COLORDRAGPAGE_H

#include <QWidget>

class ColorSwatch;
class QLabel;
class QFrame;
class VelDesktopAppearance;

// Colour drag data (drag, drop, copy and paste of a swatch) and the desktop's
// appearance (dark or light, accent colour, contrast, motion), shown as it
// changes.
class ColorDragPage : public QWidget
{
    Q_OBJECT
public:
    explicit ColorDragPage(QWidget *parent = nullptr);

private:
    void copyColor();
    void pasteColor();
    void showPreference();
    void showAccent();

    ColorSwatch *m_swatch;
    QLabel *m_colorName;
    QLabel *m_status;
    VelDesktopAppearance *m_appearance;
    QLabel *m_preference;
    QFrame *m_preview;
    QFrame *m_accent;
    QLabel *m_accentName;
    QList<QFrame *> m_shades;
};

#endif
