// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDKEEPER_P_H
#define CLIPBOARDKEEPER_P_H

#include "keeperhandover_p.h"

#include <QClipboard>
#include <QString>

#include <functional>

namespace SolvaneClipboard {

struct OwnContent;

// The application's side of keeping content after exit: what is handed
// over, and the clipboard keeper program that takes it (src/clipboard/keeper).
namespace ClipboardKeeper {

// Which display server the keeper takes the selection of.
enum class Display { Wayland, X11 };

// The keeper program: the one the environment variable
// SOLVANE_CLIPBOARD_KEEPER names (for an installation moved elsewhere
// than it was built for), else the one installed with the library.
QString program();
// Whether the program is there to run.
bool available();

// What the keeper gets of content for mode: the bytes a reader of each
// offered type is served, but of an image only the PNG encoding besides
// the content's own types (encoding every format at exit would hold the
// exit for seconds). False, with a warning, when that is more than
// KeeperHandOver::maximumContentBytes, or when nothing is offered.
bool contentToKeep(QClipboard::Mode mode, OwnContent &content, KeeperHandOver::Content *handed);

// Starts a keeper in a session of its own with content and waits until it
// holds the selection, for at most clipboardTimeouts().keeperHandOverMs.
// Only then may the caller let its own content go. The keeper connects and
// prepares its offer first; stillOwned(), called then, tells whether the
// selection is still this process's (after the events that came so far),
// and only if it is does the keeper take it. False, with a warning unless
// another client copied meanwhile, when the keeper did not take over; the
// content then goes with the application.
//
// The exchange on the keeper's descriptor 4, one line each way at a time:
// the keeper sends "prepared", the application "go", the keeper "ready PID"
// once the display server has confirmed its selection; instead of either
// of its lines the keeper may send "error REASON" and end.
bool handOver(Display display, const KeeperHandOver::Content &content, const std::function<bool()> &stillOwned);

} // namespace ClipboardKeeper

} // namespace SolvaneClipboard

#endif
