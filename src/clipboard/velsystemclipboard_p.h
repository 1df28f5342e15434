// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELSYSTEMCLIPBOARD_P_H
#define VELSYSTEMCLIPBOARD_P_H

#include "velsystemclipboard.h"

#include <functional>

namespace SolvaneClipboard {
class PendingRead;
}

class VelSystemClipboardPrivate
{
public:
    static VelSystemClipboardPrivate *get(VelSystemClipboard *clipboard) { return clipboard->d.get(); }

    qint64 m_maximumReadSize = VelSystemClipboard::defaultMaximumReadSize;
    // The backend's way to start a read(); it must not call back before it
    // returns (PendingRead::finish() delivers through the event loop anyway).
    std::function<void(SolvaneClipboard::PendingRead *)> m_startRead;
};

#endif
