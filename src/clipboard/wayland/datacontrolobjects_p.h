// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLOBJECTS_P_H
#define DATACONTROLOBJECTS_P_H

#include "datacontrolprotocol_p.h"
#include "ownercontent_p.h"
#include "solvane_qtcompat_p.h"

#include <QClipboard>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_proxy;
struct wl_seat;

namespace SolvaneClipboard {

class ImageEncoding;
class PendingRead;
struct ReadFailure;
namespace DataControlPipe {
class DescriptorHeadroom;
}

// Thin wrappers of the data-control objects, one Wayland object each. They
// make their requests and take their events through the table of their
// protocol (DataControlProtocol), so the same code speaks the standard
// protocol and the wlroots one.

// Foreign content the compositor announced, read on demand through a pipe
// that the owning client fills: while the caller waits (mimeData()), or
// through the event loop (startRead()).
class DataControlOffer : public QMimeData, public std::enable_shared_from_this<DataControlOffer>
{
    Q_OBJECT
public:
    // queue: the one offer is on (null: the display's default queue).
    DataControlOffer(wl_display *display, wl_proxy *offer, const DataControlProtocol &protocol,
                     wl_event_queue *queue = nullptr);
    ~DataControlOffer() override;
    Q_DISABLE_COPY(DataControlOffer)

    wl_proxy *proxy() const { return m_offer; }
    // Moves the offer's events to queue (null: the display's default
    // queue), which should be its device's.
    void setQueue(wl_event_queue *queue);

    // Whether a selection event of the device still names the offer.
    bool isCurrent() const { return m_namedModes != 0; }
    // An offer no selection names any more lets go of the bytes it kept.
    void setNamed(QClipboard::Mode mode, bool named);
    // The one rule for a read that got no bytes, for the blocking read and
    // startRead() alike, once the events the compositor sent before the
    // pipe closed have been dispatched: see its definition.
    bool emptyReadIsLost() const;

    // Asks the owner for read's type at once and gathers the bytes through
    // the event loop; the read keeps the offer alive until it ends.
    void startRead(PendingRead *read);

    // The most bytes one read takes; the library's default when unset.
    std::function<qint64()> maximumReadSize;
    // The offer a mode's selection holds now (null: none), as far as the
    // clipboard knows; unset, none.
    std::function<std::shared_ptr<DataControlOffer>(QClipboard::Mode)> currentOffer;
    // The connection's room for descriptors, which a request respects.
    std::shared_ptr<DataControlPipe::DescriptorHeadroom> descriptorHeadroom;
    // For the blocking read, which cannot wait for the event loop: brings
    // isCurrent() up to date with the compositor now (bounded); false if
    // the compositor could not be asked. Unset: it cannot be brought.
    std::function<bool()> catchUp;

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, SolvaneQt::MimeDataType type) const override;

private:
    static void handleOffer(void *data, wl_proxy *offer, const char *mimeType);
    QVariant receive(const QString &mimeType) const;
    // Sends the owner a request for requested with a new pipe and returns
    // the pipe's read end (non-blocking), or -1 with errno set (EMFILE when
    // the descriptors ran out: the request is then not sent).
    int requestPipe(const QString &requested) const;
    // Ends read with the empty data its owner sent for requested, unless
    // the copy was lost.
    void finishEmptyRead(PendingRead *read, const QString &requested);
    // Why a read of mode on this offer, no longer current, lost its copy.
    ReadFailure lostCopyReason(QClipboard::Mode mode) const;
    // The bytes the owner sent for requested, received while the offer was
    // current (null: none yet), and keeping them. Both reads share them.
    QByteArray keptBytes(const QString &requested) const;
    void keep(const QString &requested, const QByteArray &data) const;

    wl_display *m_display;
    wl_proxy *m_offer;
    const DataControlProtocol &m_protocol;
    DataControlListener<DataControlOfferEvents> m_listener;
    wl_event_queue *m_queue = nullptr;
    QStringList m_receivedFormats;
    // The modes whose current selection the offer is, one bit each.
    unsigned m_namedModes = 0;
    // The mode a selection event named the offer for last, for messages.
    QClipboard::Mode m_mode = QClipboard::Clipboard;
    // An owner that kept silent once, or missed the deadline, is not asked
    // again by a blocking read: every further one would cost another timeout.
    mutable bool m_silent = false;
    // What the owner sent, by the type it was asked for, while the offer is
    // current: every read of it would ask the owner again, and a blocking
    // one could cost the caller the deadline each time. The toolkit's own
    // Wayland clipboard keeps what it received too.
    mutable QHash<QString, QByteArray> m_kept;
};

