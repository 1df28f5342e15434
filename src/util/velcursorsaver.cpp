// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcursorsaver.h"

#include "solvane_debug_p.h"

#include <QCursor>
#include <QGuiApplication>

class VelCursorSaverPrivate
{
public:
    // True while this saver is responsible for popping its override-cursor entry.
    bool ownsCursor = true;
    // The cursor the owned entry shows, so a move assignment can keep showing it.
    QCursor cursor;
};

namespace {

// Whether the saver with private part d pops an entry; a moved-from saver has none.
bool ownsCursor(const std::unique_ptr<VelCursorSaverPrivate> &d)
{
    return d && d->ownsCursor;
}

} // namespace

VelCursorSaver::VelCursorSaver(Qt::CursorShape shape) : d(new VelCursorSaverPrivate)
{
    d->cursor = QCursor(shape);
    QGuiApplication::setOverrideCursor(d->cursor);
}

// A move hands the private part over, so it allocates nothing and cannot
// throw; the moved-from saver is left with none, which owns no entry.
VelCursorSaver::VelCursorSaver(VelCursorSaver &&other) noexcept : d(std::move(other.d)) { }

VelCursorSaver::~VelCursorSaver()
{
    if (ownsCursor(d)) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void VelCursorSaver::restoreCursor()
{
    if (!ownsCursor(d)) {
        qCWarning(SOLVANE_LOG, "This VelCursorSaver doesn't own the cursor anymore, invalid call to restoreCursor().");
        return;
    }
    d->ownsCursor = false;
    QGuiApplication::restoreOverrideCursor();
}

VelCursorSaver &VelCursorSaver::operator=(VelCursorSaver &&other) noexcept
{
    if (this == &other) {
        return *this;
    }

    if (ownsCursor(d)) {
        // Release this saver's own entry. A pop always removes the most recent
        // entry; when other owns one too, the two are the top two, and the one
        // left must show other's cursor, which this saver now stands for.
        QGuiApplication::restoreOverrideCursor();
        if (ownsCursor(other.d)) {
            QGuiApplication::changeOverrideCursor(other.d->cursor);
        }
    }

    d = std::move(other.d);
    return *this;
}
