// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qtclipboard_p.h"

#include "clipboardread_p.h"
#include "solvane_platform_p.h"
#include "velsystemclipboard_p.h"
#include "x11selectionreader_p.h"

#include <QGuiApplication>

namespace SolvaneClipboard {

QtClipboard::QtClipboard(QObject *parent) : VelSystemClipboard(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &QtClipboard::changed);
    if (SolvanePlatform::isX11()) {
        m_selectionReader = std::make_unique<X11SelectionReader>();
        VelSystemClipboardPrivate::get(this)->m_startRead = [this](PendingRead *read) {
            startRead(read);
        };
    }
}

// The reads still running are children of this object and go after the
// reader; they find it gone and only drop their state.
QtClipboard::~QtClipboard() = default;

void QtClipboard::startRead(PendingRead *read)
{
    // Own content is at hand without asking the X server; the find buffer
    // does not exist there. Under Wayland without data control, and when the
    // reader has no connection, the toolkit's reads are all there is.
    const QClipboard::Mode mode = read->mode();
    const bool foreign = (mode == QClipboard::Clipboard || mode == QClipboard::Selection) && !toolkitOwns(mode);
    if (!foreign || !m_selectionReader->start(read)) {
        finishFromMimeDataLater(read, this);
    }
}

bool toolkitOwns(QClipboard::Mode mode)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Clipboard ? clipboard->ownsClipboard()
        : mode == QClipboard::Selection  ? clipboard->ownsSelection()
                                         : clipboard->ownsFindBuffer();
}

void QtClipboard::setMimeData(QMimeData *mime, QClipboard::Mode mode)
{
    QGuiApplication::clipboard()->setMimeData(mime, mode);
}

void QtClipboard::clear(QClipboard::Mode mode)
{
    // The toolkit's clear() empties the selection whoever owns it (under X11
    // it makes nobody the owner); only this process's content is ours to drop.
    // Other platforms (offscreen, for one) share no clipboard with other
    // clients and report no ownership: there the content is always ours.
    const bool sharedWithOthers = SolvanePlatform::isX11() || SolvanePlatform::isWayland();
    if (toolkitOwns(mode) || !sharedWithOthers) {
        QGuiApplication::clipboard()->clear(mode);
    }
}

const QMimeData *QtClipboard::mimeData(QClipboard::Mode mode) const
{
    return QGuiApplication::clipboard()->mimeData(mode);
}

} // namespace SolvaneClipboard
