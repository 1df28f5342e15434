#include "waylandclipboard_p.h"

#include "solvane_debug_p.h"
#include "solvane_platform_p.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QVariant>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

// One second without data from the other end ends a pipe transfer.
constexpr int pipeSilenceMs = 1000;

// The keyboard capability bit of wl_seat.capabilities.
constexpr uint32_t seatCapabilityKeyboard = 2;

QString utf8Text()
{
    return QStringLiteral("text/plain;charset=utf-8");
}

QString applicationQtXImageLiteral()
{
    return QStringLiteral("application/x-qt-image");
}

// "image/<name>" for every toolkit image format, with "image/png" first: PNG
// is the type every peer understands, so it is what peers should pick.
QStringList imageMimeFormats(const QList<QByteArray> &imageFormats)
{
    QStringList formats;
    formats.reserve(imageFormats.size());
    for (const QByteArray &format : imageFormats) {
        formats.append(QLatin1String("image/") + QString::fromLatin1(format).toLower());
    }
    const int pngIndex = formats.indexOf(QStringLiteral("image/png"));
    if (pngIndex > 0) {
        formats.move(pngIndex, 0);
    }
    return formats;
}

// Built on every use: the available codecs are the toolkit's business.
QStringList readerImageFormats()
{
    return imageMimeFormats(QImageReader::supportedImageFormats());
}

QStringList writerImageFormats()
{
    return imageMimeFormats(QImageWriter::supportedImageFormats());
}

// The format name of an image MIME type for the codecs: "image/png" gives "PNG".
QByteArray imageFormatName(const QString &mimeType)
{
    return mimeType.mid(mimeType.indexOf(QLatin1Char('/')) + 1).toLatin1().toUpper();
}

struct ::wl_display *toolkitDisplay()
{
    return SolvanePlatform::waylandDisplay();
}

void roundtrip()
{
    if (struct ::wl_display *display = toolkitDisplay()) {
        wl_display_roundtrip(display);
    }
}

// Ignores SIGPIPE for its lifetime: a reader that has gone away must turn a
// write into EPIPE, not end the process.
class SigPipeIgnorer
{
public:
    SigPipeIgnorer()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_saved = sigaction(SIGPIPE, &ignore, &m_previous) == 0;
    }
    ~SigPipeIgnorer()
    {
        if (m_saved) {
            sigaction(SIGPIPE, &m_previous, nullptr);
        }
    }
    SigPipeIgnorer(const SigPipeIgnorer &) = delete;
    SigPipeIgnorer &operator=(const SigPipeIgnorer &) = delete;

private:
    struct sigaction m_previous = {};
    bool m_saved = false;
};

} // namespace

// DataControlOffer

DataControlOffer::DataControlOffer(struct ::zwlr_data_control_offer_v1 *id) : QtWayland::zwlr_data_control_offer_v1(id)
{ }

DataControlOffer::~DataControlOffer()
{
    destroy();
}

void DataControlOffer::zwlr_data_control_offer_v1_offer(const QString &mime_type)
{
    m_receivedFormats.append(mime_type);
}

QStringList DataControlOffer::formats() const
{
    return m_receivedFormats;
}

bool DataControlOfferFormats::containsImageData(const QStringList &receivedFormats)
{
    if (receivedFormats.contains(applicationQtXImageLiteral())) {
        return true;
    }
    const QStringList readerFormats = readerImageFormats();
    for (const QString &format : receivedFormats) {
        if (readerFormats.contains(format)) {
            return true;
        }
    }
    return false;
}

bool DataControlOfferFormats::hasFormat(const QStringList &receivedFormats, const QString &mimeType)
{
    if (mimeType == QLatin1String("text/plain") && receivedFormats.contains(utf8Text())) {
        return true;
    }
    if (receivedFormats.contains(mimeType)) {
        return true;
    }
    if (containsImageData(receivedFormats)) {
        return mimeType == applicationQtXImageLiteral() || writerImageFormats().contains(mimeType);
    }
    return false;
}

