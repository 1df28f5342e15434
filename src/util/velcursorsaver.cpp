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

VelCursorSaver::VelCursorSaver(Qt::CursorShape shape) : d(new VelCursorSaverPrivate)
{
    d->cursor = QCursor(shape);
    QGuiApplication::setOverrideCursor(d->cursor);
}

VelCursorSaver::VelCursorSaver(VelCursorSaver &&other) : d(new VelCursorSaverPrivate)
{
    // Exactly one of the two pops the entry the source pushed: this one.
    d->ownsCursor = other.d->ownsCursor;
    d->cursor = other.d->cursor;
    other.d->ownsCursor = false;
}

VelCursorSaver::~VelCursorSaver()
{
    if (d->ownsCursor) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void VelCursorSaver::restoreCursor()
{
    if (!d->ownsCursor) {
        qCWarning(SOLVANE_LOG, "This VelCursorSaver doesn't own the cursor anymore, invalid call to restoreCursor().");
        return;
    }
    d->ownsCursor = false;
    QGuiApplication::restoreOverrideCursor();
}

VelCursorSaver &VelCursorSaver::operator=(VelCursorSaver &&other)
{
    if (this == &other) {
        return *this;
    }

    if (d->ownsCursor) {
        // Release this saver's own entry. A pop always removes the most recent
        // entry; when other owns one too, the two are the top two, and the one
        // left must show other's cursor, which this saver now stands for.
        QGuiApplication::restoreOverrideCursor();
        if (other.d->ownsCursor) {
            QGuiApplication::changeOverrideCursor(other.d->cursor);
        }
    }

    d->ownsCursor = other.d->ownsCursor;
    d->cursor = other.d->cursor;
    other.d->ownsCursor = false;
    return *this;
}
