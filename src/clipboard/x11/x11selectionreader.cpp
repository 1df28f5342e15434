// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "x11selectionreader_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "datacontrolformats_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// For XDisplayString() alone. Xlib defines Status as a macro, which would
// rename VelClipboardReadResult::Status.
#include <X11/Xlib.h>
#undef Status

namespace SolvaneClipboard {

namespace {

// A type list longer than this is an owner's attack, not a content.
constexpr qint64 maximumTargetsSize = qint64(1024) * 1024;

X11ReadBudget &budgetInForce()
{
    static X11ReadBudget budget;
    return budget;
}
// A window whose read ended before its owner was done is destroyed once
// nothing came to it for this long.
qint64 drainQuietMs()
{
    return clipboardTimeouts().x11DrainQuietMs;
}
// Windows kept for later reads; more were in use at once only in a burst.
constexpr int maximumIdleWindows = 8;

// Whether the event loop can still run what the reader leaves for later.
// Not once the application is being destroyed: its destructor takes the
// event dispatcher away before it deletes its children and tells the
// contexts of reads in flight that they go, and a timer started then only
// warns.
bool eventLoopAvailable()
{
    return QAbstractEventDispatcher::instance() && !QCoreApplication::closingDown();
}

} // namespace

const X11ReadBudget &x11ReadBudget()
{
    return budgetInForce();
}

void setX11ReadBudgetForTesting(const X11ReadBudget &budget)
{
    budgetInForce() = budget;
}

QList<QByteArray> x11SelectionTargetsFor(const QString &mimeType)
{
    if (mimeType == DataControlFormats::utf8Text() || mimeType == QLatin1String("text/plain")) {
        return {QByteArrayLiteral("UTF8_STRING"), mimeType.toUtf8()};
    }
    return {mimeType.toUtf8()};
}

// One read on the reader's connection: a child of its PendingRead, so that
// a cancelled read drops it (and gives its window back) at once.
class X11SelectionTransfer : public QObject
{
public:
    enum Step {
        // Waiting for the owner's answer to TARGETS, or to the data target.
        AwaitingTargets,
        AwaitingData,
        // Taking an INCR transfer of one of the two, chunk by chunk.
        Incremental
    };

    X11SelectionTransfer(X11SelectionReader *reader, PendingRead *read, uint32_t selection, uint32_t window)
        : QObject(read), m_reader(reader), m_read(read), m_selection(selection), m_window(window)
    {
        m_silence.setSingleShot(true);
        m_silence.setTimerType(Qt::PreciseTimer);
        m_silence.setInterval(clipboardTimeouts().ownerSilenceMs);
        connect(&m_silence, &QTimer::timeout, this, [this] {
            // Debug output: the read's result carries the reason.
            qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s sent nothing for %d ms when asked for %s",
                    selectionName(m_read->mode()).constData(), m_silence.interval(), qPrintable(m_read->mimeType()));
            end(VelClipboardReadResult::Failed,
                {VelClipboardReadResult::OwnerSilent,
                 QStringLiteral("the owner sent nothing for %1 ms").arg(m_silence.interval())},
                false);
        });
    }

    ~X11SelectionTransfer() override
    {
        if (m_registered && m_reader) {
            m_reader->releaseTransfer(this, false);
        }
    }

    Q_DISABLE_COPY(X11SelectionTransfer)

    bool awaitsNotify() const { return m_step == AwaitingTargets || m_step == AwaitingData; }

    // The limit on what the current step may take.
    qint64 limit() const
    {
        const bool targets = m_step == AwaitingTargets || (m_step == Incremental && m_incrementalOf == AwaitingTargets);
        return targets ? maximumTargetsSize : m_read->maximumSize();
    }

