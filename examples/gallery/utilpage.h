// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef UTILPAGE_H
#define UTILPAGE_H

#include <QWidget>

class QLabel;

// The GUI utilities page: an icon with emblems on every corner at several
// sizes and in the disabled mode, a blocking task under a wait cursor, and
// help: links.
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
