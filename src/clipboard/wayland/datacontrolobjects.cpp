// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolobjects_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "datacontrolformats_p.h"
#include "datacontrolpipe_p.h"
#include "imageencoding_p.h"
#include "pipereader_p.h"
#include "pipewriter_p.h"
#include "velsystemclipboard.h"

#include <QImage>
#include <QVariant>

#include <wayland-client.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace SolvaneClipboard {

namespace {

unsigned modeBit(QClipboard::Mode mode)
{
    return 1u << unsigned(mode);
}

// A wl_display.sync on a given queue: done runs once the compositor has
// handled every request sent before, and every event it sent before its
// answer has been dispatched on that queue. Deleting it cancels the wait.
class RoundTrip : public QObject
{
public:
    RoundTrip(wl_display *display, wl_event_queue *queue, std::function<void()> done, QObject *parent)
        : QObject(parent), m_done(std::move(done))
    {
        // A wrapper puts the callback on the queue without moving the display.
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        if (queue) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
        }
        m_callback = wl_display_sync(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_callback_listener listener = {&RoundTrip::handleDone};
        wl_callback_add_listener(m_callback, &listener, this);
        wl_display_flush(display);
    }
    ~RoundTrip() override
    {
        if (m_callback) {
            wl_callback_destroy(m_callback);
        }
    }
    RoundTrip(const RoundTrip &) = delete;
    RoundTrip &operator=(const RoundTrip &) = delete;

private:
    static void handleDone(void *data, wl_callback *, uint32_t)
    {
        auto *self = static_cast<RoundTrip *>(data);
        wl_callback_destroy(self->m_callback);
        self->m_callback = nullptr;
        // Last: done may end what owns this object.
        const std::function<void()> done = std::move(self->m_done);
        done();
    }

    wl_callback *m_callback = nullptr;
    std::function<void()> m_done;
};

} // namespace

// DataControlOffer

DataControlOffer::DataControlOffer(wl_display *display, wl_proxy *offer, const DataControlProtocol &protocol,
                                   wl_event_queue *queue)
    : m_display(display), m_offer(offer), m_protocol(protocol), m_queue(queue)
{
    static const DataControlOfferEvents events {&DataControlOffer::handleOffer};
    m_listener = {&events, this};
    m_protocol.listenToOffer(m_offer, &m_listener);
}

DataControlOffer::~DataControlOffer()
{
    m_protocol.destroyOffer(m_offer);
}

void DataControlOffer::handleOffer(void *data, wl_proxy *, const char *mimeType)
{
    static_cast<DataControlOffer *>(data)->m_receivedFormats.append(QString::fromUtf8(mimeType));
}

QStringList DataControlOffer::formats() const
{
    return m_receivedFormats;
}

bool DataControlOffer::hasFormat(const QString &mimeType) const
{
    return DataControlFormats::hasFormat(m_receivedFormats, mimeType);
}

QVariant DataControlOffer::retrieveData(const QString &mimeType, SolvaneQt::MimeDataType type) const
{
    Q_UNUSED(type)
    return receive(mimeType);
}

void DataControlOffer::setQueue(wl_event_queue *queue)
{
    wl_proxy_set_queue(m_offer, queue);
    m_queue = queue;
}

void DataControlOffer::setNamed(QClipboard::Mode mode, bool named)
{
    m_namedModes = named ? m_namedModes | modeBit(mode) : m_namedModes & ~modeBit(mode);
    if (named) {
        m_mode = mode;
    }
    if (!isCurrent()) {
        // Replaced content is not read again through this object: the
        // memory goes now, not when the last read that holds it ends.
        m_kept.clear();
    }
}

QByteArray DataControlOffer::keptBytes(const QString &requested) const
{
    return m_kept.value(requested);
}

void DataControlOffer::keep(const QString &requested, const QByteArray &data) const
{
    if (isCurrent()) {
        // Non-null also when empty: an empty copy is kept as one.
        m_kept.insert(requested, data.isNull() ? QByteArray("") : data);
    }
}

bool DataControlOffer::emptyReadIsLost() const
{
    // wlroots closes the pipe of a request on an offer it has already
    // replaced, unwritten: that looks like an empty copy, but the copy was
    // lost. The compositor sent the new selection before it handled our
    // request, so once the events it sent before are dispatched, an offer
    // still current had its owner write nothing. An empty copy replaced at
    // the same moment counts as lost too; the other way round, a lost copy
    // would pass for empty content.
    return !isCurrent();
}

