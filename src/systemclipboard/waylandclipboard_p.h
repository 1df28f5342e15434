#ifndef WAYLANDCLIPBOARD_P_H
#define WAYLANDCLIPBOARD_P_H

#include "velsystemclipboard.h"

#include <array>
#include <memory>

class DataControlDevice;
class DataControlManager;
class DataControlOffer;
class DataControlSource;
class KeyboardFocusWatcher;
struct DataControlProtocol;
struct WaylandClipboardGlobals;
struct OwnContent;
struct wl_display;
struct wl_registry;

namespace SolvaneClipboard {
class PendingRead;
}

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
// keyboard focus.
class WaylandClipboard : public VelSystemClipboard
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
    // The protocol bound, or null.
    const DataControlProtocol *protocol() const;

    void setMimeData(QMimeData *mime, QClipboard::Mode mode) override;
    void clear(QClipboard::Mode mode) override;
    const QMimeData *mimeData(QClipboard::Mode mode) const override;

private:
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
    void handToToolkit(QClipboard::Mode mode);
    void selectionOffered(QClipboard::Mode mode, std::shared_ptr<DataControlOffer> offer);
    void sourceCancelled(QClipboard::Mode mode, const DataControlSource *source);
    void gainedFocus();
    void dataControlLost();
    // read(): own content and the toolkit's from this process, foreign
    // content through its offer, without waiting.
    void startRead(SolvaneClipboard::PendingRead *read);
    void cancelReads();

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    std::unique_ptr<WaylandClipboardGlobals> m_globals;
    std::unique_ptr<KeyboardFocusWatcher> m_keyboardFocusWatcher;
    std::unique_ptr<DataControlManager> m_manager;
    std::unique_ptr<DataControlDevice> m_device;
    // Indexed by QClipboard::Mode.
    std::array<ModeRecord, 3> m_modes;
    bool m_starting = true;
};

#endif
