// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef PALETTEPAGE_H
#define PALETTEPAGE_H

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QColor;

// The installed palettes with their colours; edits are saved back into the
// user's colors directory.
class PalettePage : public QWidget
{
    Q_OBJECT
public:
    explicit PalettePage(QWidget *parent = nullptr);

private:
    void reloadList(const QString &select);
    void showCollection(const QString &name);
    void appendRow(const QColor &color, const QString &name);
    void save();

    QComboBox *m_palettes;
    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    QTableWidget *m_colors;
    QLabel *m_status;
};

#endif
