// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "waylandclipboard_p.h"

#include "clipboardkeeper_p.h"
#include "clipboardpolicy_p.h"
#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "datacontrolconnection_p.h"
#include "datacontrolobjects_p.h"
#include "keyboardfocuswatcher_p.h"
#include "qtclipboard_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "waylandclipboardfactory_p.h"
#include "waylandproxyguard_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace SolvaneClipboard {

namespace {

constexpr QClipboard::Mode selectionModes[] = {QClipboard::Clipboard, QClipboard::Selection};

// Connecting again after the compositor dropped the connection: see
// ClipboardTimeouts for the back-off.
int nextRetryDelay(int delayMs)
{
    const ClipboardTimeouts &limits = clipboardTimeouts();
    return qBound(limits.firstRetryDelayMs, delayMs * 2, limits.maximumRetryDelayMs);
}

} // namespace

std::unique_ptr<ClipboardBackend> createWaylandClipboard()
{
    auto clipboard = std::make_unique<WaylandClipboard>(nullptr);
    if (clipboard->isValid() || clipboard->isReconnecting()) {
        return clipboard;
    }
    return nullptr;
}

WaylandClipboard::WaylandClipboard(QObject *parent)
    : ClipboardBackend(parent), m_toolkitDisplay(SolvanePlatform::waylandDisplay())
{
    // Its proxies on the toolkit's connection must go before that does.
    WaylandProxyGuard::deleteBeforeDisconnect(this);
    wl_seat *seat = SolvanePlatform::waylandSeat();
    if (!m_toolkitDisplay || !seat) {
        return;
    }
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WaylandClipboard::reconnect);

    QString reason;
    std::unique_ptr<DataControlConnection> connection = DataControlConnection::open(m_toolkitDisplay, &reason);
    if (!connection) {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: cannot open a connection of its own to the compositor (%s); clipboard transfers share "
                  "the application's",
                  qPrintable(reason));
        connection = DataControlConnection::borrow(m_toolkitDisplay, seat);
    }
    // Before the application object goes, while the toolkit still holds
    // what it was handed.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        handOverToKeepers(true);
    });
    const SetUp result = setUpDataControl(std::move(connection));
    if (result == SetUp::Connected) {
        setUpFocusWatcher();
        m_starting = false;
        return;
    }
    // The compositor dropped the connection of its own while it was set up
    // (a current selection larger than it writes to a client in one go does
    // that): as for a running clipboard, connect again, the toolkit
    // clipboard serving meanwhile. Should the new connection find no
    // data-control, the clipboard is invalid as without it.
    if (result == SetUp::Failed && m_connection->isOwn() && wl_display_get_error(m_connection->display()) != 0) {
        setUpFocusWatcher();
        m_starting = false;
        lostConnection();
        return;
    }
    dropDataControl();
}

WaylandClipboard::~WaylandClipboard()
{
    m_reconnectTimer.stop();
    // Without aboutToQuit (an application that ends without its event
    // loop): the content is still whole here, the toolkit may not be.
    handOverToKeepers(false);
    dropDataControl();
    for (auto it = m_modes.rbegin(); it != m_modes.rend(); ++it) {
        it->content.reset();
    }
    m_keyboardFocusWatcher.reset();
}