    // Gives the result to the read and the window back to the reader; clean
    // when the owner has nothing more to send to the window.
    void end(VelClipboardReadResult::Status status, const ReadFailure &failure = ReadFailure(), bool clean = true,
             const QByteArray &data = QByteArray())
    {
        m_silence.stop();
        if (m_registered && m_reader) {
            m_reader->releaseTransfer(this, clean);
        }
        m_read->finish(status, data, failure);
    }

    QPointer<X11SelectionReader> m_reader;
    PendingRead *m_read;
    uint32_t m_selection;
    uint32_t m_window;
    uint32_t m_target = 0;
    Step m_step = AwaitingTargets;
    Step m_incrementalOf = AwaitingData;
    bool m_registered = true;
    // The INCR chunks taken so far.
    QByteArray m_data;
    QTimer m_silence;
    // The property value being fetched, slice by slice: what came of it so
    // far, and whether the reader has it in its queue of fetches.
    bool m_fetchQueued = false;
    uint32_t m_valueType = XCB_NONE;
    uint8_t m_valueFormat = 0;
    QByteArray m_value;
};

X11SelectionReader::X11SelectionReader(QObject *parent, const QByteArray &displayName)
    : QObject(parent), m_displayName(displayName), m_drainTimer(new QTimer(this)), m_nextWakeUp(new QTimer(this))
{
    m_clock.start();
    connect(m_drainTimer, &QTimer::timeout, this, &X11SelectionReader::destroyQuietWindows);
    // A timer, not a posted call: the loop runs its other timers, its
    // posted events and its sockets before it comes back here.
    m_nextWakeUp->setSingleShot(true);
    m_nextWakeUp->setInterval(0);
    connect(m_nextWakeUp, &QTimer::timeout, this, &X11SelectionReader::processEvents);
}

X11SelectionReader::~X11SelectionReader()
{
    // The transfers belong to their reads; they only have to stop calling.
    for (X11SelectionTransfer *transfer : std::as_const(m_transfers)) {
        transfer->m_registered = false;
    }
    m_transfers.clear();
    disconnectFromServer();
}

