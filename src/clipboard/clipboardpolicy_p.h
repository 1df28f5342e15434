// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDPOLICY_P_H
#define CLIPBOARDPOLICY_P_H

#include <QClipboard>

// What every clipboard backend decides alike about the toolkit clipboard,
// decided here once. The content this process set is OwnContent's
// (ownercontent_p.h); the time limits are clipboardTimeouts()'s
// (clipboardtimeouts_p.h); a read's size limit is the backend's
// maximumReadSize() (clipboardbackend_p.h).
namespace SolvaneClipboard {

// Whether the toolkit clipboard holds this process's content of mode.
bool toolkitOwns(QClipboard::Mode mode);

// Whether the toolkit clipboard shares mode with other clients: the
// clipboard always, the primary selection where the platform has one. It
// deletes data set for any other mode.
bool toolkitServes(QClipboard::Mode mode);

} // namespace SolvaneClipboard

#endif