int DataControlOffer::requestPipe(const QString &requested) const
{
    // The pipe and libwayland's duplicate of its write end take their room
    // under the lock (see DescriptorHeadroom).
    std::unique_lock<std::mutex> lock;
    if (descriptorHeadroom) {
        lock = std::unique_lock<std::mutex>(descriptorHeadroom->lock());
    }
    // Close-on-exec: a child process holding the write end would keep the pipe
    // open, and the read would not see its end. Only the read end is
    // non-blocking: the owner gets the write end as it expects it.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const int flags = fcntl(pipeFds[0], F_GETFL);
    // A duplicate libwayland cannot make breaks the connection: without
    // room for it the request is not sent.
    if (flags < 0 || fcntl(pipeFds[0], F_SETFL, flags | O_NONBLOCK) < 0 ||
        !DataControlPipe::DescriptorHeadroom::duplicateFits(pipeFds[1])) {
        const int error = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        errno = error;
        return -1;
    }
    // A larger pipe lets the owner write ahead while the chunks are read,
    // instead of waking both sides for every page. Best effort: the default
    // size still works.
    fcntl(pipeFds[0], F_SETPIPE_SZ, DataControlPipe::largePipeSize);

    const QByteArray type = requested.toUtf8();
    m_protocol.receive(m_offer, type.constData(), pipeFds[1]);
    close(pipeFds[1]);
    // Without a flush the request could wait in the buffer while we wait for
    // its answer.
    wl_display_flush(m_display);
    return pipeFds[0];
}

QVariant DataControlOffer::receive(const QString &mimeType) const
{
    const QString requested = DataControlFormats::requestedType(m_receivedFormats, mimeType);
    if (requested.isEmpty()) {
        return QVariant();
    }
    const qint64 maximumSize = maximumReadSize ? maximumReadSize() : VelSystemClipboard::defaultMaximumReadSize;
    const QByteArray kept = keptBytes(requested);
    if (!kept.isNull()) {
        // A smaller limit set since binds kept bytes as it binds the owner.
        return kept.size() <= maximumSize ? DataControlFormats::convertReceived(mimeType, requested, kept, m_mode)
                                          : QVariant();
    }
    if (m_silent) {
        return QVariant();
    }
    const int fd = requestPipe(requested);
    if (fd < 0) {
        return QVariant();
    }
    QByteArray data;
    const DataControlPipe::ReadResult result =
        DataControlPipe::read(fd, data, maximumSize, DataControlPipe::Transfer {m_mode, requested, false});
    close(fd);
    // A silent or overdue owner has cost its time once. Content over the
    // limit is not the owner's fault, and a later read may allow more.
    if (result == DataControlPipe::ReadResult::Silent || result == DataControlPipe::ReadResult::Overdue) {
        m_silent = true;
    }
    if (result != DataControlPipe::ReadResult::Complete) {
        return QVariant();
    }
    if (data.isEmpty()) {
        // The events that tell whether the copy was lost may still wait to
        // be dispatched; the caller cannot wait for the event loop. Held
        // meanwhile: catching up may replace the offer in the backend.
        const std::shared_ptr<const DataControlOffer> self = shared_from_this();
        const bool known = !catchUp || catchUp();
        if (!known || emptyReadIsLost()) {
            // No content: a lost copy is not an empty one.
            return QVariant();
        }
        data = QByteArray("");
    }
    keep(requested, data);
    return DataControlFormats::convertReceived(mimeType, requested, data, m_mode);
}

void DataControlOffer::startRead(PendingRead *read)
{
    const QString type = read->mimeType();
    // The owner's own bytes of a type it lists (text/plain also from its
    // explicit-charset text, the toolkit's image type from an image type):
    // conversions are for mimeData() readers only.
    const QString requested = DataControlFormats::readType(m_receivedFormats, type);
    if (requested.isEmpty()) {
        read->finish(VelClipboardReadResult::NoSuchType);
        return;
    }
    const QByteArray kept = keptBytes(requested);
    if (!kept.isNull()) {
        finishWithLocalBytes(read, kept);
        return;
    }
    const int fd = requestPipe(requested);
    if (fd < 0) {
        read->fail(errno == EMFILE || errno == ENFILE
                       ? ReadFailure {VelClipboardReadResult::TooManyOpenFiles, QStringLiteral("too many open files")}
                       : ReadFailure {VelClipboardReadResult::PipeFailed, QStringLiteral("cannot open a pipe")});
        return;
    }
    // The reader keeps the offer alive: the backend lets go of it when the
    // selection changes, and the owner may still be writing.
    const std::shared_ptr<DataControlOffer> self = shared_from_this();
    const auto finished = [read, self, requested](PipeReader::Result result, const QByteArray &data) {
        switch (result) {
        case PipeReader::Result::Complete:
            if (data.isEmpty()) {
                self->finishEmptyRead(read, requested);
            } else {
                self->keep(requested, data);
                read->finish(VelClipboardReadResult::Data, data);
            }
            return;
        case PipeReader::Result::Silent:
            // A later blocking read of the same offer should not wait again.
            self->m_silent = true;
            read->fail({VelClipboardReadResult::OwnerSilent,
                        QStringLiteral("the owner sent nothing for %1 ms").arg(clipboardTimeouts().ownerSilenceMs)});
            return;
        case PipeReader::Result::TooLarge:
            read->fail({VelClipboardReadResult::TooLarge,
                        QStringLiteral("the owner sent more than %1 bytes").arg(read->maximumSize())});
            return;
        case PipeReader::Result::Failed:
            read->fail({VelClipboardReadResult::PipeFailed, QStringLiteral("the pipe failed")});
            return;
        }
    };
    new PipeReader(fd, read->maximumSize(), DataControlPipe::Transfer {read->mode(), requested, true}, finished, read);
}