WaylandClipboard::SetUp WaylandClipboard::setUpDataControl(std::unique_ptr<DataControlConnection> connection)
{
    m_connection = std::move(connection);
    DataControlConnection *c = m_connection.get();
    // Queued: the connection is replaced in the slot, never under its own feet.
    connect(c, &DataControlConnection::lost, this, &WaylandClipboard::connectionLost, Qt::QueuedConnection);
    if (!c->bindGlobals()) {
        return c->isBroken() || wl_display_get_error(c->display()) != 0 ? SetUp::Failed : SetUp::NoDataControl;
    }
    m_device = c->manager()->createDevice(c->display(), c->seat());
    if (!m_device) {
        return SetUp::Failed;
    }
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection, QClipboard::FindBuffer}) {
        record(mode)->carried = m_device->carries(mode);
    }
    m_device->onSelection = [this](QClipboard::Mode mode, std::shared_ptr<DataControlOffer> offer) {
        deliver([this, mode, offer = std::move(offer)] {
            selectionOffered(mode, offer);
        });
    };
    m_device->onFinished = [this] {
        deliver([this] {
            dataControlLost();
        });
    };
    m_device->maximumReadSize = [self = QPointer<WaylandClipboard>(this)] {
        return self ? self->maximumReadSize() : VelSystemClipboard::defaultMaximumReadSize;
    };
    m_device->currentOffer = [self = QPointer<WaylandClipboard>(this)](QClipboard::Mode mode) {
        const ModeRecord *r = self ? self->record(mode) : nullptr;
        return r ? r->offer : nullptr;
    };
    m_device->descriptorHeadroom = c->descriptorHeadroom();
    m_device->catchUp = [self = QPointer<WaylandClipboard>(this)] {
        return self && self->catchUp();
    };
    c->onManagerRemoved = [this] {
        deliver([this] {
            dataControlLost();
        });
    };
    // The device's first selections.
    if (!c->roundtrip()) {
        return SetUp::Failed;
    }
    c->startDispatching(m_device.get());
    m_connectedFor.start();
    return SetUp::Connected;
}

// The keyboard-focus watcher needs the toolkit's surfaces, so it follows the
// application's seat tracker on the toolkit's connection; the tracker's
// set-up runs on a queue of its own, so that the toolkit's events are not
// dispatched from inside instance(), and the focus is known when it returns.
void WaylandClipboard::setUpFocusWatcher()
{
    // Bounded: a compositor that stops answering must not hold instance().
    const int limitMs = clipboardTimeouts().toolkitRoundTripMs;
    bool answered = false;
    m_keyboardFocusWatcher = KeyboardFocusWatcher::watch(m_toolkitDisplay, limitMs, &answered);
    if (m_keyboardFocusWatcher) {
        // Connected after the set-up: content set before instance() returned
        // cannot exist, so an enter seen during it has nothing to hand over.
        connect(m_keyboardFocusWatcher.get(), &KeyboardFocusWatcher::keyboardEntered, this,
                &WaylandClipboard::gainedFocus);
    }
    if (!answered) {
        // Without the watcher, content set stays with data-control, which
        // serves it without focus.
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the compositor did not answer within %d ms; content set while a window has "
                  "keyboard focus stays with data-control alone",
                  limitMs);
    }
}

void WaylandClipboard::dropDataControl()
{
    // Reads of foreign content hold offers of this connection and wait for
    // its round trips: they fail now, while it is still there to destroy
    // them on.
    for (PendingRead *read : findChildren<PendingRead *>(QString(), Qt::FindDirectChildrenOnly)) {
        read->abandon(
            {VelClipboardReadResult::ConnectionLost, QStringLiteral("the connection to the compositor was lost")});
    }
    // The device first, so that no event arrives for what goes next; then
    // per mode the offer and the source; the connection, with the manager,
    // last. On a broken connection libwayland sends none of their requests.
    m_device.reset();
    // What the device told and was held back is of this connection too.
    m_held.clear();
    for (auto it = m_modes.rbegin(); it != m_modes.rend(); ++it) {
        it->offer.reset();
        it->source.reset();
    }
    m_replacedSources.clear();
    DataControlConnection::dispose(std::move(m_connection));
}

void WaylandClipboard::flush()
{
    if (m_connection) {
        m_connection->flush();
    }
}

bool WaylandClipboard::isValid() const
{
    return m_device != nullptr;
}

WaylandClipboard::ModeRecord *WaylandClipboard::record(QClipboard::Mode mode)
{
    const auto index = size_t(mode);
    return index < m_modes.size() ? &m_modes[index] : nullptr;
}

ModeServer WaylandClipboard::server(QClipboard::Mode mode) const
{
    const auto index = size_t(mode);
    if (index >= m_modes.size()) {
        return ModeServer::Nobody;
    }
    const ModeRecord &r = m_modes[index];
    ModeFacts facts;
    facts.ownContent = r.content && r.content->data;
    facts.handedToToolkit = r.toolkitHolds;
    facts.toolkitOwnsMode = r.toolkitHolds && toolkitOwns(mode);
    facts.offer = r.offer != nullptr;
    return whoServes(facts);
}

