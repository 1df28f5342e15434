// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardtimeouts_p.h"

namespace SolvaneClipboard {

namespace {

ClipboardTimeouts &timeoutsInForce()
{
    static ClipboardTimeouts timeouts;
    return timeouts;
}

} // namespace

const ClipboardTimeouts &clipboardTimeouts()
{
    return timeoutsInForce();
}

void setClipboardTimeoutsForTesting(const ClipboardTimeouts &timeouts)
{
    timeoutsInForce() = timeouts;
}

} // namespace SolvaneClipboard
