// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_SEATKEYBOARD_P_H
#define SOLVANE_SEATKEYBOARD_P_H

#include "qwayland-wayland.h"

#include <wayland-client.h>

// A wl_keyboard of this client that gives itself back when it goes: with
// `release` where the seat knows it (version 3 on), so the compositor frees
// its side too, else by destroying the proxy alone.
class SeatKeyboard : public QtWayland::wl_keyboard
{
public:
    explicit SeatKeyboard(struct ::wl_keyboard *keyboard) : QtWayland::wl_keyboard(keyboard) { }
    Q_DISABLE_COPY(SeatKeyboard)
    ~SeatKeyboard() override
    {
        if (wl_keyboard_get_version(object()) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            release();
        } else {
            wl_keyboard_destroy(object());
        }
    }
};

#endif
