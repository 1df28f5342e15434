// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "x11selectionowner_p.h"

#include "clipboardtimeouts_p.h"
#include "solvane_debug_p.h"
#include "x11selectionreader_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SolvaneClipboard {

namespace {

// Events handled in one wake-up; a client that floods the owner with
// requests has the rest handled in later passes of the loop.
constexpr int eventsPerWakeUp = 256;
// A MULTIPLE request naming more conversions than this is an attack.
constexpr uint32_t maximumMultiplePairs = 1024;
// The bytes of a ChangeProperty request around its data.
constexpr int changePropertyHeaderBytes = 24;

qint64 silenceLimitMs()
{
    return clipboardTimeouts().pipeWriteSilenceMs;
}

// X timestamps wrap around; earlier means less by less than half the range.
bool earlier(uint32_t time, uint32_t than)
{
    return int32_t(time - than) < 0;
}

uint32_t atomReply(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_intern_atom_cookie_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    return xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData());
}

const char *selectionLabel(X11Selection selection)
{
    return selection == X11Selection::Primary ? "primary selection" : "clipboard";
}

} // namespace

// One INCR transfer: the content of one type, chunk by chunk, into one
// property of one requestor.
struct X11SelectionOwner::Transfer
{
    uint32_t window;
    uint32_t property;
    uint32_t type;
    int content;
    // The bytes sent so far.
    qint64 offset = 0;
    // Whether the owner has seen its own last write land: a deletion before
    // that is of an older value, not the requestor's go-ahead.
    bool written = false;
    qint64 deadlineMs = 0;
};

X11SelectionOwner::X11SelectionOwner(QObject *parent)
    : QObject(parent), m_silenceTimer(new QTimer(this)), m_nextWakeUp(new QTimer(this))
{
    m_clock.start();
    m_silenceTimer->setSingleShot(true);
    m_silenceTimer->setTimerType(Qt::PreciseTimer);
    connect(m_silenceTimer, &QTimer::timeout, this, &X11SelectionOwner::checkSilence);
    // A timer, not a posted call: the loop runs its other timers, its posted
    // events and its sockets before it comes back here.
    m_nextWakeUp->setSingleShot(true);
    m_nextWakeUp->setInterval(0);
    connect(m_nextWakeUp, &QTimer::timeout, this, &X11SelectionOwner::processEvents);
}

X11SelectionOwner::~X11SelectionOwner()
{
    // The server gives the selection to nobody when the window goes with
    // the connection.
    disconnectFromServer();
}

