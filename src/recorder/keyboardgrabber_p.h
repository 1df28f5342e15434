// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYBOARDGRABBER_P_H
#define KEYBOARDGRABBER_P_H

#include "shortcutinhibition_p.h"

#include <QPointer>
#include <QWindow>

// Inhibits shortcuts by grabbing the keyboard for a window through the
// toolkit, so the window system delivers every key to that window.
class KeyboardGrabber : public ShortcutInhibition
{
public:
    explicit KeyboardGrabber(QWindow *window);
    ~KeyboardGrabber() override;
    Q_DISABLE_COPY(KeyboardGrabber)

    void enableInhibition() override;
    void disableInhibition() override;
    bool shortcutsAreInhibited() const override;

private:
    // Guarded: a dialog may be closed while its recorder still holds a grab.
    // A destroyed window takes its grab with it.
    QPointer<QWindow> m_grabbedWindow;
    bool m_grabbingKeyboard = false;
};

#endif
