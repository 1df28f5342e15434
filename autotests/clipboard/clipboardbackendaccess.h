// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDBACKENDACCESS_H
#define CLIPBOARDBACKENDACCESS_H

#include "clipboardbackend_p.h"
#include "velsystemclipboard_p.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <memory>

// The backend a clipboard object forwards to, as Backend; null when it is
// another one.
template<typename Backend>
Backend *backendOf(const VelSystemClipboard *clipboard)
{
    return qobject_cast<Backend *>(VelSystemClipboardPrivate::backend(clipboard));
}

// The clipboard objects clipboardAround() made, while they live.
inline QList<QPointer<VelSystemClipboard>> &clipboardsAround()
{
    static QList<QPointer<VelSystemClipboard>> clipboards;
    return clipboards;
}

// A clipboard object of the test's own around backend, as instance()
// builds one, without a parent.
inline std::unique_ptr<VelSystemClipboard> clipboardAround(std::unique_ptr<SolvaneClipboard::ClipboardBackend> backend)
{
    std::unique_ptr<VelSystemClipboard> clipboard(VelSystemClipboardPrivate::create(std::move(backend), nullptr));
    clipboardsAround().removeAll(nullptr);
    clipboardsAround().append(clipboard.get());
    return clipboard;
}

// Every backend of type Backend a test can reach: those of the clipboard
// objects under the application object (instance()'s) and those of the ones
// clipboardAround() made.
template<typename Backend>
QList<Backend *> reachableBackends()
{
    QList<Backend *> backends;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        backends = app->findChildren<Backend *>();
    }
    for (const QPointer<VelSystemClipboard> &clipboard : qAsConst(clipboardsAround())) {
        Backend *backend = clipboard ? backendOf<Backend>(clipboard.data()) : nullptr;
        if (backend && !backends.contains(backend)) {
            backends.append(backend);
        }
    }
    return backends;
}

#endif