bool X11SelectionOwner::prepare(X11Selection selection, const QList<X11SelectionContent> &content,
                                const QByteArray &displayName)
{
    const char *label = selectionLabel(selection);
    if (m_prepared) {
        qCWarning(SOLVANE_LOG, "Clipboard: this X11 owner has prepared a selection already; it cannot take the %s",
                  label);
        return false;
    }
    if (content.isEmpty()) {
        qCWarning(SOLVANE_LOG, "Clipboard: no type to offer; the %s is not taken", label);
        return false;
    }
    m_prepared = true;
    m_selectionName = label;
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(SOLVANE_LOG, "Clipboard: cannot connect to the X server %s to keep the %s",
                  displayName.isEmpty() ? "(default)" : displayName.constData(), label);
        disconnectFromServer();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }

    // Every name at once, then the answers: one round trip for all.
    const xcb_intern_atom_cookie_t clipboardCookie = internAtom(m_connection, QByteArrayLiteral("CLIPBOARD"));
    const xcb_intern_atom_cookie_t targetsCookie = internAtom(m_connection, QByteArrayLiteral("TARGETS"));
    const xcb_intern_atom_cookie_t timestampCookie = internAtom(m_connection, QByteArrayLiteral("TIMESTAMP"));
    const xcb_intern_atom_cookie_t multipleCookie = internAtom(m_connection, QByteArrayLiteral("MULTIPLE"));
    const xcb_intern_atom_cookie_t incrCookie = internAtom(m_connection, QByteArrayLiteral("INCR"));
    const xcb_intern_atom_cookie_t atomPairCookie = internAtom(m_connection, QByteArrayLiteral("ATOM_PAIR"));
    const xcb_intern_atom_cookie_t stampCookie = internAtom(m_connection, QByteArrayLiteral("_SOLVANE_TIMESTAMP"));
    QList<std::pair<xcb_intern_atom_cookie_t, int>> targetCookies;
    QList<QByteArray> targetNames;
    for (int i = 0; i < content.size(); ++i) {
        for (const QByteArray &name : x11SelectionTargetsFor(content.at(i).mimeType)) {
            // The first type that claims a target serves it.
            if (!name.isEmpty() && !targetNames.contains(name)) {
                targetNames.append(name);
                targetCookies.append({internAtom(m_connection, name), i});
            }
        }
    }
    const uint32_t clipboardAtom = atomReply(m_connection, clipboardCookie);
    m_targetsAtom = atomReply(m_connection, targetsCookie);
    m_timestampAtom = atomReply(m_connection, timestampCookie);
    m_multipleAtom = atomReply(m_connection, multipleCookie);
    m_incrAtom = atomReply(m_connection, incrCookie);
    m_atomPairAtom = atomReply(m_connection, atomPairCookie);
    m_stampAtom = atomReply(m_connection, stampCookie);
    for (const auto &[cookie, index] : std::as_const(targetCookies)) {
        const uint32_t atom = atomReply(m_connection, cookie);
        // The reserved names are the owner's own, whatever a type is called.
        if (atom != XCB_ATOM_NONE && atom != m_targetsAtom && atom != m_timestampAtom && atom != m_multipleAtom) {
            m_offered.append({atom, index});
        }
    }
    if (!clipboardAtom || !m_targetsAtom || !m_timestampAtom || !m_multipleAtom || !m_incrAtom || !m_atomPairAtom ||
        !m_stampAtom) {
        qCWarning(SOLVANE_LOG, "Clipboard: the X server did not name the atoms needed to keep the %s", label);
        disconnectFromServer();
        return false;
    }
    m_selection = selection == X11Selection::Primary ? uint32_t(XCB_ATOM_PRIMARY) : clipboardAtom;
    m_content = content;

    // The window names the owner; it selects its own property changes for
    // the time take() asks the server.
    m_window = xcb_generate_id(m_connection);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    const qint64 requestBytes = qint64(xcb_get_maximum_request_length(m_connection)) * 4 - changePropertyHeaderBytes;
    m_chunkBytes = int(std::clamp<qint64>(requestBytes, 4, x11SelectionChunkBytes));
    xcb_flush(m_connection);
    return true;
}

bool X11SelectionOwner::take()
{
    const char *label = m_selectionName.constData();
    if (!m_connection || m_taken) {
        qCWarning(SOLVANE_LOG, "Clipboard: this X11 owner has no selection prepared to take");
        return false;
    }
    m_taken = true;
    // The time of an empty append to the window's own property is the
    // server's time now, which the selection is taken at: conversions asked
    // for before it are not this owner's to answer.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_stampAtom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    // Nothing else can come to a window nobody knows yet but an error, which
    // means that the window or its property could not be made.
    bool stamped = false;
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
        const auto freeEvent = qScopeGuard([event] {
            std::free(event);
        });
        const uint8_t type = event->response_type & 0x7f;
        if (type == 0) {
            break;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window == m_window && notify->atom == m_stampAtom) {
                m_acquired = notify->time;
                stamped = true;
                break;
            }
        }
    }
    if (!stamped) {
        qCWarning(SOLVANE_LOG, "Clipboard: the X server closed the connection before the %s could be taken", label);
        disconnectFromServer();
        return false;
    }
    xcb_set_selection_owner(m_connection, m_window, m_selection, m_acquired);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const bool owned = owner && owner->owner == m_window;
    std::free(owner);
    if (!owned) {
        // Another client took it with a later time in the meantime.
        qCWarning(SOLVANE_LOG, "Clipboard: the X server did not give the %s to its keeper", label);
        disconnectFromServer();
        return false;
    }
    m_owned = true;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11SelectionOwner::processEvents);
    // Requests may have come with the replies above, off the socket.
    scheduleWakeUp();
    return true;
}

void X11SelectionOwner::scheduleWakeUp()
{
    if (QAbstractEventDispatcher::instance() && !QCoreApplication::closingDown() && !m_nextWakeUp->isActive()) {
        m_nextWakeUp->start();
    }
}