QString DataControlOfferFormats::requestedType(const QStringList &receivedFormats, const QString &mimeType)
{
    if (receivedFormats.contains(mimeType)) {
        return mimeType;
    }
    if (mimeType == QLatin1String("text/plain") && receivedFormats.contains(utf8Text())) {
        return utf8Text();
    }
    if (mimeType == applicationQtXImageLiteral()) {
        const QStringList writerFormats = writerImageFormats();
        for (const QString &format : receivedFormats) {
            if (writerFormats.contains(format)) {
                return format;
            }
        }
        return QStringLiteral("image/png");
    }
    return QString();
}

QVariant DataControlOfferFormats::convertReceived(const QString &mimeType, const QString &requested,
                                                  const QByteArray &data)
{
    if (mimeType == applicationQtXImageLiteral()) {
        const QImage image = QImage::fromData(data, imageFormatName(requested).constData());
        if (!image.isNull()) {
            return image;
        }
    }
    return data;
}

bool DataControlOffer::containsImageData() const
{
    return DataControlOfferFormats::containsImageData(m_receivedFormats);
}

bool DataControlOffer::hasFormat(const QString &mimeType) const
{
    return DataControlOfferFormats::hasFormat(m_receivedFormats, mimeType);
}

QVariant DataControlOffer::retrieveData(const QString &mimeType, SolvaneQt::MimeDataType type) const
{
    Q_UNUSED(type)

    const QString mime = DataControlOfferFormats::requestedType(m_receivedFormats, mimeType);
    if (mime.isEmpty()) {
        return QVariant();
    }

    // Close-on-exec: a child process holding the write end would keep the pipe
    // open, and the read would not see its end.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return QVariant();
    }
    // A larger pipe lets the owner write ahead while the chunks are read,
    // instead of waking both sides for every page. Best effort: the default
    // size still works.
    fcntl(pipeFds[0], F_SETPIPE_SZ, 1 << 20);

    auto *self = const_cast<DataControlOffer *>(this);
    self->receive(mime, pipeFds[1]);
    close(pipeFds[1]);

    // Without a flush the request could wait in the buffer while we wait for
    // its answer.
    if (struct ::wl_display *display = toolkitDisplay()) {
        wl_display_flush(display);
    }

    QByteArray data;
    const bool ok = readData(pipeFds[0], data);
    close(pipeFds[0]);
    if (!ok) {
        return QVariant();
    }
    return DataControlOfferFormats::convertReceived(mimeType, mime, data);
}

bool DataControlOffer::readData(int fd, QByteArray &data)
{
    pollfd pfds[1];
    pfds[0].fd = fd;
    pfds[0].events = POLLIN;

    while (true) {
        const int ready = poll(pfds, 1, pipeSilenceMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            qWarning("DataControlOffer: poll() failed: %s", strerror(errno));
            return false;
        }
        if (ready == 0) {
            qWarning("DataControlOffer: timeout reading from pipe");
            return false;
        }

        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            qWarning("DataControlOffer: read() failed: %s", strerror(errno));
            return false;
        }
        if (n == 0) {
            return true;
        }
        data.append(buffer, static_cast<int>(n));
    }
}

// DataControlSource

DataControlSource::DataControlSource(struct ::zwlr_data_control_source_v1 *id, QMimeData *mimeData)
    : QtWayland::zwlr_data_control_source_v1(id), m_mimeData(mimeData)
{
    const QStringList formats = m_mimeData->formats();
    for (const QString &format : formats) {
        offer(format);
    }
    if (m_mimeData->hasText()) {
        // Peers ask for text with an explicit charset; the toolkit stores it
        // as plain "text/plain".
        offer(utf8Text());
    }
    if (m_mimeData->hasImage()) {
        const QStringList imageFormats = writerImageFormats();
        for (const QString &format : imageFormats) {
            if (!formats.contains(format)) {
                offer(format);
            }
        }
    }
}

DataControlSource::~DataControlSource()
{
    destroy();
}

std::unique_ptr<QMimeData> DataControlSource::releaseMimeData()
{
    return std::move(m_mimeData);
}