std::shared_ptr<OwnContent> WaylandClipboard::contentFor(QMimeData *mime) const
{
    for (const ModeRecord &r : m_modes) {
        if (r.content && r.content->data == mime) {
            return r.content;
        }
    }
    auto content = std::make_shared<OwnContent>(mime);
    // Data the toolkit clipboard holds is the toolkit's to delete.
    for (const QClipboard::Mode mode : selectionModes) {
        if (toolkitOwns(mode) && QGuiApplication::clipboard()->mimeData(mode) == mime) {
            content->toolkitOwns = true;
        }
    }
    return content;
}

void WaylandClipboard::setMimeData(QMimeData *mime, QClipboard::Mode mode)
{
    if (!mime) {
        clear(mode);
        return;
    }
    if (!m_device) {
        // Data-control is gone: the toolkit clipboard is all there is. Should
        // data-control come back (a reconnect), the toolkit serves this.
        if (ModeRecord *r = record(mode)) {
            r->toolkitHolds = toolkitServes(mode);
        }
        QGuiApplication::clipboard()->setMimeData(mime, mode);
        return;
    }
    // Held by the mode, or deleted with the last holder on return.
    std::shared_ptr<OwnContent> content = contentFor(mime);
    ModeRecord *r = record(mode);
    if (!r || mode == QClipboard::FindBuffer) {
        return;
    }

    // A keyboard enter or leave may still be on its way. Bounded: without
    // an answer the focus known so far decides.
    const int limitMs = clipboardTimeouts().toolkitRoundTripMs;
    if (!roundTripWithin(m_toolkitDisplay, nullptr, limitMs)) {
        qCWarning(SOLVANE_LOG, "Wayland clipboard: the compositor did not answer within %d ms", limitMs);
    }

    serve(mode, std::move(content));
    flush();
    if (m_keyboardFocusWatcher && m_keyboardFocusWatcher->hasFocus()) {
        handToToolkit(mode);
    }
    // Content kept to this process alone is no change others could see.
    if (r->carried || r->toolkitHolds) {
        Q_EMIT changed(mode);
    }
}

// Makes content the own content of mode, served through the compositor where
// the protocol carries the mode. The replaced source goes after the new one
// is set, so that the selection is never empty in between.
void WaylandClipboard::serve(QClipboard::Mode mode, std::shared_ptr<OwnContent> content)
{
    ModeRecord &r = *record(mode);
    m_handedOver[size_t(mode)] = false;
    std::unique_ptr<DataControlSource> replaced = std::move(r.source);
    r.toolkitHolds = false;
    r.content = content;
    if (r.carried) {
        r.source = m_connection->manager()->createSource(std::move(content));
        if (r.source) {
            const DataControlSource *source = r.source.get();
            r.source->onCancelled = [this, mode, source] {
                sourceCancelled(mode, source);
            };
            r.source->writerParent = this;
            r.source->mode = mode;
            m_device->setSelection(mode, source);
        }
    }
    retire(std::move(replaced));
}

// A replaced source is kept until the compositor confirms the replacement
// with its cancelled event: a reader whose request reached the compositor
// before the new selection is sent to the old source, and destroying it
// first would close that reader's pipe unwritten.
void WaylandClipboard::retire(std::unique_ptr<DataControlSource> source)
{
    if (!source) {
        return;
    }
    const DataControlSource *retired = source.get();
    source->onCancelled = [this, retired] {
        const auto found = std::find_if(m_replacedSources.begin(), m_replacedSources.end(),
                                        [retired](const std::unique_ptr<DataControlSource> &kept) {
                                            return kept.get() == retired;
                                        });
        if (found != m_replacedSources.end()) {
            m_replacedSources.erase(found);
        }
    };
    m_replacedSources.push_back(std::move(source));
}

