#ifndef WAYLANDCLIPBOARD_P_H
#define WAYLANDCLIPBOARD_P_H

#include "solvane_qtcompat_p.h"
#include "velsystemclipboard.h"

#include "qwayland-wayland.h"
#include "qwayland-wlr-data-control-unstable-v1.h"

#include <QMimeData>
#include <QStringList>
#include <QtWaylandClient/QWaylandClientExtension>

#include <memory>

class DataControlDevice;
class DataControlDeviceManager;
class KeyboardFocusWatcher;

// What an offer's list of MIME types allows and how received bytes become the
// value handed to the reader. Kept apart from the protocol object, so the
// same code also serves checks that run without a compositor.
namespace DataControlOfferFormats {
// Whether the list holds an image the toolkit can decode.
bool containsImageData(const QStringList &receivedFormats);
// Whether mimeType can be read from an offer of that list, directly or converted.
bool hasFormat(const QStringList &receivedFormats, const QString &mimeType);
// The type to request from the owner when mimeType is read, or an empty
// string when it cannot be read from an offer of that list.
QString requestedType(const QStringList &receivedFormats, const QString &mimeType);
// The value for the reader of mimeType, from the bytes received as requested.
QVariant convertReceived(const QString &mimeType, const QString &requested, const QByteArray &data);
} // namespace DataControlOfferFormats

// Foreign clipboard content announced by the compositor, read on demand
// through a pipe that the owning client fills.
class DataControlOffer : public QMimeData, public QtWayland::zwlr_data_control_offer_v1
{
    Q_OBJECT
public:
    explicit DataControlOffer(struct ::zwlr_data_control_offer_v1 *id);
    ~DataControlOffer() override;

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

    bool containsImageData() const;

    // Reads fd until the writer closes it. Gives up, with a warning, after one
    // second without data.
    static bool readData(int fd, QByteArray &data);

protected:
    QVariant retrieveData(const QString &mimeType, SolvaneQt::MimeDataType type) const override;
    void zwlr_data_control_offer_v1_offer(const QString &mime_type) override;

private:
    QStringList m_receivedFormats;
};

// Content of this process offered to other clients.
class DataControlSource : public QObject, public QtWayland::zwlr_data_control_source_v1
{
    Q_OBJECT
public:
    DataControlSource(struct ::zwlr_data_control_source_v1 *id, QMimeData *mimeData);
    ~DataControlSource() override;

    QMimeData *mimeData() const { return m_mimeData.get(); }
    std::unique_ptr<QMimeData> releaseMimeData();

    // Writes all of data to fd without ever blocking for good: gives up, with
    // a warning, when the reader has taken nothing for one second, and
    // survives a reader that has gone away. Does not close fd.
    static bool writeData(int fd, const QByteArray &data);

Q_SIGNALS:
    void cancelled();

protected:
    void zwlr_data_control_source_v1_send(const QString &mime_type, int32_t fd) override;
    void zwlr_data_control_source_v1_cancelled() override;

private:
    std::unique_ptr<QMimeData> m_mimeData;
};

// The data-control device of the toolkit's seat: per mode, the offer the
// compositor named last and the source this process set.
class DataControlDevice : public QObject, public QtWayland::zwlr_data_control_device_v1
{
    Q_OBJECT
public:
    explicit DataControlDevice(struct ::zwlr_data_control_device_v1 *id);
    ~DataControlDevice() override;

    void setSelection(std::unique_ptr<DataControlSource> selection);
    void setPrimarySelection(std::unique_ptr<DataControlSource> selection);

    QMimeData *receivedSelection() const { return m_receivedSelection.get(); }
    QMimeData *receivedPrimarySelection() const { return m_receivedPrimarySelection.get(); }
    QMimeData *selection() const { return m_selection ? m_selection->mimeData() : nullptr; }
    QMimeData *primarySelection() const { return m_primarySelection ? m_primarySelection->mimeData() : nullptr; }

    DataControlSource *selectionSource() const { return m_selection.get(); }
    DataControlSource *primarySelectionSource() const { return m_primarySelection.get(); }

    // Withdraws the own source of a mode without announcing anything.
    void resetSelection() { m_selection.reset(); }
    void resetPrimarySelection() { m_primarySelection.reset(); }

Q_SIGNALS:
    void receivedSelectionChanged();
    void selectionChanged();
    void receivedPrimarySelectionChanged();
    void primarySelectionChanged();

protected:
    void zwlr_data_control_device_v1_data_offer(struct ::zwlr_data_control_offer_v1 *id) override;
    void zwlr_data_control_device_v1_selection(struct ::zwlr_data_control_offer_v1 *id) override;
    void zwlr_data_control_device_v1_primary_selection(struct ::zwlr_data_control_offer_v1 *id) override;

private:
    bool hasPrimarySelectionRequests() const;

    // Destruction runs from the last member up, so the offers and sources go in
    // the order primary offer, primary source, offer, source.
    std::unique_ptr<DataControlSource> m_selection;
    std::unique_ptr<DataControlOffer> m_receivedSelection;
    std::unique_ptr<DataControlSource> m_primarySelection;
    std::unique_ptr<DataControlOffer> m_receivedPrimarySelection;
};

class DataControlDeviceManager : public QWaylandClientExtensionTemplate<DataControlDeviceManager>,
                                 public QtWayland::zwlr_data_control_manager_v1
{
    Q_OBJECT
public:
    DataControlDeviceManager();
    ~DataControlDeviceManager() override;

    // Binds an already announced global now rather than from the event loop.
    void instantiate();
};

class Keyboard;

// Tracks, through a seat of its own, whether a surface of this client has
// keyboard focus.
class KeyboardFocusWatcher : public QWaylandClientExtensionTemplate<KeyboardFocusWatcher>, public QtWayland::wl_seat
{
    Q_OBJECT
public:
    KeyboardFocusWatcher();
    ~KeyboardFocusWatcher() override;

    bool hasFocus() const { return m_focus; }

Q_SIGNALS:
    void keyboardEntered();

protected:
    void seat_capabilities(uint32_t capabilities) override;

private:
    friend class Keyboard;
    bool m_focus = false;
    std::unique_ptr<Keyboard> m_keyboard;
};

class Keyboard : public QtWayland::wl_keyboard
{
public:
    Keyboard(struct ::wl_keyboard *keyboard, KeyboardFocusWatcher &seat);
    ~Keyboard() override;

protected:
    void keyboard_keymap(uint32_t format, int32_t fd, uint32_t size) override;
    void keyboard_enter(uint32_t serial, struct ::wl_surface *surface, wl_array *keys) override;
    void keyboard_leave(uint32_t serial, struct ::wl_surface *surface) override;

private:
    KeyboardFocusWatcher &m_seat;
};

// The Wayland backend of VelSystemClipboard: data-control for reads and for
// writes made without keyboard focus, the toolkit clipboard once focus is here.
class WaylandClipboard : public VelSystemClipboard
{
    Q_OBJECT
public:
    explicit WaylandClipboard(QObject *parent);
    ~WaylandClipboard() override;

    bool isValid();

    void setMimeData(QMimeData *mime, QClipboard::Mode mode) override;
    void clear(QClipboard::Mode mode) override;
    const QMimeData *mimeData(QClipboard::Mode mode) const override;

private:
    void activeChanged();
    void gainedFocus();

    std::unique_ptr<KeyboardFocusWatcher> m_keyboardFocusWatcher;
    std::unique_ptr<DataControlDeviceManager> m_manager;
    std::unique_ptr<DataControlDevice> m_device;
};

#endif
