// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef X11KEEPER_H
#define X11KEEPER_H

#include "keeperbackend.h"

#include <memory>

namespace SolvaneClipboard {
class X11SelectionOwner;
} // namespace SolvaneClipboard

namespace SolvaneClipboardKeeper {

// The selection of the X server DISPLAY names, through the library's X11
// selection owner on a connection and window of its own; large content goes
// to readers by INCR, each reader on its own.
class X11Keeper : public KeeperBackend
{
    Q_OBJECT
public:
    X11Keeper();
    ~X11Keeper() override;
    Q_DISABLE_COPY(X11Keeper)

    bool take(const SolvaneClipboard::KeeperHandOver::Content &content, QString *error) override;

private:
    std::unique_ptr<SolvaneClipboard::X11SelectionOwner> m_owner;
};

} // namespace SolvaneClipboardKeeper

#endif