void DataControlOffer::finishEmptyRead(PendingRead *read, const QString &requested)
{
    // Decided once a round trip is back: the compositor sent the events
    // that tell (a new selection) before it handled the request.
    // The round trip is taken also when the offer is no longer current: a
    // compositor that drops this connection may first have cleared the
    // selection (its owner went with the same cut) and the owner may close
    // the pipe before this process sees the connection close. Only a live
    // connection answers the round trip; on a lost one the read fails with
    // the loss, the real reason.
    const std::shared_ptr<DataControlOffer> self = shared_from_this();
    new RoundTrip(
        m_display, m_queue,
        [read, self, requested] {
            if (self->emptyReadIsLost()) {
                read->fail(self->lostCopyReason(read->mode()));
            } else {
                self->keep(requested, QByteArray(""));
                read->finish(VelClipboardReadResult::Data, QByteArray(""));
            }
        },
        read);
}

ReadFailure DataControlOffer::lostCopyReason(QClipboard::Mode mode) const
{
    // Another offer in the selection: a newer copy took this one's place.
    // None: the owner gave the content up (it exited, or withdrew it), and
    // nothing took its place.
    const std::shared_ptr<DataControlOffer> now = currentOffer ? currentOffer(mode) : nullptr;
    if (now && now.get() != this) {
        return {VelClipboardReadResult::ContentReplaced,
                QStringLiteral("the content was replaced before its owner answered")};
    }
    return {VelClipboardReadResult::OwnerClosed, QStringLiteral("the owner closed without answering")};
}

// DataControlSource

DataControlSource::DataControlSource(wl_proxy *source, const DataControlProtocol &protocol,
                                     std::shared_ptr<OwnContent> content)
    : m_source(source), m_protocol(protocol), m_content(std::move(content))
{
    static const DataControlSourceEvents events {&DataControlSource::handleSend, &DataControlSource::handleCancelled};
    m_listener = {&events, this};
    m_protocol.listenToSource(m_source, &m_listener);
    const QStringList types = m_content->offeredTypes();
    for (const QString &type : types) {
        const QByteArray bytes = type.toUtf8();
        m_protocol.offer(m_source, bytes.constData());
    }
}

DataControlSource::~DataControlSource()
{
    m_protocol.destroySource(m_source);
}

void DataControlSource::handleSend(void *data, wl_proxy *, const char *mimeType, int32_t fd)
{
    auto *self = static_cast<DataControlSource *>(data);
    // Written from the event loop as the reader takes it, once there are
    // bytes to write; the writer owns fd from here on.
    const QString type = QString::fromUtf8(mimeType);
    auto *writer = new PipeWriter(fd, DataControlPipe::Transfer {self->mode, type, false}, self->writerParent.data());
    self->m_content->serve(type, writer, [writer](const QByteArray &bytes) {
        writer->write(bytes);
    });
}

void DataControlSource::handleCancelled(void *data, wl_proxy *)
{
    // A copy, called last: the callback may destroy the source, and with it
    // its own member.
    const std::function<void()> callback = static_cast<DataControlSource *>(data)->onCancelled;
    if (callback) {
        callback();
    }
}

// DataControlDevice

DataControlDevice::DataControlDevice(wl_display *display, wl_proxy *device, const DataControlProtocol &protocol)
    : m_display(display), m_device(device), m_protocol(protocol)
{
    static const DataControlDeviceEvents events {
        &DataControlDevice::handleDataOffer, &DataControlDevice::handleSelection, &DataControlDevice::handleFinished,
        &DataControlDevice::handlePrimarySelection};
    m_listener = {&events, this};
    m_protocol.listenToDevice(m_device, &m_listener);
}

DataControlDevice::~DataControlDevice()
{
    // The device goes first, so no event names an offer that is gone.
    m_protocol.destroyDevice(m_device);
    m_announced.clear();
    // Offers reads still hold are no selection any more.
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (const std::shared_ptr<DataControlOffer> offer = m_current[mode].lock()) {
            offer->setNamed(mode, false);
        }
    }
}

