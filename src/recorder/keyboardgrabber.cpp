// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keyboardgrabber_p.h"

KeyboardGrabber::KeyboardGrabber(QWindow *window) : m_grabbedWindow(window) { }

KeyboardGrabber::~KeyboardGrabber()
{
    // This class's own test: no virtual dispatch happens in a destructor.
    if (KeyboardGrabber::shortcutsAreInhibited()) {
        m_grabbedWindow->setKeyboardGrabEnabled(false);
    }
}

void KeyboardGrabber::enableInhibition()
{
    if (shortcutsAreInhibited() || !m_grabbedWindow) {
        return;
    }
    m_grabbingKeyboard = m_grabbedWindow->setKeyboardGrabEnabled(true);
}

void KeyboardGrabber::disableInhibition()
{
    if (!shortcutsAreInhibited()) {
        return;
    }
    // A failed release leaves the grab recorded as held.
    m_grabbingKeyboard = !m_grabbedWindow->setKeyboardGrabEnabled(false);
}

bool KeyboardGrabber::shortcutsAreInhibited() const
{
    // The window system drops the grab of a window that is gone.
    return m_grabbingKeyboard && m_grabbedWindow;
}