bool X11SelectionReader::ensureConnected()
{
    if (m_connection && xcb_connection_has_error(m_connection)) {
        // Lost while no read was waiting for it, or before the socket
        // notifier told.
        processEvents();
    }
    if (m_connection) {
        return true;
    }
    // The toolkit's display, also when it was given on the command line.
    Display *display = m_displayName.isEmpty() ? SolvanePlatform::x11Display() : nullptr;
    const char *displayName = !m_displayName.isEmpty() ? m_displayName.constData()
        : display                                      ? XDisplayString(display)
                                                       : nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(displayName, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        if (!m_warnedConnect) {
            m_warnedConnect = true;
            qCWarning(SOLVANE_LOG,
                      "Clipboard: cannot connect to the X server %s; clipboard reads go through the toolkit, "
                      "which holds the application until the owner answers",
                      displayName ? displayName : "(default)");
        }
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_atoms.clear();
    m_clipboardAtom = internAtom(QByteArrayLiteral("CLIPBOARD"), false);
    m_targetsAtom = internAtom(QByteArrayLiteral("TARGETS"), false);
    m_incrAtom = internAtom(QByteArrayLiteral("INCR"), false);
    m_propertyAtom = internAtom(QByteArrayLiteral("_SOLVANE_SELECTION"), false);
    if (!m_clipboardAtom || !m_targetsAtom || !m_incrAtom || !m_propertyAtom) {
        disconnectFromServer();
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11SelectionReader::processEvents);
    return true;
}

void X11SelectionReader::disconnectFromServer()
{
    m_notifier.reset();
    if (m_connection) {
        // The windows go with the connection.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    m_idleWindows.clear();
    m_drainingWindows.clear();
    m_fetchQueue.clear();
    m_drainTimer->stop();
    m_nextWakeUp->stop();
}

uint32_t X11SelectionReader::internAtom(const QByteArray &name, bool onlyIfExists)
{
    const auto known = m_atoms.constFind(name);
    if (known != m_atoms.constEnd()) {
        return *known;
    }
    // A round trip to the server, which answers at once: owners are never
    // waited for here. Atoms are made only for the reader's own properties
    // and the fixed names; a type nobody offered has no atom and gets none.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_connection, onlyIfExists ? 1 : 0, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    if (atom != XCB_ATOM_NONE) {
        m_atoms.insert(name, atom);
    }
    return atom;
}

uint32_t X11SelectionReader::takeWindow()
{
    if (!m_idleWindows.isEmpty()) {
        return m_idleWindows.takeLast();
    }
    const uint32_t window = xcb_generate_id(m_connection);
    if (window == uint32_t(-1)) {
        return XCB_WINDOW_NONE;
    }
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    return window;
}

bool X11SelectionReader::start(PendingRead *read)
{
    if (!ensureConnected()) {
        return false;
    }
    const uint32_t window = takeWindow();
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    const uint32_t selection = read->mode() == QClipboard::Selection ? uint32_t(XCB_ATOM_PRIMARY) : m_clipboardAtom;
    auto *transfer = new X11SelectionTransfer(this, read, selection, window);
    m_transfers.insert(window, transfer);
    convert(transfer, m_targetsAtom);
    // The round trips above may have queued events that the socket notifier
    // will not announce again.
    processEvents();
    return true;
}

void X11SelectionReader::convert(X11SelectionTransfer *transfer, uint32_t target)
{
    transfer->m_target = target;
    transfer->m_value.clear();
    transfer->m_step =
        target == m_targetsAtom ? X11SelectionTransfer::AwaitingTargets : X11SelectionTransfer::AwaitingData;
    xcb_convert_selection(m_connection, transfer->m_window, transfer->m_selection, target, m_propertyAtom,
                          XCB_CURRENT_TIME);
    flush();
    transfer->m_silence.start();
}

void X11SelectionReader::flush()
{
    xcb_flush(m_connection);
    // Writing, the connection also reads what the server has sent meanwhile
    // into its queue, off the socket: the socket notifier does not tell of
    // those events again. In processEvents() its loop takes them; anywhere
    // else (a timer, a cancelled read) they would wait for whatever comes
    // next on the socket, maybe nothing, and a read would hang until its
    // silence limit.
    if (m_eventDepth == 0) {
        scheduleWakeUp();
    }
}

void X11SelectionReader::scheduleWakeUp()
{
    if (eventLoopAvailable() && !m_nextWakeUp->isActive()) {
        m_nextWakeUp->start();
    }
}

void X11SelectionReader::processEvents()
{
    ++m_eventDepth;
    const auto leave = qScopeGuard([this] {
        --m_eventDepth;
    });
    // A share per wake-up, as PipeReader takes: an owner that floods the
    // connection with events, or stores a huge property, has the rest
    // handled in later passes of the loop, and the GUI thread runs between.
    const X11ReadBudget &budget = x11ReadBudget();
    bool eventsLeft = false;
    int handled = 0;
    for (; m_connection; ++handled) {
        if (handled >= budget.eventsPerWakeUp) {
            // Those still queued are off the socket: the notifier would not
            // tell of them.
            eventsLeft = true;
            break;
        }
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            break;
        }
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY:
            handleSelectionNotify(event);
            break;
        case XCB_PROPERTY_NOTIFY:
            handlePropertyNotify(event);
            break;
        default:
            // Errors of the reader's own requests show in the replies that
            // need them; nothing else is selected.
            break;
        }
        std::free(event);
    }
    // The slices after the events: many notifications of one property cost
    // one fetch.
    int slices = 0;
    for (; slices < budget.slicesPerWakeUp && m_connection && !m_fetchQueue.isEmpty(); ++slices) {
        X11SelectionTransfer *transfer = m_transfers.value(m_fetchQueue.takeFirst());
        if (transfer) {
            transfer->m_fetchQueued = false;
            fetchSlice(transfer);
        }
    }
    if (m_connection && xcb_connection_has_error(m_connection)) {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the X server closed the connection for clipboard reads; the next read opens "
                  "another");
        failAll({VelClipboardReadResult::ConnectionLost, QStringLiteral("the connection to the X server was lost")});
        return;
    }
    // Waiting for a reply, the connection also takes in the events that
    // came meanwhile, which the socket notifier will not announce.
    if (eventsLeft || slices > 0) {
        scheduleWakeUp();
    }
}

