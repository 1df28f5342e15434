// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardpolicy_p.h"

#include <QGuiApplication>

namespace SolvaneClipboard {

// Answers per mode from the toolkit's clipboard object, asked on each call with no cached state.
bool toolkitServes(QClipboard::Mode mode)
{
    // Clipboard short-circuits before the toolkit is asked; FindBuffer yields false even where the
    // platform supports one.
    return mode == QClipboard::Clipboard ||
        (mode == QClipboard::Selection && QGuiApplication::clipboard()->supportsSelection());
}

bool toolkitOwns(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // FindBuffer falls to the last branch, so it can be owned although toolkitServes() refuses it.
    return mode == QClipboard::Clipboard ? clipboard->ownsClipboard()
        : mode == QClipboard::Selection  ? clipboard->ownsSelection()
                                         : clipboard->ownsFindBuffer();
}

} // namespace SolvaneClipboard
