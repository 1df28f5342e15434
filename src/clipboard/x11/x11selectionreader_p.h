// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef X11SELECTIONREADER_P_H
#define X11SELECTIONREADER_P_H

#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

namespace SolvaneClipboard {

class PendingRead;
struct ReadFailure;
class X11SelectionTransfer;

// How much the reader does in one wake-up of the event loop, so that no
// owner holds the GUI thread for longer: at most eventsPerWakeUp events off
// its connection (none of them waits for the owner; only the names of a type
// list are looked up on the server, two at most per read), then at most
// slicesPerWakeUp GetProperty round trips of sliceBytes each: 1 MiB in all,
// since each round trip also waits for the server. What is left waits for the next pass
// of the loop, after its other timers, posted events and sockets. The values
// are the library's; tests set smaller ones, so that a flood need not be
// large.
struct X11ReadBudget
{
    int eventsPerWakeUp = 256;
    // A multiple of 4: slices start at whole 32-bit units of the property.
    int sliceBytes = 64 * 1024;
    int slicesPerWakeUp = 16;
};

// The budget in force: the library's, unless a test set another.
const X11ReadBudget &x11ReadBudget();

// For tests only: the budget from now on, for the thread that reads.
void setX11ReadBudgetForTesting(const X11ReadBudget &budget);

// The X11 selection targets that can carry mimeType, in the order they are
// asked for: UTF-8 text goes by UTF8_STRING first, as the toolkit offers it,
// and by its MIME name after; every other type by its own name.
QList<QByteArray> x11SelectionTargetsFor(const QString &mimeType);

// Reads the clipboard and the primary selection of other X11 clients without
// ever waiting for them: on a connection of its own to the toolkit's X
// server, read through a socket notifier. The toolkit's connection and its
// event handling are never touched, so an owner that keeps silent costs the
// GUI thread nothing.
//
// A read asks the owner for TARGETS first and then for the first target of
// x11SelectionTargetsFor() that it lists: owners such as xclip answer any
// target with their one content, so a refused conversion alone cannot tell a
// missing type. An owner that refuses TARGETS is asked for the first
// candidate directly, and a refusal then reads as NoSuchType; with no owner
// at all the server refuses both.
//
// Each read in flight has a hidden input-only window of its own as the
// requestor, so any number run at once: owners such as xclip send the next
// INCR chunk on any property deletion on the requestor window, so two
// transfers on one window would mix. A window whose read ended before its
// owner was done is drained (what the owner still writes is deleted unread)
// and destroyed once the owner has been quiet for a while; the others are
// kept for later reads.
class X11SelectionReader : public QObject
{
    Q_OBJECT
public:
    // Connects to displayName, or to the toolkit's display when it is empty.
    explicit X11SelectionReader(QObject *parent = nullptr, const QByteArray &displayName = QByteArray());
    ~X11SelectionReader() override;
    Q_DISABLE_COPY(X11SelectionReader)

    // Starts read (of QClipboard::Clipboard or Selection) on the reader's
    // own connection, opening it when needed. Returns false, and leaves read
    // alone, when that connection cannot be had; the first such failure
    // warns.
    bool start(PendingRead *read);

private:
    friend class X11SelectionTransfer;

    struct DrainingWindow
    {
        uint32_t window;
        qint64 quietUntilMs;
    };

    bool ensureConnected();
    void disconnectFromServer();
    uint32_t internAtom(const QByteArray &name, bool onlyIfExists);
    uint32_t takeWindow();
    // Sends the requests made so far; see there why it may handle events.
    void flush();
    // Runs processEvents() again in the next pass of the event loop.
    void scheduleWakeUp();
    void processEvents();
    void handleSelectionNotify(const void *event);
    void handlePropertyNotify(const void *event);
    bool drain(uint32_t window);
    void destroyQuietWindows();
    void releaseTransfer(X11SelectionTransfer *transfer, bool clean);
    void failAll(const ReadFailure &failure);

    // Conversion steps of a transfer. The property is fetched one slice
    // per call, from the queue of fetches, and a whole value goes on to
    // receiveValue().
    void convert(X11SelectionTransfer *transfer, uint32_t target);
    void queueFetch(X11SelectionTransfer *transfer);
    void fetchSlice(X11SelectionTransfer *transfer);
    void receiveValue(X11SelectionTransfer *transfer, const QByteArray &value);
    void receiveTargets(X11SelectionTransfer *transfer, const QByteArray &value);

    QByteArray m_displayName;
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_clipboardAtom = 0;
    uint32_t m_targetsAtom = 0;
    uint32_t m_incrAtom = 0;
    uint32_t m_propertyAtom = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QByteArray, uint32_t> m_atoms;
    QHash<uint32_t, X11SelectionTransfer *> m_transfers; // by window
    QList<uint32_t> m_idleWindows;
    QList<DrainingWindow> m_drainingWindows;
    // The windows of transfers with a property to fetch, in turn.
    QList<uint32_t> m_fetchQueue;
    QTimer *m_drainTimer;
    QTimer *m_nextWakeUp;
    QElapsedTimer m_clock;
    bool m_warnedConnect = false;
    // Calls of processEvents() under way.
    int m_eventDepth = 0;
};

} // namespace SolvaneClipboard

#endif
