// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef UTILPAGE_H
#define UTILPAGE_H

#include <QWidget>

class QLabel;

// The GUI utilities page: an icon with emblems on every corner at the sizes
// where four fit and in the disabled mode, one emblem at the small sizes, a
// blocking task under a wait cursor, and help: links.
class UtilPage : public QWidget
{
    Q_OBJECT

public:
    explicit UtilPage(QWidget *parent = nullptr);

private:
    QWidget *createEmblemsBox();
    QWidget *createCursorBox();
    QWidget *createHelpBox();
    void runBlockingTask();

    QLabel *m_taskStatus = nullptr;
};

#endif
