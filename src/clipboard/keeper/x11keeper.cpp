// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "x11keeper.h"

#include "x11selectionowner_p.h"

using namespace SolvaneClipboard;

namespace SolvaneClipboardKeeper {

X11Keeper::X11Keeper() : m_owner(std::make_unique<X11SelectionOwner>()) { }

X11Keeper::~X11Keeper() = default;

namespace {

QString selectionLabel(X11Selection selection)
{
    return selection == X11Selection::Primary ? QStringLiteral("primary selection") : QStringLiteral("clipboard");
}

} // namespace

bool X11Keeper::prepare(const KeeperHandOver::Content &content, QString *error)
{
    QList<X11SelectionContent> served;
    for (const KeeperHandOver::TypedBytes &typed : content.types) {
        served.append({typed.type, typed.bytes});
    }
    m_selection = content.mode == QClipboard::Selection ? X11Selection::Primary : X11Selection::Clipboard;
    // The owner's warning tells the details, on the keeper's own output.
    if (!m_owner->prepare(m_selection, served)) {
        *error = QStringLiteral("the X server cannot be reached to keep the %1").arg(selectionLabel(m_selection));
        return false;
    }
    return true;
}

bool X11Keeper::take(QString *error)
{
    if (!m_owner->take()) {
        *error = QStringLiteral("the X server did not give the %1 to the keeper").arg(selectionLabel(m_selection));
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