// Gives the toolkit clipboard the own content of mode. The data-control
// source keeps serving until the compositor replaces it, which it does only
// once it has accepted the toolkit's selection: it refuses that selection
// while no key or button input has reached this process.
void WaylandClipboard::handToToolkit(QClipboard::Mode mode)
{
    ModeRecord &r = *record(mode);
    if (!toolkitServes(mode) || !r.content || !r.content->data || r.toolkitHolds) {
        return;
    }
    QMimeData *mime = r.content->data;
    r.content->toolkitOwns = true;
    r.toolkitHolds = true;
    if (!r.carried) {
        // Nothing else serves it: the toolkit takes over alone.
        r.content.reset();
    }
    QGuiApplication::clipboard()->setMimeData(mime, mode);
}

bool WaylandClipboard::canKeepAfterExit(QClipboard::Mode mode) const
{
    // The keeper finds the compositor by name, as a connection of the
    // library's own does; a toolkit handed an open socket leaves it none.
    const auto index = size_t(mode);
    return m_device && m_connection && m_connection->isOwn() && index < m_modes.size() && m_modes[index].carried &&
        ClipboardKeeper::available();
}

void WaylandClipboard::handOverToKeepers(bool toolkitToo)
{
    bool caughtUp = false;
    for (const QClipboard::Mode mode : selectionModes) {
        const auto index = size_t(mode);
        // Called from the destructor too: this class's own rule, by name.
        if (!keepAfterExit(mode) || m_handedOver[index] || !WaylandClipboard::canKeepAfterExit(mode)) {
            continue;
        }
        // A copy of another client may have replaced the content already:
        // its cancel must be seen first, or the keeper would take the
        // selection back from it.
        if (!caughtUp) {
            caughtUp = true;
            catchUp();
            if (toolkitToo && !roundTripWithin(m_toolkitDisplay, nullptr, clipboardTimeouts().toolkitRoundTripMs)) {
                toolkitToo = false;
            }
        }
        ModeRecord &r = m_modes[index];
        std::shared_ptr<OwnContent> content;
        if (r.content && r.content->data) {
            content = r.content;
        } else if (toolkitToo && server(mode) == ModeServer::Toolkit) {
            // Handed to the toolkit, which deletes it: served as own content
            // by a holder that deletes nothing.
            content =
                std::make_shared<OwnContent>(const_cast<QMimeData *>(QGuiApplication::clipboard()->mimeData(mode)));
            content->toolkitOwns = true;
        }
        if (!content) {
            continue;
        }
        KeeperHandOver::Content handed;
        if (ClipboardKeeper::contentToKeep(mode, *content, &handed)) {
            const bool fromToolkit = !r.content || r.content != content;
            const auto stillOwned = [this, mode, index, fromToolkit] {
                // A copy of another client cancels the own source, or takes
                // the toolkit's selection away.
                catchUp();
                if (fromToolkit) {
                    return roundTripWithin(m_toolkitDisplay, nullptr, clipboardTimeouts().toolkitRoundTripMs) &&
                        server(mode) == ModeServer::Toolkit;
                }
                return m_modes[index].source != nullptr;
            };
            // The own source stays until the compositor cancels it: the
            // keeper's selection has replaced it once this returns true.
            m_handedOver[index] = ClipboardKeeper::handOver(ClipboardKeeper::Display::Wayland, handed, stillOwned);
        }
    }
}

void WaylandClipboard::clear(QClipboard::Mode mode)
{
    ModeRecord *r = record(mode);
    if (!r) {
        return;
    }
    if (!m_device && toolkitOwns(mode)) {
        QGuiApplication::clipboard()->clear(mode);
        return;
    }
    switch (server(mode)) {
    case ModeServer::Own:
        // Destroying the source, rather than setting an empty selection,
        // empties the selection only while it is still this process's: a
        // foreign selection that replaced it meanwhile stays.
        r->source.reset();
        flush();
        if (r->toolkitHolds && toolkitOwns(mode)) {
            QGuiApplication::clipboard()->clear(mode);
        }
        r->toolkitHolds = false;
        r->content.reset();
        break;
    case ModeServer::Toolkit:
        QGuiApplication::clipboard()->clear(mode);
        r->toolkitHolds = false;
        break;
    case ModeServer::Foreign:
    case ModeServer::Nobody:
        break;
    }
}