void X11SelectionReader::handleSelectionNotify(const void *rawEvent)
{
    const auto *event = static_cast<const xcb_selection_notify_event_t *>(rawEvent);
    X11SelectionTransfer *transfer = m_transfers.value(event->requestor);
    if (!transfer) {
        // A late answer for a read that has ended: its owner may be waiting
        // for the property to go before it sends the rest.
        drain(event->requestor);
        return;
    }
    if (!transfer->awaitsNotify() || transfer->m_selection != event->selection || transfer->m_target != event->target) {
        return;
    }
    if (event->property == XCB_ATOM_NONE) {
        if (transfer->m_step == X11SelectionTransfer::AwaitingData) {
            transfer->end(VelClipboardReadResult::NoSuchType);
            return;
        }
        // No type list: ask for the first candidate and take a refusal as
        // the answer.
        const uint32_t target = internAtom(x11SelectionTargetsFor(transfer->m_read->mimeType()).constFirst(), true);
        if (target == XCB_ATOM_NONE) {
            transfer->end(VelClipboardReadResult::NoSuchType);
        } else {
            convert(transfer, target);
        }
        return;
    }
    if (event->property == m_propertyAtom) {
        queueFetch(transfer);
    }
}

void X11SelectionReader::handlePropertyNotify(const void *rawEvent)
{
    const auto *event = static_cast<const xcb_property_notify_event_t *>(rawEvent);
    if (event->atom != m_propertyAtom || event->state != XCB_PROPERTY_NEW_VALUE) {
        return;
    }
    X11SelectionTransfer *transfer = m_transfers.value(event->window);
    if (!transfer) {
        drain(event->window);
        return;
    }
    // A value written before the owner's SelectionNotify is read when that
    // arrives.
    if (transfer->m_step == X11SelectionTransfer::Incremental) {
        queueFetch(transfer);
    }
}

bool X11SelectionReader::drain(uint32_t window)
{
    for (DrainingWindow &draining : m_drainingWindows) {
        if (draining.window == window) {
            // Taken off unread, so that the owner goes on to its end.
            xcb_delete_property(m_connection, window, m_propertyAtom);
            flush();
            draining.quietUntilMs = m_clock.elapsed() + drainQuietMs();
            return true;
        }
    }
    return false;
}

void X11SelectionReader::destroyQuietWindows()
{
    const qint64 now = m_clock.elapsed();
    for (auto i = m_drainingWindows.size() - 1; i >= 0; --i) {
        if (m_drainingWindows.at(i).quietUntilMs <= now) {
            // An owner that writes after this gets an error, not a reader.
            xcb_destroy_window(m_connection, m_drainingWindows.takeAt(i).window);
        }
    }
    if (m_connection) {
        flush();
    }
    if (m_drainingWindows.isEmpty()) {
        m_drainTimer->stop();
    }
}

void X11SelectionReader::queueFetch(X11SelectionTransfer *transfer)
{
    if (!transfer->m_fetchQueued) {
        transfer->m_fetchQueued = true;
        m_fetchQueue.append(transfer->m_window);
    }
}

