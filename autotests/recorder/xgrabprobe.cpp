// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Tries to grab the keyboard as a second X client would, to find out whether
// another client holds a grab. Exit status: 0 the grab succeeded (and was
// released again), 1 the keyboard is grabbed by someone else, 2 other trouble.
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xgrabprobe: cannot open display\n");
        return 2;
    }
    const int status =
        XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int result = 2;
    if (status == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        result = 0;
    } else if (status == AlreadyGrabbed || status == GrabFrozen) {
        result = 1;
    } else {
        std::fprintf(stderr, "xgrabprobe: XGrabKeyboard returned %d\n", status);
    }
    XCloseDisplay(display);
    return result;
}
