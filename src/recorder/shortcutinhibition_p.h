// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SHORTCUTINHIBITION_P_H
#define SHORTCUTINHIBITION_P_H

#include <QtGlobal>

// Keeps the window system or the compositor from acting on the keys typed
// into one window, for as long as a key sequence is being recorded there.
class ShortcutInhibition
{
public:
    ShortcutInhibition() = default;
    virtual ~ShortcutInhibition() = default;
    Q_DISABLE_COPY(ShortcutInhibition)

    virtual void enableInhibition() = 0;
    // Does nothing when no inhibition is held, so it may be called at the end
    // of every recording.
    virtual void disableInhibition() = 0;
    virtual bool shortcutsAreInhibited() const = 0;
};

#endif