bool DataControlDevice::carries(QClipboard::Mode mode) const
{
    switch (mode) {
    case QClipboard::Clipboard:
        return true;
    case QClipboard::Selection:
        return wl_proxy_get_version(m_device) >= m_protocol.primarySelectionSince;
    case QClipboard::FindBuffer:
        break;
    }
    return false;
}

void DataControlDevice::setSelection(QClipboard::Mode mode, const DataControlSource *source)
{
    if (!carries(mode)) {
        return;
    }
    wl_proxy *proxy = source ? source->proxy() : nullptr;
    if (mode == QClipboard::Clipboard) {
        m_protocol.setSelection(m_device, proxy);
    } else {
        m_protocol.setPrimarySelection(m_device, proxy);
    }
}

void DataControlDevice::setQueue(wl_event_queue *queue)
{
    wl_proxy_set_queue(m_device, queue);
    m_queue = queue;
    for (const auto &offer : qAsConst(m_announced)) {
        offer->setQueue(queue);
    }
    for (const auto &named : qAsConst(m_named)) {
        if (const std::shared_ptr<DataControlOffer> offer = named.lock()) {
            offer->setQueue(queue);
        }
    }
}

void DataControlDevice::handleDataOffer(void *data, wl_proxy *, wl_proxy *offer)
{
    auto *self = static_cast<DataControlDevice *>(data);
    // New proxies are on the queue of the device that announced them.
    auto announced = std::make_shared<DataControlOffer>(self->m_display, offer, self->m_protocol, self->m_queue);
    announced->maximumReadSize = self->maximumReadSize;
    announced->currentOffer = self->currentOffer;
    announced->descriptorHeadroom = self->descriptorHeadroom;
    announced->catchUp = self->catchUp;
    self->m_announced.insert(offer, announced);
}

void DataControlDevice::handleSelection(void *data, wl_proxy *, wl_proxy *offer)
{
    static_cast<DataControlDevice *>(data)->selection(QClipboard::Clipboard, offer);
}

void DataControlDevice::handlePrimarySelection(void *data, wl_proxy *, wl_proxy *offer)
{
    static_cast<DataControlDevice *>(data)->selection(QClipboard::Selection, offer);
}

void DataControlDevice::handleFinished(void *data, wl_proxy *)
{
    // As with a cancelled source: the callback may destroy the device.
    const std::function<void()> callback = static_cast<DataControlDevice *>(data)->onFinished;
    if (callback) {
        callback();
    }
}

void DataControlDevice::selection(QClipboard::Mode mode, wl_proxy *offer)
{
    std::shared_ptr<DataControlOffer> named;
    if (offer) {
        named = m_announced.take(offer);
        if (!named) {
            named = m_named.value(offer).lock();
        }
    }
    // Offers nobody holds any more are gone.
    for (auto it = m_named.begin(); it != m_named.end();) {
        it = it.value().expired() ? m_named.erase(it) : std::next(it);
    }
    if (named) {
        m_named.insert(offer, named);
    }
    if (mode == QClipboard::Clipboard || mode == QClipboard::Selection) {
        if (const std::shared_ptr<DataControlOffer> previous = m_current[mode].lock()) {
            previous->setNamed(mode, false);
        }
        if (named) {
            named->setNamed(mode, true);
        }
        m_current[mode] = named;
    }
    // A copy, called last: the callback may destroy the device.
    const auto callback = onSelection;
    if (callback) {
        callback(mode, named);
    }
}

// DataControlManager

DataControlManager::DataControlManager(wl_proxy *manager, const DataControlProtocol &protocol)
    : m_manager(manager), m_protocol(protocol)
{ }

DataControlManager::~DataControlManager()
{
    m_protocol.destroyManager(m_manager);
}

std::unique_ptr<DataControlDevice> DataControlManager::createDevice(wl_display *display, wl_seat *seat)
{
    wl_proxy *device = m_protocol.getDataDevice(m_manager, seat);
    if (!device) {
        return nullptr;
    }
    return std::make_unique<DataControlDevice>(display, device, m_protocol);
}

std::unique_ptr<DataControlSource> DataControlManager::createSource(std::shared_ptr<OwnContent> content)
{
    wl_proxy *source = m_protocol.createDataSource(m_manager);
    if (!source) {
        return nullptr;
    }
    return std::make_unique<DataControlSource>(source, m_protocol, std::move(content));
}

void DataControlManager::setQueue(wl_event_queue *queue)
{
    wl_proxy_set_queue(m_manager, queue);
}

} // namespace SolvaneClipboard
