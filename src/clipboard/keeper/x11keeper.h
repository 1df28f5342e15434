// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef X11KEEPER_H
#define X11KEEPER_H

#include "keeperbackend.h"
#include "x11selectionowner_p.h"

#include <memory>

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

    bool prepare(const SolvaneClipboard::KeeperHandOver::Content &content, QString *error) override;
    bool take(QString *error) override;

private:
    std::unique_ptr<SolvaneClipboard::X11SelectionOwner> m_owner;
    SolvaneClipboard::X11Selection m_selection = SolvaneClipboard::X11Selection::Clipboard;
};

} // namespace SolvaneClipboardKeeper

#endif
