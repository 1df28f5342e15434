// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qtclipboard_p.h"

#include "clipboardkeeper_p.h"
#include "clipboardpolicy_p.h"
#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "keyboardfocuswatcher_p.h"
#include "ownercontent_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "waylandproxyguard_p.h"
#include "x11selectionowner_p.h"
#include "x11selectionreader_p.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace SolvaneClipboard {

namespace {

constexpr QClipboard::Mode allModes[] = {QClipboard::Clipboard, QClipboard::Selection, QClipboard::FindBuffer};

} // namespace

QtClipboard::QtClipboard(QObject *parent) : ClipboardBackend(parent)
{
    if (SolvanePlatform::isX11()) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &QtClipboard::changed);
        m_selectionReader = std::make_unique<X11SelectionReader>();
        // While the toolkit still holds its content: by the clipboard's
        // destruction it has deleted it.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QtClipboard::handOverToKeepers);
        return;
    }
    if (!SolvanePlatform::isWayland()) {
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &QtClipboard::changed);
        return;
    }
    // The toolkit under Wayland signals a change more than once per change:
    // on its own set and again on the compositor's echo of it, and on every
    // selection the compositor re-sends with a keyboard enter. Its content
    // objects are local (own data, or the types an offer announced), so
    // comparing them blocks on nobody.
    for (const QClipboard::Mode mode : allModes) {
        m_reported[size_t(mode)] = reported(mode);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &QtClipboard::toolkitChanged);
    if (struct ::wl_display *display = SolvanePlatform::waylandDisplay()) {
        // Its seat proxies must go before the toolkit's connection does.
        WaylandProxyGuard::deleteBeforeDisconnect(this);
        m_keyboardFocus = KeyboardFocusWatcher::watch(display, clipboardTimeouts().toolkitRoundTripMs);
    }
}

// The reads still running are children of this object and go after the
// reader; they find it gone and only drop their state.
QtClipboard::~QtClipboard() = default;

void QtClipboard::startRead(PendingRead *read)
{
    const QClipboard::Mode mode = read->mode();
    if (!m_selectionReader && !SolvanePlatform::isWayland()) {
        // Neither X11 nor Wayland: this process's view is the content.
        ClipboardBackend::startRead(read);
        return;
    }
    if (!m_selectionReader) {
        // Wayland without data control: the toolkit's reads are all there
        // is, and they know other clients' content only while it is told.
        if (!foreignContentKnown(mode)) {
            read->fail({VelClipboardReadResult::NoAccessWithoutFocus,
                        QStringLiteral("this platform gives no access to other clients' clipboard content while "
                                       "no window of the application has keyboard focus")});
            return;
        }
        finishFromMimeDataLater(read, this);
        return;
    }
    // Own content is at hand without asking the X server; the find buffer
    // does not exist there. When the reader has no connection, the
    // toolkit's reads are all there is.
    const bool foreign = (mode == QClipboard::Clipboard || mode == QClipboard::Selection) && !toolkitOwns(mode);
    if (!foreign || !m_selectionReader->start(read)) {
        finishFromMimeDataLater(read, this);
    }
}

// Under Wayland the compositor tells a client the selections only while one
// of its surfaces has keyboard focus (and not at all without a seat): before
// that, the toolkit's empty content means "not told", and after a leave its
// content may be stale. Own content, and a mode the toolkit does not serve,
// are known without it.
bool QtClipboard::foreignContentKnown(QClipboard::Mode mode) const
{
    return !toolkitServes(mode) || toolkitOwns(mode) || (m_keyboardFocus && m_keyboardFocus->hasFocus());
}

QtClipboard::Reported QtClipboard::reported(QClipboard::Mode mode) const
{
    Reported now;
    // What this backend reports, also while it is constructed.
    now.data = QtClipboard::mimeData(mode);
    if (now.data) {
        now.formats = now.data->formats();
    }
    return now;
}

void QtClipboard::toolkitChanged(QClipboard::Mode mode)
{
    const auto index = size_t(mode);
    if (index >= m_reported.size()) {
        return;
    }
    Reported now = reported(mode);
    if (now == m_reported[index]) {
        return;
    }
    m_reported[index] = std::move(now);
    Q_EMIT changed(mode);
}

bool QtClipboard::canKeepAfterExit(QClipboard::Mode mode) const
{
    // Under X11 a keeper of the library's own, or the clipboard manager;
    // the toolkit elsewhere has no keeper.
    return m_selectionReader && (mode == QClipboard::Clipboard || mode == QClipboard::Selection) &&
        ClipboardKeeper::available();
}

void QtClipboard::handOverToKeepers()
{
    xcb_connection_t *connection = SolvanePlatform::xcbConnection();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const X11Selection selection = mode == QClipboard::Selection ? X11Selection::Primary : X11Selection::Clipboard;
        // By the server's word: the toolkit may not have seen another
        // client's copy yet, and a keeper would take the selection back
        // from it.
        if (!keepAfterExit(mode) || !toolkitOwns(mode) || !x11OwnedBy(connection, selection)) {
            continue;
        }
        // A clipboard manager asks the toolkit for the content itself as
        // the application exits (SAVE_TARGETS); a keeper besides would take
        // the selection from the manager's copy.
        if (x11ClipboardManagerKeeps(connection, selection)) {
            qCDebug(SOLVANE_LOG, "Clipboard: the clipboard manager keeps the %s after the application exits",
                    selectionName(mode).constData());
            continue;
        }
        // The toolkit's content, served by a holder that deletes nothing.
        OwnContent content(const_cast<QMimeData *>(QGuiApplication::clipboard()->mimeData(mode)));
        content.toolkitOwns = true;
        KeeperHandOver::Content handed;
        if (ClipboardKeeper::contentToKeep(mode, content, &handed)) {
            // Once the keeper holds the selection, the toolkit has lost it:
            // it has nothing to give up, and no manager to hand it to.
            ClipboardKeeper::handOver(ClipboardKeeper::Display::X11, handed, [connection, selection] {
                // Asked once the keeper is ready to take it.
                return x11OwnedBy(connection, selection);
            });
        }
    }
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
