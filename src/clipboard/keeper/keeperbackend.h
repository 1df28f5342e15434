// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEEPERBACKEND_H
#define KEEPERBACKEND_H

#include "keeperhandover_p.h"

#include <QObject>
#include <QString>

namespace SolvaneClipboardKeeper {

// One way the keeper holds a selection: a display server's selection
// taken with the content's types and served with its bytes, until another
// owner takes it or the display server goes away.
class KeeperBackend : public QObject
{
    Q_OBJECT
public:
    ~KeeperBackend() override = default;
    Q_DISABLE_COPY(KeeperBackend)

    // Connects to the display server and makes ready to hold content's
    // selection, without taking it yet; false with the reason in *error.
    virtual bool prepare(const SolvaneClipboard::KeeperHandOver::Content &content, QString *error) = 0;
    // Takes the selection prepare() made ready and returns once the display
    // server has confirmed it (from then on the application may let go);
    // false with the reason in *error. Serves readers from the event loop
    // afterwards.
    virtual bool take(QString *error) = 0;

Q_SIGNALS:
    // The keeper's work is over: another client took the selection, or
    // the display server went away. Emitted once, possibly from inside
    // prepare() or take().
    void lost(const QString &why);

protected:
    KeeperBackend() = default;
};

} // namespace SolvaneClipboardKeeper

#endif
