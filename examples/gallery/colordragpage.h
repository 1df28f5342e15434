// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COLORDRAGPAGE_H
#define COLORDRAGPAGE_H

#include <QWidget>

class ColorSwatch;
class QLabel;
class QFrame;
class VelColorSchemeWatcher;

// Colour drag data (drag, drop, copy and paste of a swatch) and the desktop's
// dark or light preference, shown as it changes.
class ColorDragPage : public QWidget
{
    Q_OBJECT
public:
    explicit ColorDragPage(QWidget *parent = nullptr);

private:
    void copyColor();
    void pasteColor();
    void showPreference();

    ColorSwatch *m_swatch;
    QLabel *m_colorName;
    QLabel *m_status;
    VelColorSchemeWatcher *m_watcher;
    QLabel *m_preference;
    QFrame *m_preview;
};

#endif