void X11SelectionOwner::flush()
{
    xcb_flush(m_connection);
    // Writing, the connection also reads what the server sent meanwhile into
    // its queue, off the socket, where the notifier does not see it.
    if (m_eventDepth == 0) {
        scheduleWakeUp();
    }
}

void X11SelectionOwner::processEvents()
{
    if (!m_connection) {
        return;
    }
    ++m_eventDepth;
    const auto leave = qScopeGuard([this] {
        --m_eventDepth;
    });
    bool eventsLeft = false;
    for (int handled = 0; m_connection; ++handled) {
        if (handled >= eventsPerWakeUp) {
            eventsLeft = true;
            break;
        }
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            break;
        }
        const auto freeEvent = qScopeGuard([event] {
            std::free(event);
        });
        switch (event->response_type & 0x7f) {
        case 0:
            handleError(event);
            break;
        case XCB_SELECTION_REQUEST:
            handleRequest(event);
            break;
        case XCB_SELECTION_CLEAR:
            handleClear(event);
            break;
        case XCB_PROPERTY_NOTIFY:
            handlePropertyNotify(event);
            break;
        case XCB_DESTROY_NOTIFY:
            abandon(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window, 0, "its window is gone");
            break;
        default:
            break;
        }
    }
    if (m_connection && xcb_connection_has_error(m_connection)) {
        qCWarning(SOLVANE_LOG, "Clipboard: the X server closed the connection of the %s's keeper",
                  m_selectionName.constData());
        disconnectFromServer();
        m_transfers.clear();
        m_silenceTimer->stop();
        loseSelection();
        return;
    }
    // Every handler flushed what it wrote, and the loop took what came in
    // meanwhile; only a share left for later needs another pass.
    if (eventsLeft) {
        scheduleWakeUp();
    }
}

void X11SelectionOwner::handleRequest(const void *rawEvent)
{
    const auto *event = static_cast<const xcb_selection_request_event_t *>(rawEvent);
    // Any client can send a request of its making: only the fields the
    // server would give are answered, and nothing answers to no window.
    if (event->owner != m_window || event->requestor == XCB_WINDOW_NONE) {
        return;
    }
    // Clients older than the conventions give no property: the target
    // names it.
    const uint32_t property = event->property != XCB_ATOM_NONE ? event->property : event->target;
    const bool ours = m_owned && event->selection == m_selection &&
        (event->time == XCB_CURRENT_TIME || !earlier(event->time, m_acquired));
    bool answered = false;
    if (ours && event->target == m_multipleAtom) {
        // The list of conversions is in the requestor's property: without
        // one there is nothing to do.
        answered = event->property != XCB_ATOM_NONE && convertMultiple(event->requestor, property);
    } else if (ours) {
        answered = convert(event->requestor, event->target, property);
    }
    sendNotify(event->requestor, event->selection, event->target, answered ? property : uint32_t(XCB_ATOM_NONE),
               event->time);
    flush();
}

bool X11SelectionOwner::convert(uint32_t requestor, uint32_t target, uint32_t property)
{
    if (target == m_targetsAtom) {
        std::vector<uint32_t> targets {m_targetsAtom, m_timestampAtom, m_multipleAtom};
        for (const auto &[atom, index] : std::as_const(m_offered)) {
            targets.push_back(atom);
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(targets.size()), targets.data());
        return true;
    }
    if (target == m_timestampAtom) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &m_acquired);
        return true;
    }
    const auto offered = std::find_if(m_offered.cbegin(), m_offered.cend(), [target](const auto &entry) {
        return entry.first == target;
    });
    if (offered == m_offered.cend()) {
        return false;
    }
    const QByteArray &data = m_content.at(offered->second).data;
    if (data.size() <= m_chunkBytes) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, target, 8, uint32_t(data.size()),
                            data.constData());
        return true;
    }
    // A requestor that asks again into the same property has given up the
    // transfer before.
    abandon(requestor, property, "it asked again");
    // Its deletions are the go-ahead for each chunk, and its window going
    // ends the transfer: both are selected before the first write, so that
    // none is missed.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, requestor, XCB_CW_EVENT_MASK, &eventMask);
    // The size as the lower bound INCR announces.
    const uint32_t size = uint32_t(data.size());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_incrAtom, 32, 1, &size);
    Transfer transfer {requestor, property, target, offered->second};
    transfer.deadlineMs = m_clock.elapsed() + silenceLimitMs();
    m_transfers.push_back(transfer);
    qCDebug(SOLVANE_LOG, "Clipboard: the %s goes to window 0x%x in chunks, %u bytes", m_selectionName.constData(),
            requestor, size);
    restartSilenceTimer();
    return true;
}