void DataControlSource::zwlr_data_control_source_v1_send(const QString &mime_type, int32_t fd)
{
    QByteArray bytes;
    if (m_mimeData) {
        const QString send_mime_type = mime_type == utf8Text() ? QStringLiteral("text/plain") : mime_type;
        if (m_mimeData->hasImage()) {
            const QImage image = qvariant_cast<QImage>(m_mimeData->imageData());
            QByteArray format;
            if (mime_type == applicationQtXImageLiteral()) {
                format = QByteArrayLiteral("PNG");
            } else if (mime_type.startsWith(QLatin1String("image/"))) {
                format = imageFormatName(mime_type);
            }
            if (!format.isEmpty()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, format.constData());
            }
        } else {
            bytes = m_mimeData->data(send_mime_type);
        }
    }

    writeData(fd, bytes);
    close(fd);
}

bool DataControlSource::writeData(int fd, const QByteArray &data)
{
    // Non-blocking, so that a reader that stops taking data cannot hold the
    // GUI thread: each wait for room in the pipe is bounded instead.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        qCWarning(SOLVANE_LOG) << "DataControlSource: cannot make the pipe non-blocking:" << strerror(errno);
        return false;
    }

    const SigPipeIgnorer sigPipeIgnorer;
    const char *bytes = data.constData();
    qint64 remaining = data.size();
    while (remaining > 0) {
        const ssize_t n = write(fd, bytes, static_cast<size_t>(remaining));
        if (n > 0) {
            bytes += n;
            remaining -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Typically EPIPE: the reader went away; nobody is left to serve.
            qCDebug(SOLVANE_LOG) << "DataControlSource: write() failed:" << strerror(errno);
            return false;
        }

        pollfd pfd;
        pfd.fd = fd;
        pfd.events = POLLOUT;
        int ready;
        do {
            ready = poll(&pfd, 1, pipeSilenceMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            qCWarning(SOLVANE_LOG) << "DataControlSource: poll() failed:" << strerror(errno);
            return false;
        }
        if (ready == 0) {
            qCWarning(SOLVANE_LOG) << "DataControlSource: timeout writing to pipe";
            return false;
        }
        // Room, or an error condition that the next write reports.
    }
    return true;
}

void DataControlSource::zwlr_data_control_source_v1_cancelled()
{
    Q_EMIT cancelled();
}

// DataControlDevice

DataControlDevice::DataControlDevice(struct ::zwlr_data_control_device_v1 *id)
    : QtWayland::zwlr_data_control_device_v1(id)
{ }

DataControlDevice::~DataControlDevice()
{
    destroy();
}

bool DataControlDevice::hasPrimarySelectionRequests() const
{
    return zwlr_data_control_device_v1_get_version(const_cast<struct ::zwlr_data_control_device_v1 *>(object())) >= 2;
}

void DataControlDevice::setSelection(std::unique_ptr<DataControlSource> selection)
{
    m_selection = std::move(selection);
    connect(m_selection.get(), &DataControlSource::cancelled, this, [this] {
        m_selection.reset();
    });
    set_selection(m_selection->object());
    Q_EMIT selectionChanged();
}

void DataControlDevice::setPrimarySelection(std::unique_ptr<DataControlSource> selection)
{
    m_primarySelection = std::move(selection);
    connect(m_primarySelection.get(), &DataControlSource::cancelled, this, [this] {
        m_primarySelection.reset();
    });
    if (hasPrimarySelectionRequests()) {
        set_primary_selection(m_primarySelection->object());
        Q_EMIT primarySelectionChanged();
    }
}

void DataControlDevice::zwlr_data_control_device_v1_data_offer(struct ::zwlr_data_control_offer_v1 *id)
{
    // Owned by its protocol object until a selection event names it.
    new DataControlOffer(id);
}

static DataControlOffer *offerFor(struct ::zwlr_data_control_offer_v1 *id)
{
    if (!id) {
        return nullptr;
    }
    return dynamic_cast<DataControlOffer *>(QtWayland::zwlr_data_control_offer_v1::fromObject(id));
}

void DataControlDevice::zwlr_data_control_device_v1_selection(struct ::zwlr_data_control_offer_v1 *id)
{
    DataControlOffer *offer = offerFor(id);
    if (offer != m_receivedSelection.get()) {
        m_receivedSelection.reset(offer);
    }
    Q_EMIT receivedSelectionChanged();
}

