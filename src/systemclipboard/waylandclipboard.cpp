#include "waylandclipboard_p.h"

#include "clipboardread_p.h"
#include "datacontrolobjects_p.h"
#include "keyboardfocuswatcher_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "velsystemclipboard_p.h"
#include "waylandclipboardfactory_p.h"
#include "waylandproxyguard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <wayland-client.h>

#include <cstring>
#include <functional>
#include <utility>

// The globals this backend binds, as the registry lists them, and the one
// whose removal ends data-control.
struct WaylandClipboardGlobals
{
    struct Global
    {
        uint32_t name = 0;
        uint32_t version = 0;
    };
    QHash<QByteArray, Global> byInterface;
    bool listing = true;
    uint32_t manager = 0;
    std::function<void()> onManagerRemoved;

    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
    {
        auto *self = static_cast<WaylandClipboardGlobals *>(data);
        const QByteArray key(interface);
        // The first of each kind: the toolkit, too, uses the first seat.
        if (self->listing && !self->byInterface.contains(key)) {
            self->byInterface.insert(key, {name, version});
        }
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        auto *self = static_cast<WaylandClipboardGlobals *>(data);
        if (name == self->manager && self->onManagerRemoved) {
            self->onManagerRemoved();
        }
    }
};

namespace {

// The toolkit clipboard deletes data for a mode it does not support (the
// primary selection, when the compositor gives it no protocol for it).
bool toolkitServes(QClipboard::Mode mode)
{
    return mode == QClipboard::Clipboard ||
        (mode == QClipboard::Selection && QGuiApplication::clipboard()->supportsSelection());
}

bool toolkitOwns(QClipboard::Mode mode)
{
    switch (mode) {
    case QClipboard::Clipboard:
        return QGuiApplication::clipboard()->ownsClipboard();
    case QClipboard::Selection:
        return QGuiApplication::clipboard()->ownsSelection();
    case QClipboard::FindBuffer:
        break;
    }
    return false;
}

constexpr QClipboard::Mode selectionModes[] = {QClipboard::Clipboard, QClipboard::Selection};

const wl_registry_listener registryListener = {&WaylandClipboardGlobals::global,
                                               &WaylandClipboardGlobals::globalRemove};

} // namespace

VelSystemClipboard *createWaylandClipboard(QObject *parent)
{
    auto *clipboard = new WaylandClipboard(parent);
    if (clipboard->isValid()) {
        return clipboard;
    }
    delete clipboard;
    return nullptr;
}

WaylandClipboard::WaylandClipboard(QObject *parent)
    : VelSystemClipboard(parent), m_display(SolvanePlatform::waylandDisplay())
{
    // Its proxies must go before the toolkit's connection does.
    WaylandProxyGuard::deleteBeforeDisconnect(this);
    VelSystemClipboardPrivate::get(this)->m_startRead = [this](SolvaneClipboard::PendingRead *read) {
        startRead(read);
    };
    wl_seat *seat = SolvanePlatform::waylandSeat();
    if (!m_display || !seat) {
        return;
    }

    // Everything is set up on a queue of its own, so that the toolkit's
    // events are not dispatched from inside instance(), and the selections
    // the compositor announces to a new device are known before it returns.
    wl_event_queue *queue = wl_display_create_queue(m_display);
    m_registry = wl_display_get_registry(m_display);
    wl_registry *registry = m_registry;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(registry), queue);
    m_globals = std::make_unique<WaylandClipboardGlobals>();
    WaylandClipboardGlobals &globals = *m_globals;
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip_queue(m_display, queue);

    for (const DataControlProtocol &protocol : dataControlProtocols()) {
        const auto found = globals.byInterface.constFind(QByteArray(protocol.managerName));
        if (found == globals.byInterface.constEnd()) {
            continue;
        }
        auto *manager = static_cast<wl_proxy *>(
            wl_registry_bind(registry, found->name, protocol.manager, qMin(found->version, protocol.version)));
        m_manager = std::make_unique<DataControlManager>(manager, protocol);
        globals.manager = found->name;
        break;
    }
    if (m_manager) {
        const auto seatGlobal = globals.byInterface.constFind(QByteArrayLiteral("wl_seat"));
        if (seatGlobal != globals.byInterface.constEnd()) {
            m_keyboardFocusWatcher =
                std::make_unique<KeyboardFocusWatcher>(registry, seatGlobal->name, seatGlobal->version);
            connect(m_keyboardFocusWatcher.get(), &KeyboardFocusWatcher::keyboardEntered, this,
                    &WaylandClipboard::gainedFocus);
        }
        m_device = m_manager->createDevice(m_display, seat);
    }
    if (m_device) {
        for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection, QClipboard::FindBuffer}) {
            record(mode)->carried = m_device->carries(mode);
        }
        m_device->onSelection = [this](QClipboard::Mode mode, std::shared_ptr<DataControlOffer> offer) {
            selectionOffered(mode, std::move(offer));
        };
        m_device->onFinished = [this] {
            dataControlLost();
        };
        m_device->maximumReadSize = [self = QPointer<WaylandClipboard>(this)] {
            return self ? self->maximumReadSize() : defaultMaximumReadSize;
        };
        globals.onManagerRemoved = [this] {
            dataControlLost();
        };
        // The device's first selections, the seat's capabilities; then the
        // keyboard's focus.
        wl_display_roundtrip_queue(m_display, queue);
        wl_display_roundtrip_queue(m_display, queue);
    }

    // From here on the toolkit's dispatching serves these objects. Events
    // read into the private queue meanwhile (by another reading thread) are
    // delivered before the queue goes.
    if (m_manager) {
        m_manager->setQueue(nullptr);
    }
    if (m_device) {
        m_device->setQueue(nullptr);
    }
    if (m_keyboardFocusWatcher) {
        m_keyboardFocusWatcher->setQueue(nullptr);
    }
    // The registry stays, to learn when the data-control global goes.
    globals.listing = false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(registry), nullptr);
    wl_display_dispatch_queue_pending(m_display, queue);
    wl_event_queue_destroy(queue);
    m_starting = false;
}

