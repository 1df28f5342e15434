// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELSYSTEMCLIPBOARD_P_H
#define VELSYSTEMCLIPBOARD_P_H

#include "clipboardbackend_p.h"
#include "velsystemclipboard.h"

#include <QPointer>

#include <memory>

class VelSystemClipboardPrivate
{
public:
    static VelSystemClipboardPrivate *get(const VelSystemClipboard *clipboard) { return clipboard->d.get(); }
    // The clipboard's backend; null once it has gone before the clipboard
    // (the toolkit's Wayland connection closing down deletes it first).
    static SolvaneClipboard::ClipboardBackend *backend(const VelSystemClipboard *clipboard)
    {
        return clipboard ? clipboard->d->m_backend.data() : nullptr;
    }

    // A clipboard object owned by parent that forwards to backend, which
    // becomes its child: what instance() builds, and what tests of one
    // backend build around it.
    static VelSystemClipboard *create(std::unique_ptr<SolvaneClipboard::ClipboardBackend> backend, QObject *parent);

    QPointer<SolvaneClipboard::ClipboardBackend> m_backend;
};

#endif
