// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef X11SELECTIONOWNER_P_H
#define X11SELECTIONOWNER_P_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

namespace SolvaneClipboard {

// The two X11 selections a clipboard mode maps to.
enum class X11Selection {
    Clipboard, // CLIPBOARD
    Primary // PRIMARY
};

// One type of the content an owner serves, with its bytes as they go out.
struct X11SelectionContent
{
    QString mimeType;
    QByteArray data;
};

// The most bytes one answer puts into a requestor's property; larger content
// goes by INCR in chunks of this size. The server's maximum request size
// lowers it further where that is smaller. Each requestor's property then
// holds one chunk at a time, so that a reader which takes its time keeps no
// more than that in the server's memory, and no single request keeps the
// server busy for long.
constexpr int x11SelectionChunkBytes = 256 * 1024;

// Owns CLIPBOARD or PRIMARY on an X server and serves a fixed content to
// every client that asks, on a connection and with a window of its own, read
// through a socket notifier: it needs QtCore and xcb alone, so a program
// without windows or the toolkit's GUI can keep a selection.
//
// It answers TARGETS (TARGETS, TIMESTAMP, MULTIPLE and the targets of each
// type, x11SelectionTargetsFor()'s, the first type that claims a target
// serving it), TIMESTAMP (the time it took the selection), MULTIPLE, and each
// offered target with the type's bytes unchanged, in a property typed as the
// target. A request whose property is None is answered in the property named
// by its target, as for clients older than the conventions. Requests for
// another selection, from before the owner took the selection, or after it
// lost it are refused. Any client can send events of its making: a request
// for another owner's window or without a requestor is not answered, and a
// SelectionClear counts only once the server names another owner. At most
// 256 events are handled in one pass of the event loop.
//
// Content over the chunk size goes by INCR. Any number of requestors are
// served at once, each transfer told apart by window and property; none waits
// for another. A requestor that takes nothing for the clipboard's write
// silence limit (ClipboardTimeouts::pipeWriteSilenceMs), or whose window goes
// away, has its transfer abandoned, and costs the others nothing.
class X11SelectionOwner : public QObject
{
    Q_OBJECT
public:
    explicit X11SelectionOwner(QObject *parent = nullptr);
    ~X11SelectionOwner() override;
    Q_DISABLE_COPY(X11SelectionOwner)

    // Connects to displayName (DISPLAY when empty) and makes ready to own
    // selection with content, without taking it yet: take() then asks the
    // server for its time and the selection alone. Returns false,
    // with a warning, when the server cannot be reached, content offers no
    // type or the owner was prepared before; one owner takes one selection
    // once.
    bool prepare(X11Selection selection, const QList<X11SelectionContent> &content,
                 const QByteArray &displayName = QByteArray());
    // Takes the prepared selection from whoever holds it and serves the
    // content from then on; false, with a warning, when nothing is
    // prepared, it was taken before, or the server gave the selection to
    // another client.
    bool take();

    // Whether the selection is still this owner's.
    bool owns() const { return m_owned; }

Q_SIGNALS:
    // Another client took the selection, or the X server went away. Emitted
    // once, from the event loop; transfers under way go on to their end.
    void lost();
    // After lost(), once no transfer is left: the owner has nothing more to
    // do. A receiver of either signal may delete the owner.
    void finished();

private:
    struct Transfer;

    void processEvents();
    void scheduleWakeUp();
    void flush();
    void handleRequest(const void *event);
    void handleClear(const void *event);
    void handlePropertyNotify(const void *event);
    void handleError(const void *error);
    // Writes the answer for target into property of requestor, or starts an
    // INCR transfer; false when the target is not served.
    bool convert(uint32_t requestor, uint32_t target, uint32_t property);
    // Converts each pair of the list in property; false when it holds no list.
    bool convertMultiple(uint32_t requestor, uint32_t property);
    // Answers a request, echoing its fields; property None refuses it.
    void sendNotify(uint32_t requestor, uint32_t selection, uint32_t target, uint32_t property, uint32_t time);
    void sendNextChunk(Transfer &transfer);
    // Ends the transfers on window (to property, or all when it is 0),
    // giving the reason in the debug output when they did not finish.
    void abandon(uint32_t window, uint32_t property, const char *reason);
    void removeTransfer(std::size_t index);
    void checkSilence();
    void restartSilenceTimer();
    void loseSelection();
    void disconnectFromServer();

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_selection = 0;
    uint32_t m_acquired = 0;
    bool m_owned = false;
    bool m_prepared = false;
    bool m_taken = false;
    bool m_finished = false;
    QByteArray m_selectionName;
    uint32_t m_targetsAtom = 0;
    uint32_t m_timestampAtom = 0;
    uint32_t m_multipleAtom = 0;
    uint32_t m_incrAtom = 0;
    uint32_t m_atomPairAtom = 0;
    uint32_t m_stampAtom = 0;
    QList<X11SelectionContent> m_content;
    // The targets served, in the order TARGETS lists them, each with the
    // index of its content.
    QList<std::pair<uint32_t, int>> m_offered;
    std::vector<Transfer> m_transfers;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer *m_silenceTimer;
    QTimer *m_nextWakeUp;
    QElapsedTimer m_clock;
    int m_chunkBytes = x11SelectionChunkBytes;
    int m_eventDepth = 0;
};

// Whether a clipboard manager takes selection's content over when its owner
// exits: only the clipboard (managers keep no primary selection), and only
// while some client owns CLIPBOARD_MANAGER on connection's server. There the
// toolkit hands its clipboard over at exit (SAVE_TARGETS) and no keeper is
// needed. False on a broken or null connection.
bool x11ClipboardManagerKeeps(xcb_connection_t *connection, X11Selection selection);

// Whether the server names a window of connection as selection's owner: the
// server's word, which stands before the client has seen a SelectionClear.
// False on a broken or null connection.
bool x11OwnedBy(xcb_connection_t *connection, X11Selection selection);

} // namespace SolvaneClipboard

#endif