const QMimeData *WaylandClipboard::mimeData(QClipboard::Mode mode) const
{
    if (!m_device) {
        return QGuiApplication::clipboard()->mimeData(mode);
    }
    switch (server(mode)) {
    case ModeServer::Own:
        return m_modes[size_t(mode)].content->data;
    case ModeServer::Toolkit:
        return QGuiApplication::clipboard()->mimeData(mode);
    case ModeServer::Foreign:
        return m_modes[size_t(mode)].offer.get();
    case ModeServer::Nobody:
        break;
    }
    return nullptr;
}

void WaylandClipboard::startRead(PendingRead *read)
{
    const QClipboard::Mode mode = read->mode();
    if (!m_device) {
        // The toolkit clipboard is all there is: read as it reads.
        finishFromMimeDataLater(read, this);
        return;
    }
    ModeRecord *r = record(mode);
    switch (server(mode)) {
    case ModeServer::Own:
        r->content->finishRead(read);
        return;
    case ModeServer::Toolkit: {
        // Content handed to the toolkit, which holds it: answered like own
        // content, by a holder that deletes nothing.
        OwnContent handed(const_cast<QMimeData *>(QGuiApplication::clipboard()->mimeData(mode)));
        handed.toolkitOwns = true;
        handed.finishRead(read);
        return;
    }
    case ModeServer::Foreign:
        r->offer->startRead(read);
        return;
    case ModeServer::Nobody:
        break;
    }
    read->finish(VelClipboardReadResult::NoSuchType);
}

bool WaylandClipboard::catchUp()
{
    if (!m_connection) {
        return false;
    }
    ++m_catchingUp;
    const bool caughtUp = m_connection->catchUp();
    --m_catchingUp;
    if (!m_held.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                deliverHeld();
            },
            Qt::QueuedConnection);
    }
    return caughtUp;
}

void WaylandClipboard::deliver(std::function<void()> handler)
{
    // Behind what is held already, so that the modes change in the order
    // the compositor told.
    if (m_catchingUp > 0 || !m_held.empty()) {
        m_held.push_back(std::move(handler));
        deliverHeld();
        return;
    }
    handler();
}

void WaylandClipboard::deliverHeld()
{
    // One at a time: a handler may drop the rest (the connection went), or
    // a slot of changed() may read and hold the next ones back again.
    while (m_catchingUp == 0 && !m_held.empty()) {
        const std::function<void()> handler = std::move(m_held.front());
        m_held.pop_front();
        handler();
    }
}

void WaylandClipboard::selectionOffered(QClipboard::Mode mode, std::shared_ptr<DataControlOffer> offer)
{
    ModeRecord &r = *record(mode);
    r.offer = std::move(offer);
    // While own content is served, the offer is the compositor's echo of it;
    // an offer of the toolkit's selection, of content handed to it, is
    // neither. Content there before this object is none either.
    const ModeServer now = server(mode);
    if (!m_starting && (now == ModeServer::Foreign || now == ModeServer::Nobody)) {
        Q_EMIT changed(mode);
    }
}

void WaylandClipboard::sourceCancelled(QClipboard::Mode mode, const DataControlSource *source)
{
    ModeRecord &r = *record(mode);
    if (r.source.get() != source) {
        return;
    }
    // Another selection replaced it: the compositor announces that one
    // next. Content handed to the toolkit stays the toolkit's.
    r.source.reset();
    r.content.reset();
}

void WaylandClipboard::gainedFocus()
{
    for (const QClipboard::Mode mode : selectionModes) {
        if (server(mode) == ModeServer::Own) {
            handToToolkit(mode);
        }
    }
}

void WaylandClipboard::dataControlLost()
{
    // The compositor took data-control away: for good, unlike a dropped
    // connection.
    m_dataControlGone = true;
    m_reconnectTimer.stop();
    if (fallBackToToolkit()) {
        flush();
    }
}

bool WaylandClipboard::fallBackToToolkit()
{
    // What data-control announced, and what it served of this process, is
    // gone for the process too. Content handed to the toolkit stays the
    // toolkit's, which serves from now on.
    QList<QClipboard::Mode> lost;
    for (const QClipboard::Mode mode : selectionModes) {
        const ModeServer before = server(mode);
        if (before == ModeServer::Own || before == ModeServer::Foreign || m_foreignBeforeLoss[size_t(mode)]) {
            lost.append(mode);
        }
    }
    m_foreignBeforeLoss = {};
    m_device.reset();
    m_held.clear();
    for (ModeRecord &r : m_modes) {
        r.offer.reset();
        r.source.reset();
        r.content.reset();
        r.carried = false;
    }
    for (const QClipboard::Mode mode : qAsConst(lost)) {
        if (!emitChanged(mode)) {
            return false;
        }
    }
    return true;
}

