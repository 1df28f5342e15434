// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDBACKEND_P_H
#define CLIPBOARDBACKEND_P_H

#include "velsystemclipboard.h"

#include <QObject>

class QMimeData;

namespace SolvaneClipboard {

class PendingRead;

// What VelSystemClipboard forwards to: one implementation per way of
// reaching the system clipboard (the toolkit's, data-control, the X11
// reader beside the toolkit). The public object owns its backend as a
// child and re-emits its changed(); a slot of that may delete the public
// object, and the backend with it, so a backend that emits changed() must
// check that it is still alive afterwards before it touches itself.
class ClipboardBackend : public QObject
{
    Q_OBJECT
public:
    ~ClipboardBackend() override;
    Q_DISABLE_COPY(ClipboardBackend)

    // See VelSystemClipboard::setMimeData(), clear() and mimeData().
    virtual void setMimeData(QMimeData *mime, QClipboard::Mode mode) = 0;
    virtual void clear(QClipboard::Mode mode) = 0;
    virtual const QMimeData *mimeData(QClipboard::Mode mode) const = 0;
    // Starts read, which is a child of this object; it must not call back
    // before it returns (PendingRead::finish() delivers through the event
    // loop anyway). By default the read gets this process's view of the
    // content, mimeData(), from the event loop.
    virtual void startRead(PendingRead *read);

    // See VelSystemClipboard::keepAfterExit() and setKeepAfterExit(): the
    // choice is kept here, the hand-over at exit is the backend's.
    bool keepAfterExit(QClipboard::Mode mode) const;
    bool setKeepAfterExit(QClipboard::Mode mode, bool keep);

    // VelSystemClipboard::maximumReadSize(), already clamped.
    qint64 maximumReadSize() const { return m_maximumReadSize; }
    void setMaximumReadSize(qint64 bytes) { m_maximumReadSize = bytes; }

Q_SIGNALS:
    void changed(QClipboard::Mode mode);

protected:
    explicit ClipboardBackend(QObject *parent);
    // Whether a keeper can take this backend's content of mode when the
    // application exits; none by default.
    virtual bool canKeepAfterExit(QClipboard::Mode mode) const;

private:
    qint64 m_maximumReadSize = VelSystemClipboard::defaultMaximumReadSize;
    // By mode: the clipboard and the primary selection.
    bool m_keepAfterExit[2] = {false, false};
};

} // namespace SolvaneClipboard

#endif
