// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELCURSORSAVER_H
#define VELCURSORSAVER_H

#include "solvane_export.h"

#include <Qt>

#include <memory>

class VelCursorSaverPrivate;

/**
 * @class VelCursorSaver
 * A scope guard for the application's override cursor.
 *
 * Creating a saver pushes a cursor shape onto the application-wide
 * override-cursor stack; destroying it pops that entry again, so every exit
 * from the scope restores the previous cursor, here around the application's
 * doBlockingWork():
 *
 * <!-- example: in a function; given void doBlockingWork(); -->
 * @code
 * {
 *     VelCursorSaver saver(Qt::WaitCursor);
 *     doBlockingWork();
 * } // the previous cursor is back
 * @endcode
 *
 * Each saver pops at most once. Savers nest when they end in the reverse order
 * of their creation. A saver can be moved: the new saver takes over the
 * responsibility for the entry, and the moved-from saver no longer owns it.
 */
class SOLVANE_EXPORT VelCursorSaver
{
public:
    /** Pushes @p shape as the override cursor. */
    explicit VelCursorSaver(Qt::CursorShape shape);

    /**
     * Takes over @p other's entry: this saver pops it later, @p other no
     * longer does. Allocates nothing; the moved-from saver holds nothing and
     * restores nothing.
     */
    VelCursorSaver(VelCursorSaver &&other) noexcept;

    /** Pops the entry if this saver still owns it. */
    ~VelCursorSaver();

    /**
     * Pops this saver's entry now rather than at destruction. Warns and
     * changes nothing when the saver no longer owns an entry.
     */
    void restoreCursor();

    /**
     * Releases this saver's own entry and takes over @p other's. When both
     * owned an entry, one entry is popped and the remaining one shows
     * @p other's cursor; otherwise the stack changes only by the pop of this
     * saver's own entry, if it had one. Assigning a saver to itself changes
     * nothing. Allocates nothing; @p other is left holding nothing.
     */
    VelCursorSaver &operator=(VelCursorSaver &&other) noexcept;

    /** Not copyable: only one saver may own an entry. */
    VelCursorSaver(const VelCursorSaver &) = delete;
    /** Not copyable: only one saver may own an entry. */
    VelCursorSaver &operator=(const VelCursorSaver &) = delete;

private:
    // Null in a moved-from saver.
    std::unique_ptr<VelCursorSaverPrivate> d;
};

#endif