void X11SelectionReader::fetchSlice(X11SelectionTransfer *transfer)
{
    const bool incremental = transfer->m_step == X11SelectionTransfer::Incremental;
    const qint64 limit = transfer->limit() - (incremental ? transfer->m_data.size() : 0);
    const uint32_t offset = uint32_t(transfer->m_value.size());
    const uint32_t sliceWords = uint32_t(std::max(1, x11ReadBudget().sliceBytes / 4));
    // Deleting in the same request: the server deletes the property only
    // with the reply that holds its last byte. Deleted after the reading,
    // in a request of its own, it would take with it whatever the owner
    // wrote in between, an INCR owner's end among it, and the read would
    // wait for ever.
    const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 1, transfer->m_window, m_propertyAtom,
                                                              XCB_GET_PROPERTY_TYPE_ANY, offset / 4, sliceWords);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    const auto freeReply = qScopeGuard([reply] {
        std::free(reply);
    });
    const QByteArray selection = selectionName(transfer->m_read->mode());
    const ReadFailure unreadable {VelClipboardReadResult::MalformedAnswer,
                                  QStringLiteral("the owner's answer could not be read")};
    if (!reply) {
        transfer->end(VelClipboardReadResult::Failed, unreadable, false);
        return;
    }
    if (reply->type == XCB_ATOM_NONE) {
        if (offset > 0) {
            // Gone half-way: not the owner's value any more.
            transfer->end(VelClipboardReadResult::Failed, unreadable, false);
        } else if (!incremental) {
            transfer->end(
                VelClipboardReadResult::Failed,
                {VelClipboardReadResult::MalformedAnswer, QStringLiteral("the owner announced data it did not store")});
        }
        // During INCR: a notification of a value taken already.
        return;
    }
    const int length = xcb_get_property_value_length(reply);
    // Checked before the array grows: the announced rest counts, so an
    // owner's oversized property costs one slice at most.
    const qint64 total = qint64(offset) + length + reply->bytes_after;
    if (total > limit) {
        qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s sent more than %lld bytes of %s", selection.constData(),
                transfer->limit(), qPrintable(transfer->m_read->mimeType()));
        transfer->end(VelClipboardReadResult::Failed,
                      {VelClipboardReadResult::TooLarge, QStringLiteral("the content is larger than the read's limit")},
                      false);
        return;
    }
    if (offset == 0) {
        transfer->m_valueType = reply->type;
        transfer->m_valueFormat = reply->format;
        transfer->m_value.reserve(int(total));
    } else if (reply->type != transfer->m_valueType || reply->format != transfer->m_valueFormat) {
        transfer->end(VelClipboardReadResult::Failed, unreadable, false);
        return;
    }
    transfer->m_value.append(static_cast<const char *>(xcb_get_property_value(reply)), length);
    transfer->m_silence.start();
    if (reply->bytes_after > 0) {
        // A reply that gives no bytes while announcing more, or a part
        // word, means a property that changes under the reader: the read
        // ends rather than looping.
        if (length == 0 || length % 4 != 0) {
            transfer->end(VelClipboardReadResult::Failed, unreadable, false);
        } else {
            queueFetch(transfer);
        }
        return;
    }
    receiveValue(transfer, std::exchange(transfer->m_value, QByteArray()));
}