bool WaylandClipboard::emitChanged(QClipboard::Mode mode)
{
    const QPointer<WaylandClipboard> alive(this);
    Q_EMIT changed(mode);
    return !alive.isNull();
}

bool WaylandClipboard::isReconnecting() const
{
    return m_reconnectTimer.isActive();
}

void WaylandClipboard::connectionLost()
{
    if (!m_connection || !m_connection->isBroken()) {
        // From a connection replaced already.
        return;
    }
    lostConnection();
}

void WaylandClipboard::lostConnection()
{
    // One warning per series of losses: a connection that dies again soon
    // after it was opened (the compositor keeps dropping it) waits longer
    // each time, without another warning.
    const bool newSeries = !m_lossSeries || m_connectedFor.elapsed() >= clipboardTimeouts().stableConnectionMs;
    if (newSeries) {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the compositor closed the clipboard's connection (%s); "
                  "connecting again",
                  qPrintable(m_connection->errorString()));
        m_lossSeries = true;
        m_reconnectDelayMs = 0;
    } else {
        m_reconnectDelayMs = nextRetryDelay(m_reconnectDelayMs);
    }
    for (const QClipboard::Mode mode : selectionModes) {
        m_foreignBeforeLoss[size_t(mode)] = server(mode) == ModeServer::Foreign;
    }
    dropDataControl();
    if (m_dataControlGone) {
        return;
    }
    if (m_reconnectDelayMs == 0) {
        reconnect();
    } else if (fallBackToToolkit()) {
        m_reconnectTimer.start(m_reconnectDelayMs);
    }
}

void WaylandClipboard::reconnect()
{
    if (m_dataControlGone || m_device) {
        return;
    }
    QString reason;
    std::unique_ptr<DataControlConnection> connection = DataControlConnection::open(m_toolkitDisplay, &reason);
    SetUp result = SetUp::Failed;
    if (connection) {
        // The device's first selections are no change by themselves; what
        // changed is told after them.
        m_starting = true;
        result = setUpDataControl(std::move(connection));
        m_starting = false;
    }
    if (result == SetUp::Connected) {
        restoreAfterReconnect();
        return;
    }
    dropDataControl();
    if (result == SetUp::NoDataControl) {
        // The compositor no longer offers data-control at all.
        m_dataControlGone = true;
        fallBackToToolkit();
        return;
    }
    qCDebug(SOLVANE_LOG, "Clipboard: connecting to the compositor again failed (%s); trying later", qPrintable(reason));
    // Meanwhile the toolkit clipboard serves, as without data-control.
    if (!fallBackToToolkit()) {
        return;
    }
    m_reconnectDelayMs = nextRetryDelay(m_reconnectDelayMs);
    m_reconnectTimer.start(m_reconnectDelayMs);
}

void WaylandClipboard::restoreAfterReconnect()
{
    for (const QClipboard::Mode mode : selectionModes) {
        ModeRecord &r = *record(mode);
        const bool foreignBefore = m_foreignBeforeLoss[size_t(mode)];
        if (r.content && r.content->data && r.carried) {
            if (!r.offer) {
                // The selection emptied when the old source went with the
                // connection: the content is still this process's to offer.
                const bool toolkitHolds = r.toolkitHolds;
                serve(mode, r.content);
                r.toolkitHolds = toolkitHolds;
            } else {
                // Another client's selection took its place meanwhile.
                r.source.reset();
                r.content.reset();
                if (!emitChanged(mode)) {
                    return;
                }
            }
            continue;
        }
        // The content may have changed while no connection told.
        if ((server(mode) == ModeServer::Foreign || foreignBefore) && !emitChanged(mode)) {
            return;
        }
    }
    m_foreignBeforeLoss = {};
    flush();
}

} // namespace SolvaneClipboard
