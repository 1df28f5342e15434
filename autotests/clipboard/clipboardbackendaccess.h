// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDBACKENDACCESS_H
#define CLIPBOARDBACKENDACCESS_H

#include "clipboardbackend_p.h"
#include "velsystemclipboard_p.h"

#include <memory>

// The backend a clipboard object forwards to, as Backend; null when it is
// another one.
template<typename Backend>
Backend *backendOf(const VelSystemClipboard *clipboard)
{
    return qobject_cast<Backend *>(VelSystemClipboardPrivate::backend(clipboard));
}

// A clipboard object of the test's own around backend, as instance()
// builds one, without a parent.
inline std::unique_ptr<VelSystemClipboard> clipboardAround(std::unique_ptr<SolvaneClipboard::ClipboardBackend> backend)
{
    return std::unique_ptr<VelSystemClipboard>(VelSystemClipboardPrivate::create(std::move(backend), nullptr));
}

#endif