void X11SelectionReader::receiveValue(X11SelectionTransfer *transfer, const QByteArray &value)
{
    const QByteArray selection = selectionName(transfer->m_read->mode());
    if (transfer->m_step == X11SelectionTransfer::Incremental) {
        if (!value.isEmpty()) {
            transfer->m_data.append(value);
            // Where a read takes long, this tells how far the owner has got.
            qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s sent a chunk of %d bytes of %s, %lld so far",
                    selection.constData(), int(value.size()), qPrintable(transfer->m_read->mimeType()),
                    qint64(transfer->m_data.size()));
            return;
        }
        // The zero-length chunk ends the transfer.
        const QByteArray data = std::exchange(transfer->m_data, QByteArray());
        if (transfer->m_incrementalOf == X11SelectionTransfer::AwaitingTargets) {
            receiveTargets(transfer, data);
        } else {
            transfer->end(VelClipboardReadResult::Data, ReadFailure(), true, data);
        }
        return;
    }
    if (transfer->m_valueType == m_incrAtom) {
        // The value is a lower bound of the size: a bound above the limit
        // fails the read before any chunk comes.
        quint32 lowerBound = 0;
        if (transfer->m_valueFormat == 32 && value.size() >= 4) {
            std::memcpy(&lowerBound, value.constData(), sizeof lowerBound);
        }
        if (qint64(lowerBound) > transfer->limit()) {
            qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s announced %u bytes of %s, more than %lld",
                    selection.constData(), lowerBound, qPrintable(transfer->m_read->mimeType()), transfer->limit());
            transfer->end(
                VelClipboardReadResult::Failed,
                {VelClipboardReadResult::TooLarge, QStringLiteral("the content is larger than the read's limit")},
                false);
            return;
        }
        qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s sends %s in chunks, at least %u bytes",
                selection.constData(), qPrintable(transfer->m_read->mimeType()), lowerBound);
        transfer->m_incrementalOf = transfer->m_step;
        transfer->m_step = X11SelectionTransfer::Incremental;
        transfer->m_data.clear();
        transfer->m_silence.start();
        return;
    }
    if (transfer->m_step == X11SelectionTransfer::AwaitingTargets) {
        receiveTargets(transfer, value);
    } else {
        transfer->end(VelClipboardReadResult::Data, ReadFailure(), true, value);
    }
}

void X11SelectionReader::receiveTargets(X11SelectionTransfer *transfer, const QByteArray &value)
{
    QList<uint32_t> offered;
    offered.reserve(value.size() / 4);
    for (int i = 0; i + 4 <= value.size(); i += 4) {
        uint32_t atom = 0;
        std::memcpy(&atom, value.constData() + i, sizeof atom);
        offered.append(atom);
    }
    qCDebug(SOLVANE_LOG, "Clipboard: the owner of the %s offers %d types",
            selectionName(transfer->m_read->mode()).constData(), int(offered.size()));
    const QList<QByteArray> candidates = x11SelectionTargetsFor(transfer->m_read->mimeType());
    for (const QByteArray &name : candidates) {
        // A name without an atom cannot have been offered.
        const uint32_t atom = internAtom(name, true);
        if (atom != XCB_ATOM_NONE && offered.contains(atom)) {
            convert(transfer, atom);
            return;
        }
    }
    transfer->end(VelClipboardReadResult::NoSuchType);
}

void X11SelectionReader::releaseTransfer(X11SelectionTransfer *transfer, bool clean)
{
    transfer->m_registered = false;
    m_transfers.remove(transfer->m_window);
    m_fetchQueue.removeAll(transfer->m_window);
    if (!m_connection) {
        return;
    }
    if (clean && m_idleWindows.size() < maximumIdleWindows) {
        m_idleWindows.append(transfer->m_window);
    } else if (clean || !eventLoopAvailable()) {
        // Without an event loop nothing would drain the window: an owner
        // still writing to it gets an error, as it would once this process
        // has gone, a moment later.
        xcb_destroy_window(m_connection, transfer->m_window);
    } else {
        // The owner may still write: take away what it wrote, and keep the
        // window until the owner has been quiet for a while.
        xcb_delete_property(m_connection, transfer->m_window, m_propertyAtom);
        m_drainingWindows.append({transfer->m_window, m_clock.elapsed() + drainQuietMs()});
        if (!m_drainTimer->isActive()) {
            m_drainTimer->start(int(drainQuietMs() / 2));
        }
    }
    flush();
}

void X11SelectionReader::failAll(const ReadFailure &failure)
{
    disconnectFromServer();
    const QList<X11SelectionTransfer *> transfers = m_transfers.values();
    for (X11SelectionTransfer *transfer : transfers) {
        transfer->end(VelClipboardReadResult::Failed, failure, false);
    }
}

} // namespace SolvaneClipboard