WaylandClipboard::~WaylandClipboard()
{
    cancelReads();
    // The device first, so that no event arrives for what goes next; then
    // per mode the offer and the source; the manager last.
    m_device.reset();
    for (auto it = m_modes.rbegin(); it != m_modes.rend(); ++it) {
        it->offer.reset();
        it->source.reset();
        it->content.reset();
    }
    m_manager.reset();
    m_keyboardFocusWatcher.reset();
    if (m_registry) {
        wl_registry_destroy(m_registry);
    }
}

bool WaylandClipboard::isValid() const
{
    return m_device != nullptr;
}

const DataControlProtocol *WaylandClipboard::protocol() const
{
    return m_manager ? &m_manager->protocol() : nullptr;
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
        // Data-control is gone: the toolkit clipboard is all there is.
        QGuiApplication::clipboard()->setMimeData(mime, mode);
        return;
    }
    // Held by the mode, or deleted with the last holder on return.
    std::shared_ptr<OwnContent> content = contentFor(mime);
    ModeRecord *r = record(mode);
    if (!r || mode == QClipboard::FindBuffer) {
        return;
    }

    // A keyboard enter or leave may still be on its way.
    wl_display_roundtrip(m_display);

    serve(mode, std::move(content));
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
    std::unique_ptr<DataControlSource> replaced = std::move(r.source);
    r.toolkitHolds = false;
    r.content = content;
    if (r.carried) {
        r.source = m_manager->createSource(std::move(content));
        if (r.source) {
            const DataControlSource *source = r.source.get();
            r.source->onCancelled = [this, mode, source] {
                sourceCancelled(mode, source);
            };
            r.source->writerParent = this;
            m_device->setSelection(mode, source);
        }
    }
    replaced.reset();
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

void WaylandClipboard::startRead(SolvaneClipboard::PendingRead *read)
{
    const QClipboard::Mode mode = read->mode();
    if (!m_device) {
        // The toolkit clipboard is all there is: read as it reads.
        SolvaneClipboard::finishFromMimeDataLater(read, this);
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

void WaylandClipboard::cancelReads()
{
    // Reads hold offers and wait for round trips: both go while the
    // connection still works. Their callbacks never run.
    qDeleteAll(findChildren<SolvaneClipboard::PendingRead *>(QString(), Qt::FindDirectChildrenOnly));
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
    // The compositor took data-control away: what it announced, and what it
    // served of this process, is gone for the process too. Content handed
    // to the toolkit stays the toolkit's, which serves from now on.
    QList<QClipboard::Mode> lost;
    for (const QClipboard::Mode mode : selectionModes) {
        const ModeServer before = server(mode);
        if (before == ModeServer::Own || before == ModeServer::Foreign) {
            lost.append(mode);
        }
    }
    m_device.reset();
    for (ModeRecord &r : m_modes) {
        r.offer.reset();
        r.source.reset();
        r.content.reset();
        r.carried = false;
    }
    for (const QClipboard::Mode mode : qAsConst(lost)) {
        Q_EMIT changed(mode);
    }
}
