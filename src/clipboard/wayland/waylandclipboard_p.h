// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDCLIPBOARD_P_H
#define WAYLANDCLIPBOARD_P_H

#include "clipboardbackend_p.h"

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_seat;

namespace SolvaneClipboard {

class DataControlConnection;
class DataControlDevice;
class DataControlManager;
class DataControlOffer;
class DataControlSource;
class KeyboardFocusWatcher;
class PendingRead;
struct OwnContent;

// Who serves a mode's content to this process and to the others.
enum class ModeServer {
    Nobody,
    Own, // content this process set, kept by the backend
    Toolkit, // content handed to the toolkit clipboard, which serves it
    Foreign // another client's, read through an offer
};

// What is known of one mode, for the decision.
struct ModeFacts
{
    bool ownContent = false;
    bool handedToToolkit = false;
    bool toolkitOwnsMode = false;
    bool offer = false;
};

// The one rule for reads, writes, clear() and the hand-over: own content
// wins while the backend keeps it (until the compositor confirms another
// selection), then the toolkit while it holds what it was handed, then the
// compositor's offer.
constexpr ModeServer whoServes(const ModeFacts &facts)
{
    return facts.ownContent                              ? ModeServer::Own
        : facts.handedToToolkit && facts.toolkitOwnsMode ? ModeServer::Toolkit
        : facts.offer                                    ? ModeServer::Foreign
                                                         : ModeServer::Nobody;
}

// The Wayland backend of VelSystemClipboard: data-control for reads and for
// writes, the toolkit clipboard besides once a window of this process has
// keyboard focus. The data-control objects live on a connection of the
// library's own (DataControlConnection); only the keyboard-focus watcher,
// which needs the toolkit's surfaces, is on the toolkit's.
class WaylandClipboard : public ClipboardBackend
{
    Q_OBJECT
public:
    // Binds the first data-control protocol the compositor offers, in the
    // order of dataControlProtocols(), and learns the current selections
    // before it returns; isValid() tells whether that worked.
    explicit WaylandClipboard(QObject *parent);
    ~WaylandClipboard() override;
    Q_DISABLE_COPY(WaylandClipboard)

    bool isValid() const;
    // The connection the data-control objects are on; null while there is
    // none (waiting to connect again, or without data-control). It is the
    // backend's own object, shown read-only through the private backend
    // interface so that whether it is the library's own or the toolkit's,
    // the protocol bound on it and its state can be looked at from there
    // rather than through an accessor of the backend for each.
    const DataControlConnection *connection() const { return m_connection.get(); }
    // Whether data-control waits for its next attempt to connect again
    // (the toolkit clipboard serves meanwhile).
    bool isReconnecting() const;

    void setMimeData(QMimeData *mime, QClipboard::Mode mode) override;
    void clear(QClipboard::Mode mode) override;
    const QMimeData *mimeData(QClipboard::Mode mode) const override;
    // Own content and the toolkit's from this process, foreign content
    // through its offer, without waiting.
    void startRead(PendingRead *read) override;

protected:
    bool canKeepAfterExit(QClipboard::Mode mode) const override;

private:
    // Hands each mode whose content is to be kept to a keeper, once; the
    // content handed to the toolkit too while the toolkit is still whole.
    void handOverToKeepers(bool toolkitToo);

    // Everything about one mode.
    struct ModeRecord
    {
        // Own content, while the backend keeps it.
        std::shared_ptr<OwnContent> content;
        // Serves content through the compositor, while it is the selection.
        std::unique_ptr<DataControlSource> source;
        // The compositor's current selection (of own content too).
        std::shared_ptr<DataControlOffer> offer;
        // The toolkit clipboard was handed this mode's content.
        bool toolkitHolds = false;
        // The bound protocol carries the mode.
        bool carried = false;
    };

    ModeServer server(QClipboard::Mode mode) const;
    ModeRecord *record(QClipboard::Mode mode);
    // The holder of mime if some mode already holds it, else a new one.
    std::shared_ptr<OwnContent> contentFor(QMimeData *mime) const;
    void serve(QClipboard::Mode mode, std::shared_ptr<OwnContent> content);
    void retire(std::unique_ptr<DataControlSource> source);
    void handToToolkit(QClipboard::Mode mode);
    void selectionOffered(QClipboard::Mode mode, std::shared_ptr<DataControlOffer> offer);
    void sourceCancelled(QClipboard::Mode mode, const DataControlSource *source);
    void gainedFocus();
    void dataControlLost();
    // How setting up data-control on a connection ended: NoDataControl
    // when the compositor offers neither protocol, Failed when the
    // connection broke or the device could not be had.
    enum class SetUp { Connected, NoDataControl, Failed };
    // Binds on connection (the library's own or the toolkit's), creates
    // the device and learns the current selections; the connection is kept
    // in every case.
    SetUp setUpDataControl(std::unique_ptr<DataControlConnection> connection);
    void setUpFocusWatcher();
    // Drops the device and what was announced or served through it, and
    // the connection; own content stays with the modes.
    void dropDataControl();
    // From data-control to the toolkit clipboard: what was announced and
    // served goes, with a change for each mode that had content.
    // False if a slot of changed() deleted this clipboard.
    bool fallBackToToolkit();
    // The compositor dropped the connection of its own: connect again.
    void connectionLost();
    void lostConnection();
    // Emits changed(mode); false if a slot deleted this clipboard, which
    // the caller must then leave untouched.
    bool emitChanged(QClipboard::Mode mode);
    void reconnect();
    // After a reconnect: own content offered again, changes signalled.
    void restoreAfterReconnect();
    void flush();
    // For a blocking read: dispatches what the compositor has sent so far
    // (bounded), holding back what it means for the modes; see deliver().
    bool catchUp();
    // Runs what an event of the device or the connection means for the
    // modes: at once, or, while catchUp() dispatches from inside a caller's
    // read, later from the event loop, in order. So a caller's read never
    // sees the modes change, their offers go or changed() emitted under it.
    void deliver(std::function<void()> handler);
    void deliverHeld();

    wl_display *m_toolkitDisplay = nullptr;
    std::unique_ptr<DataControlConnection> m_connection;
    std::unique_ptr<KeyboardFocusWatcher> m_keyboardFocusWatcher;
    std::unique_ptr<DataControlDevice> m_device;
    // Indexed by QClipboard::Mode.
    std::array<ModeRecord, 3> m_modes;
    // Sources replaced by newer ones, until the compositor cancels them.
    std::vector<std::unique_ptr<DataControlSource>> m_replacedSources;
    // See deliver().
    int m_catchingUp = 0;
    std::deque<std::function<void()>> m_held;
    bool m_starting = true;
    // Data-control was taken away (device finished, global withdrawn): no
    // reconnecting.
    bool m_dataControlGone = false;
    // Reconnecting after the compositor dropped the connection: the delay
    // of the next attempt, the timer for it, and how long the current
    // connection has been up.
    int m_reconnectDelayMs = 0;
    QTimer m_reconnectTimer;
    QElapsedTimer m_connectedFor;
    // Within a series of losses, which only the first warns of.
    bool m_lossSeries = false;
    // Modes whose content was foreign when the connection was lost,
    // indexed by QClipboard::Mode: a change to signal after it.
    std::array<bool, 3> m_foreignBeforeLoss {};
    // Modes whose current content a keeper holds, indexed by QClipboard::Mode.
    std::array<bool, 3> m_handedOver {};
};

} // namespace SolvaneClipboard

#endif
