// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "x11keeper.h"

#include "x11selectionowner_p.h"

using namespace SolvaneClipboard;

namespace SolvaneClipboardKeeper {

X11Keeper::X11Keeper() : m_owner(std::make_unique<X11SelectionOwner>()) { }

X11Keeper::~X11Keeper() = default;

bool X11Keeper::take(const KeeperHandOver::Content &content, QString *error)
{
    QList<X11SelectionContent> served;
    for (const KeeperHandOver::TypedBytes &typed : content.types) {
        served.append({typed.type, typed.bytes});
    }
    const X11Selection selection =
        content.mode == QClipboard::Selection ? X11Selection::Primary : X11Selection::Clipboard;
    // The owner's warning tells the details, on the keeper's own output.
    if (!m_owner->take(selection, served)) {
        *error = QStringLiteral("the X server's %1 could not be taken")
                     .arg(QLatin1String(selection == X11Selection::Primary ? "primary selection" : "clipboard"));
        return false;
    }
    // Once the owner is finished, not when it loses the selection: readers
    // that were taking content by INCR then get the rest.
    connect(m_owner.get(), &X11SelectionOwner::finished, this, [this] {
        Q_EMIT lost(QStringLiteral("another client took the selection, or the X server went away"));
    });
    return true;
}

} // namespace SolvaneClipboardKeeper
