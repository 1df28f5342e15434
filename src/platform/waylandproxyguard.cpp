// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "waylandproxyguard_p.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace {

struct Registry
{
    QList<QPointer<QObject>> owners;
    // Whether the post routine is registered with the current application
    // object; its destruction runs and forgets the routine.
    bool routineAdded = false;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

void deleteRemainingOwners()
{
    Registry &r = registry();
    r.routineAdded = false;
    // Newest first: an owner created later may depend on an earlier one.
    // Take the list first, so deletions that register or delete other
    // owners do not change what is iterated.
    const QList<QPointer<QObject>> owners = std::exchange(r.owners, {});
    for (auto it = owners.crbegin(); it != owners.crend(); ++it) {
        delete it->data();
    }
}

} // namespace

namespace WaylandProxyGuard {

void deleteBeforeDisconnect(QObject *owner)
{
    Registry &r = registry();
    r.owners.removeAll(QPointer<QObject>());
    r.owners.append(owner);
    if (!r.routineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(deleteRemainingOwners);
        r.routineAdded = true;
    }
}

} // namespace WaylandProxyGuard