// Own content offered to other clients through the compositor.
class DataControlSource
{
public:
    // Offers the types of content on a new source of proxy's protocol.
    DataControlSource(wl_proxy *source, const DataControlProtocol &protocol, std::shared_ptr<OwnContent> content);
    ~DataControlSource();
    DataControlSource(const DataControlSource &) = delete;
    DataControlSource &operator=(const DataControlSource &) = delete;

    wl_proxy *proxy() const { return m_source; }
    const std::shared_ptr<OwnContent> &content() const { return m_content; }

    // Called when the compositor no longer uses the source: another
    // selection replaced it. The callback may destroy the source.
    std::function<void()> onCancelled;
    // The owner of the writers that serve the requests: they outlive the
    // source (a reader may still read after the selection changed) but not
    // this object.
    QPointer<QObject> writerParent;
    // The mode the source is set for, for messages.
    QClipboard::Mode mode = QClipboard::Clipboard;

private:
    static void handleSend(void *data, wl_proxy *source, const char *mimeType, int32_t fd);
    static void handleCancelled(void *data, wl_proxy *source);

    wl_proxy *m_source;
    const DataControlProtocol &m_protocol;
    DataControlListener<DataControlSourceEvents> m_listener;
    std::shared_ptr<OwnContent> m_content;
};

// The data-control device of one seat: announces the selections as offers
// and sets them from sources.
class DataControlDevice
{
public:
    DataControlDevice(wl_display *display, wl_proxy *device, const DataControlProtocol &protocol);
    ~DataControlDevice();
    DataControlDevice(const DataControlDevice &) = delete;
    DataControlDevice &operator=(const DataControlDevice &) = delete;

    // Whether the bound protocol carries the mode (the wlroots protocol has
    // the primary selection from version 2 on; nothing has a find buffer).
    bool carries(QClipboard::Mode mode) const;
    // Makes source (null: nothing) the compositor's content of a carried mode.
    void setSelection(QClipboard::Mode mode, const DataControlSource *source);
    // Moves the device and the offers it announced to another event queue
    // (null: the display's default queue).
    void setQueue(wl_event_queue *queue);

    // The compositor named the content of a mode: an offer, or null when empty.
    std::function<void(QClipboard::Mode, std::shared_ptr<DataControlOffer>)> onSelection;
    // The device is no longer valid.
    std::function<void()> onFinished;
    // Handed to every offer the device announces.
    std::function<qint64()> maximumReadSize;
    std::function<std::shared_ptr<DataControlOffer>(QClipboard::Mode)> currentOffer;
    std::shared_ptr<DataControlPipe::DescriptorHeadroom> descriptorHeadroom;
    std::function<bool()> catchUp;

private:
    static void handleDataOffer(void *data, wl_proxy *device, wl_proxy *offer);
    static void handleSelection(void *data, wl_proxy *device, wl_proxy *offer);
    static void handleFinished(void *data, wl_proxy *device);
    static void handlePrimarySelection(void *data, wl_proxy *device, wl_proxy *offer);
    void selection(QClipboard::Mode mode, wl_proxy *offer);

    wl_display *m_display;
    wl_proxy *m_device;
    const DataControlProtocol &m_protocol;
    DataControlListener<DataControlDeviceEvents> m_listener;
    wl_event_queue *m_queue = nullptr;
    // Offers announced but not yet named by a selection event, and those
    // named, which a second selection event may name again.
    QHash<wl_proxy *, std::shared_ptr<DataControlOffer>> m_announced;
    QHash<wl_proxy *, std::weak_ptr<DataControlOffer>> m_named;
    // The offer each selection event named last, by mode.
    std::weak_ptr<DataControlOffer> m_current[2];
};

// The bound data-control manager.
class DataControlManager
{
public:
    DataControlManager(wl_proxy *manager, const DataControlProtocol &protocol);
    ~DataControlManager();
    DataControlManager(const DataControlManager &) = delete;
    DataControlManager &operator=(const DataControlManager &) = delete;

    const DataControlProtocol &protocol() const { return m_protocol; }
    std::unique_ptr<DataControlDevice> createDevice(wl_display *display, wl_seat *seat);
    std::unique_ptr<DataControlSource> createSource(std::shared_ptr<OwnContent> content);
    void setQueue(wl_event_queue *queue);

private:
    wl_proxy *m_manager;
    const DataControlProtocol &m_protocol;
};

} // namespace SolvaneClipboard

#endif
