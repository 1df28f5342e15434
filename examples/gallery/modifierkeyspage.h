// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef MODIFIERKEYSPAGE_H
#define MODIFIERKEYSPAGE_H

#include <QHash>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class VelModifierKeyInfo;

// Live state of every modifier key (pressed, latched, locked) and of the
// mouse buttons, with buttons that ask the window system to latch or lock a
// modifier, and a log of the change signals.
class ModifierKeysPage : public QWidget
{
    Q_OBJECT
public:
    explicit ModifierKeysPage(QWidget *parent = nullptr);

    // For the gallery's screenshots: lock Caps Lock and Num Lock and latch
    // Shift through the page's own buttons; endShowcase() undoes it.
    Q_INVOKABLE int showcase();
    Q_INVOKABLE void endShowcase();

private:
    struct KeyRow
    {
        QLabel *name;
        QLabel *pressed;
        QLabel *latched;
        QLabel *locked;
        QPushButton *latch;
        QPushButton *lock;
        QLabel *source;
    };

    void refresh();
    void log(const QString &line);
    void request(Qt::Key key, bool lock);

    VelModifierKeyInfo *m_info;
    QHash<Qt::Key, KeyRow> m_rows;
    QHash<Qt::MouseButton, QLabel *> m_buttons;
    QLabel *m_status;
    QPlainTextEdit *m_log;
};

#endif
