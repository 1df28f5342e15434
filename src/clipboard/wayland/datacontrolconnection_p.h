// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLCONNECTION_P_H
#define DATACONTROLCONNECTION_P_H

#include "waylandroundtrip_p.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_seat;

namespace SolvaneClipboard {

using SolvanePlatform::roundTripWithin;

namespace DataControlPipe {
class DescriptorHeadroom;
}
class DataControlDevice;
class DataControlManager;

// The Wayland connection the data-control objects live on, with the seat
// and the data-control manager bound on it.
//
// Normally a connection of the library's own to the toolkit's compositor:
// a thread of its own reads its socket into the connection's event queue
// all the time, and the GUI thread dispatches the queue from its event
// loop. So a GUI thread that sits in a blocking read leaves no events in
// the socket, and no listener runs off the GUI thread. Should the
// compositor drop it all the same, lost() says so, once.
//
// Where no connection of its own can be opened, the toolkit's connection
// is borrowed instead: the toolkit then dispatches the objects, as it does
// its own.
//
// GUI thread only, but for the reading thread it runs itself.
class DataControlConnection : public QObject
{
    Q_OBJECT
public:
    // A connection of its own to the compositor toolkitDisplay is connected
    // to, or null with the reason in *reason. A null toolkitDisplay (a
    // program without the toolkit's connection, the clipboard keeper) takes
    // the compositor WAYLAND_DISPLAY names.
    static std::unique_ptr<DataControlConnection> open(wl_display *toolkitDisplay, QString *reason);
    // The toolkit's connection, with the toolkit's seat.
    static std::unique_ptr<DataControlConnection> borrow(wl_display *toolkitDisplay, wl_seat *toolkitSeat);
    // Destroys the manager, the seat and the registry, and closes a
    // connection of its own; the objects made on it must be gone by then.
    ~DataControlConnection() override;
    // Destroys connection now, or, when this is called from one of its
    // listeners (a slot that deletes the clipboard), once its dispatch has
    // returned: libwayland goes on with the display after the listener.
    static void dispose(std::unique_ptr<DataControlConnection> connection);
    Q_DISABLE_COPY(DataControlConnection)

    bool isOwn() const { return m_own; }
    wl_display *display() const { return m_display; }
    wl_seat *seat() const { return m_seat; }
    // The first data-control protocol the compositor offers, in the order
    // of dataControlProtocols(), bound by bindGlobals(); null if none.
    DataControlManager *manager() const { return m_manager.get(); }

    // Lists the globals and binds the manager (and, on a connection of its
    // own, the first seat). False if there is no manager to bind.
    bool bindGlobals();
    // Called when the compositor withdraws the bound manager's global.
    std::function<void()> onManagerRemoved;

    // Set-up, before startDispatching(): waits until the compositor has
    // answered everything sent so far and dispatches its events. False if
    // the connection broke or the compositor did not answer in time.
    bool roundtrip();
    // Ends the set-up: from now on events reach device, the manager and the
    // registry from the GUI thread's event loop.
    void startDispatching(DataControlDevice *device);
    // After the set-up, for a caller that cannot wait for the event loop:
    // dispatches now every event the compositor sent before its answer to a
    // round trip, waiting for at most the set-up limit. False if the
    // connection broke or the compositor did not answer in time. On the
    // toolkit's connection it waits for nothing and returns true: the
    // toolkit dispatches that, and what it has dispatched is all there is
    // to know.
    bool catchUp();

    // Sends the requests made so far. Call it after making requests on the
    // GUI thread; what cannot be sent at once goes as soon as it can.
    void flush();
    // Whether the connection has broken (it then takes no more requests).
    bool isBroken() const { return m_brokenReported; }
    // What broke it, for a warning.
    QString errorString() const;
    // The room for descriptors that requests passing one must respect.
    const std::shared_ptr<DataControlPipe::DescriptorHeadroom> &descriptorHeadroom() const { return m_headroom; }

Q_SIGNALS:
    // The connection broke (the compositor dropped it, or a protocol error);
    // emitted once, from the event loop.
    void lost();

private:
    DataControlConnection(wl_display *display, bool own);
    // On the reading thread: reads until stopped or broken.
    void readLoop();
    void stopReading();
    // On the GUI thread: dispatches what the reading thread queued.
    void dispatch();
    // The connection broke: reports it once.
    void broke();
    bool waitForCallback(int timeoutMs);
    // Sends the compositor a request after events came, see dispatch().
    void probe();

    wl_display *m_display;
    const bool m_own;
    wl_event_queue *m_setupQueue = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    bool m_ownSeat = false;
    std::unique_ptr<DataControlManager> m_manager;
    struct Globals;
    std::unique_ptr<Globals> m_globals;
    std::shared_ptr<DataControlPipe::DescriptorHeadroom> m_headroom;

    // The reading thread, its always empty queue, and the eventfd that
    // wakes it up (to stop, or to send what a full socket held back).
    std::thread m_reader;
    wl_event_queue *m_readQueue = nullptr;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_dispatchPosted {false};
    std::atomic<bool> m_readFailed {false};
    bool m_brokenReported = false;
    // Inside wl_display_dispatch_pending(), and whether dispose() came
    // meanwhile.
    bool m_dispatching = false;
    bool m_disposed = false;
    // Events dispatched since the last probe, and the timer that sends the
    // next one.
    int m_eventsSinceProbe = 0;
    QTimer *m_probeTimer = nullptr;
};

} // namespace SolvaneClipboard

#endif