bool X11SelectionOwner::convertMultiple(uint32_t requestor, uint32_t property)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumMultiplePairs * 2);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    const auto freeReply = qScopeGuard([reply] {
        std::free(reply);
    });
    // A list of atom pairs, whole: anything else is refused.
    if (!reply || reply->format != 32 || reply->bytes_after > 0 || reply->value_len % 2 != 0 || reply->value_len == 0) {
        return false;
    }
    std::vector<uint32_t> pairs(reply->value_len);
    std::memcpy(pairs.data(), xcb_get_property_value(reply), pairs.size() * sizeof(uint32_t));
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const uint32_t target = pairs[i];
        const uint32_t pairProperty = pairs[i + 1];
        // A refused conversion has its property replaced by None; MULTIPLE
        // inside MULTIPLE is refused, and so is a pair that names no
        // property or the list itself.
        const bool converted = pairProperty != XCB_ATOM_NONE && pairProperty != property && target != m_multipleAtom &&
            convert(requestor, target, pairProperty);
        if (!converted) {
            pairs[i + 1] = XCB_ATOM_NONE;
        }
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_atomPairAtom, 32,
                        uint32_t(pairs.size()), pairs.data());
    return true;
}

void X11SelectionOwner::sendNotify(uint32_t requestor, uint32_t selection, uint32_t target, uint32_t property,
                                   uint32_t time)
{
    xcb_selection_notify_event_t event = {};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = time;
    event.requestor = requestor;
    event.selection = selection;
    event.target = target;
    event.property = property;
    xcb_send_event(m_connection, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
}

void X11SelectionOwner::handleClear(const void *rawEvent)
{
    const auto *event = static_cast<const xcb_selection_clear_event_t *>(rawEvent);
    if (!m_owned || event->owner != m_window || event->selection != m_selection) {
        return;
    }
    // Any client can send a clear of its making: the server says who owns
    // the selection now.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const bool stillOurs = owner && owner->owner == m_window;
    std::free(owner);
    if (stillOurs) {
        return;
    }
    qCDebug(SOLVANE_LOG, "Clipboard: another client took the %s from its keeper", m_selectionName.constData());
    loseSelection();
}

void X11SelectionOwner::loseSelection()
{
    // Queued, in order: a receiver may delete the owner, and none is called
    // from inside take() or the owner's event handling.
    if (m_owned) {
        m_owned = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT lost();
            },
            Qt::QueuedConnection);
    }
    if (!m_finished && m_transfers.empty()) {
        m_finished = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
}

void X11SelectionOwner::handlePropertyNotify(const void *rawEvent)
{
    const auto *event = static_cast<const xcb_property_notify_event_t *>(rawEvent);
    for (std::size_t i = 0; i < m_transfers.size(); ++i) {
        Transfer &transfer = m_transfers[i];
        if (transfer.window != event->window || transfer.property != event->atom) {
            continue;
        }
        if (event->state == XCB_PROPERTY_NEW_VALUE) {
            transfer.written = true;
        } else if (transfer.written) {
            sendNextChunk(transfer);
            if (transfer.offset < 0) {
                // The end is written: the transfer is complete.
                removeTransfer(i);
            } else {
                flush();
            }
        }
        return;
    }
}

void X11SelectionOwner::sendNextChunk(Transfer &transfer)
{
    const QByteArray &data = m_content.at(transfer.content).data;
    const qint64 n = std::min<qint64>(m_chunkBytes, data.size() - transfer.offset);
    // The last chunk is the empty one.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.window, transfer.property, transfer.type, 8,
                        uint32_t(n), data.constData() + transfer.offset);
    transfer.offset = n > 0 ? transfer.offset + n : -1;
    transfer.written = false;
    transfer.deadlineMs = m_clock.elapsed() + silenceLimitMs();
    restartSilenceTimer();
}

