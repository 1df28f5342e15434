// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYSEQUENCERECORDER_P_H
#define KEYSEQUENCERECORDER_P_H

namespace SolvaneRecorder {

// Milliseconds of rest after which a recording's input counts as finished
// (600). Read by each recorder when it starts that wait. Settable so that
// tests need not wait real time for it: a short one where a test waits for
// the end, a long one where load must not end a recording between its keys.
int modifierlessTimeout();
void setModifierlessTimeout(int milliseconds);

} // namespace SolvaneRecorder

#endif