void DataControlDevice::zwlr_data_control_device_v1_primary_selection(struct ::zwlr_data_control_offer_v1 *id)
{
    DataControlOffer *offer = offerFor(id);
    if (offer != m_receivedPrimarySelection.get()) {
        m_receivedPrimarySelection.reset(offer);
    }
    Q_EMIT receivedPrimarySelectionChanged();
}

// DataControlDeviceManager

DataControlDeviceManager::DataControlDeviceManager() : QWaylandClientExtensionTemplate<DataControlDeviceManager>(2) { }

DataControlDeviceManager::~DataControlDeviceManager()
{
    if (isInitialized()) {
        destroy();
    }
}

void DataControlDeviceManager::instantiate()
{
    SolvanePlatform::bindWaylandExtension(this);
}

// KeyboardFocusWatcher and Keyboard

KeyboardFocusWatcher::KeyboardFocusWatcher() : QWaylandClientExtensionTemplate<KeyboardFocusWatcher>(5) { }

KeyboardFocusWatcher::~KeyboardFocusWatcher()
{
    if (isActive() && isInitialized()) {
        // release exists from version 5 on; older seats can only be dropped.
        if (wl_seat_get_version(object()) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            release();
        } else {
            wl_seat_destroy(object());
        }
    }
    m_keyboard.reset();
}

void KeyboardFocusWatcher::seat_capabilities(uint32_t capabilities)
{
    if (capabilities & seatCapabilityKeyboard) {
        if (!m_keyboard) {
            m_keyboard = std::make_unique<Keyboard>(get_keyboard(), *this);
        }
    } else {
        m_keyboard.reset();
    }
}

Keyboard::Keyboard(struct ::wl_keyboard *keyboard, KeyboardFocusWatcher &seat)
    : QtWayland::wl_keyboard(keyboard), m_seat(seat)
{ }

Keyboard::~Keyboard()
{
    if (wl_keyboard_get_version(object()) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        release();
    } else {
        wl_keyboard_destroy(object());
    }
}

void Keyboard::keyboard_keymap(uint32_t format, int32_t fd, uint32_t size)
{
    Q_UNUSED(format)
    Q_UNUSED(size)
    // Only focus matters here, but the keymap's descriptor is ours to close.
    close(fd);
}

void Keyboard::keyboard_enter(uint32_t serial, struct ::wl_surface *surface, wl_array *keys)
{
    Q_UNUSED(serial)
    Q_UNUSED(surface)
    Q_UNUSED(keys)
    m_seat.m_focus = true;
    Q_EMIT m_seat.keyboardEntered();
}

void Keyboard::keyboard_leave(uint32_t serial, struct ::wl_surface *surface)
{
    Q_UNUSED(serial)
    Q_UNUSED(surface)
    m_seat.m_focus = false;
}

// WaylandClipboard

// The toolkit clipboard deletes data for a mode it does not support (the
// primary selection, when the compositor gives it no protocol for it).
static bool toolkitServes(QClipboard::Mode mode)
{
    return mode != QClipboard::Selection || QGuiApplication::clipboard()->supportsSelection();
}

WaylandClipboard::WaylandClipboard(QObject *parent)
    : VelSystemClipboard(parent), m_keyboardFocusWatcher(std::make_unique<KeyboardFocusWatcher>())
{
    SolvanePlatform::bindWaylandExtension(m_keyboardFocusWatcher.get());
    roundtrip();

    m_manager = std::make_unique<DataControlDeviceManager>();
    connect(m_manager.get(), &DataControlDeviceManager::activeChanged, this, &WaylandClipboard::activeChanged);
    m_manager->instantiate();
}

WaylandClipboard::~WaylandClipboard()
{
    m_device.reset();
    m_manager.reset();
    m_keyboardFocusWatcher.reset();
}

bool WaylandClipboard::isValid()
{
    return m_manager && m_manager->isInitialized();
}