void X11SelectionOwner::handleError(const void *rawError)
{
    const auto *error = static_cast<const xcb_generic_error_t *>(rawError);
    // Errors of the owner's requests: only those on a requestor's window
    // matter, and end its transfers; a window that went before the answer
    // to a single request costs nothing more.
    if (error->error_code == XCB_WINDOW) {
        abandon(error->resource_id, 0, "its window is gone");
    }
}

void X11SelectionOwner::abandon(uint32_t window, uint32_t property, const char *reason)
{
    for (std::size_t i = m_transfers.size(); i-- > 0;) {
        const Transfer &transfer = m_transfers[i];
        if (transfer.window == window && (property == 0 || transfer.property == property)) {
            qCDebug(SOLVANE_LOG, "Clipboard: the transfer of the %s to window 0x%x ends unfinished: %s",
                    m_selectionName.constData(), window, reason);
            removeTransfer(i);
        }
    }
}

void X11SelectionOwner::removeTransfer(std::size_t index)
{
    const uint32_t window = m_transfers[index].window;
    m_transfers.erase(m_transfers.begin() + std::ptrdiff_t(index));
    const bool windowInUse = std::any_of(m_transfers.cbegin(), m_transfers.cend(), [window](const Transfer &other) {
        return other.window == window;
    });
    if (!windowInUse && m_connection) {
        // The owner's interest in the window ends with its last transfer.
        const uint32_t noEvents = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &noEvents);
        flush();
    }
    restartSilenceTimer();
    if (!m_owned && m_transfers.empty() && !m_finished && m_taken) {
        loseSelection();
    }
}

void X11SelectionOwner::checkSilence()
{
    const qint64 now = m_clock.elapsed();
    for (std::size_t i = m_transfers.size(); i-- > 0;) {
        if (m_transfers[i].deadlineMs <= now) {
            const Transfer &transfer = m_transfers[i];
            qCDebug(SOLVANE_LOG,
                    "Clipboard: the transfer of the %s to window 0x%x ends unfinished: it took nothing for %lld ms",
                    m_selectionName.constData(), transfer.window, silenceLimitMs());
            removeTransfer(i);
        }
    }
    restartSilenceTimer();
}

void X11SelectionOwner::restartSilenceTimer()
{
    if (m_transfers.empty()) {
        m_silenceTimer->stop();
        return;
    }
    const auto first =
        std::min_element(m_transfers.cbegin(), m_transfers.cend(), [](const Transfer &a, const Transfer &b) {
            return a.deadlineMs < b.deadlineMs;
        });
    m_silenceTimer->start(int(std::max<qint64>(0, first->deadlineMs - m_clock.elapsed())));
}

void X11SelectionOwner::disconnectFromServer()
{
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

bool x11ClipboardManagerKeeps(xcb_connection_t *connection, X11Selection selection)
{
    if (selection != X11Selection::Clipboard || !connection || xcb_connection_has_error(connection)) {
        return false;
    }
    // Looked up, not made: without the atom nobody can own it.
    static const char name[] = "CLIPBOARD_MANAGER";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(sizeof name - 1), name), nullptr);
    const uint32_t managerAtom = atom ? atom->atom : uint32_t(XCB_ATOM_NONE);
    std::free(atom);
    if (managerAtom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, managerAtom), nullptr);
    const bool runs = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return runs;
}

bool x11OwnedBy(xcb_connection_t *connection, X11Selection selection)
{
    if (!connection || xcb_connection_has_error(connection)) {
        return false;
    }
    uint32_t selectionAtom = XCB_ATOM_PRIMARY;
    if (selection == X11Selection::Clipboard) {
        static const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(sizeof name - 1), name), nullptr);
        selectionAtom = atom ? atom->atom : uint32_t(XCB_ATOM_NONE);
        std::free(atom);
    }
    if (selectionAtom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selectionAtom), nullptr);
    const uint32_t window = owner ? owner->owner : uint32_t(XCB_WINDOW_NONE);
    std::free(owner);
    // The ids a client makes are its base with bits of its mask.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    return window != XCB_WINDOW_NONE && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace SolvaneClipboard