void WaylandClipboard::activeChanged()
{
    if (!m_manager->isActive()) {
        m_device.reset();
        return;
    }
    struct ::wl_seat *seat = SolvanePlatform::waylandSeat();
    if (!seat) {
        return;
    }

    // Stored before the previous device, if any, is destroyed.
    std::unique_ptr<DataControlDevice> previous =
        std::exchange(m_device, std::make_unique<DataControlDevice>(m_manager->get_data_device(seat)));
    previous.reset();

    connect(m_device.get(), &DataControlDevice::receivedSelectionChanged, this, [this] {
        if (!m_device->selection()) {
            Q_EMIT changed(QClipboard::Clipboard);
        }
    });
    connect(m_device.get(), &DataControlDevice::selectionChanged, this, [this] {
        Q_EMIT changed(QClipboard::Clipboard);
    });
    connect(m_device.get(), &DataControlDevice::receivedPrimarySelectionChanged, this, [this] {
        if (!m_device->primarySelection()) {
            Q_EMIT changed(QClipboard::Selection);
        }
    });
    connect(m_device.get(), &DataControlDevice::primarySelectionChanged, this, [this] {
        Q_EMIT changed(QClipboard::Selection);
    });
}

void WaylandClipboard::setMimeData(QMimeData *mime, QClipboard::Mode mode)
{
    if (!m_device) {
        delete mime;
        return;
    }

    // A keyboard enter or leave may still be on its way.
    roundtrip();

    if (m_keyboardFocusWatcher->hasFocus() && toolkitServes(mode)) {
        QGuiApplication::clipboard()->setMimeData(mime, mode);
        return;
    }

    connect(m_keyboardFocusWatcher.get(), &KeyboardFocusWatcher::keyboardEntered, this, &WaylandClipboard::gainedFocus,
            Qt::UniqueConnection);

    auto source = std::make_unique<DataControlSource>(m_manager->create_data_source(), mime);
    if (mode == QClipboard::Clipboard) {
        m_device->setSelection(std::move(source));
    } else if (mode == QClipboard::Selection) {
        m_device->setPrimarySelection(std::move(source));
    }
}

void WaylandClipboard::clear(QClipboard::Mode mode)
{
    if (!m_device) {
        return;
    }
    if (mode == QClipboard::Clipboard) {
        m_device->set_selection(nullptr);
        m_device->resetSelection();
    } else if (mode == QClipboard::Selection) {
        // A version-1 device never announced its primary source; dropping it is
        // all there is to do.
        if (zwlr_data_control_device_v1_get_version(m_device->object()) >= 2) {
            m_device->set_primary_selection(nullptr);
        }
        m_device->resetPrimarySelection();
    }
}

const QMimeData *WaylandClipboard::mimeData(QClipboard::Mode mode) const
{
    if (!m_device) {
        return nullptr;
    }
    if (mode == QClipboard::Clipboard) {
        if (QMimeData *own = m_device->selection()) {
            return own;
        }
        if (QGuiApplication::clipboard()->ownsClipboard()) {
            return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        }
        return m_device->receivedSelection();
    }
    if (mode == QClipboard::Selection) {
        if (QMimeData *own = m_device->primarySelection()) {
            return own;
        }
        if (QGuiApplication::clipboard()->ownsSelection()) {
            return QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        }
        return m_device->receivedPrimarySelection();
    }
    return nullptr;
}

void WaylandClipboard::gainedFocus()
{
    disconnect(m_keyboardFocusWatcher.get(), &KeyboardFocusWatcher::keyboardEntered, this, nullptr);
    if (!m_device) {
        return;
    }

    if (DataControlSource *source = m_device->selectionSource()) {
        std::unique_ptr<QMimeData> data = source->releaseMimeData();
        clear(QClipboard::Clipboard);
        QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    }
    // Without a primary selection of its own the toolkit would delete the
    // data; it stays a data-control source then.
    DataControlSource *primarySource = m_device->primarySelectionSource();
    if (primarySource && toolkitServes(QClipboard::Selection)) {
        std::unique_ptr<QMimeData> data = primarySource->releaseMimeData();
        clear(QClipboard::Selection);
        QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Selection);
    }
}
