// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDREAD_P_H
#define CLIPBOARDREAD_P_H

#include "velsystemclipboard.h"

#include <QObject>
#include <QPointer>

class QMimeData;

namespace SolvaneClipboard {

class ClipboardBackend;

// Why a read failed, for code and for people: the place that decides the
// cause gives both, so that they cannot disagree.
struct ReadFailure
{
    VelClipboardReadResult::Error error = VelClipboardReadResult::UnknownError;
    QString text;
};

// One VelSystemClipboard::read() in flight. The clipboard's backend owns it
// until it has delivered its result or its context has gone. Whatever a
// backend opens for the read (a pipe, a notifier, a timer) it makes a child
// of this object, so that cancelling the read closes it.
class PendingRead : public QObject
{
    Q_OBJECT
public:
    // maximumSize: the clipboard's maximumReadSize() when the read starts.
    PendingRead(QObject *owner, qint64 maximumSize, QClipboard::Mode mode, const QString &mimeType,
                const QObject *context, VelSystemClipboard::ReadCallback callback);
    ~PendingRead() override;
    Q_DISABLE_COPY(PendingRead)

    QClipboard::Mode mode() const { return m_mode; }
    QString mimeType() const { return m_mimeType; }
    // The clipboard's maximumReadSize() when the read started.
    qint64 maximumSize() const { return m_maximumSize; }
    // The result is on its way, or the context has gone: nothing more to do.
    bool isDone() const { return m_done; }

    // Hands the result to the callback through the event loop, once; later
    // calls do nothing. The read deletes itself after delivering it, and its
    // children with it.
    void finish(VelClipboardReadResult::Status status, const QByteArray &data = QByteArray(),
                const ReadFailure &failure = ReadFailure());
    void fail(const ReadFailure &failure);
    // Fails the read and closes what the backend opened for it now, for a
    // backend that loses what those children depend on (its connection).
    void abandon(const ReadFailure &failure);

private:
    void releaseChildren();
    void deliver();

    QClipboard::Mode m_mode;
    QString m_mimeType;
    qint64 m_maximumSize;
    bool m_hasContext;
    QPointer<const QObject> m_context;
    VelSystemClipboard::ReadCallback m_callback;
    VelClipboardReadResult m_result;
    bool m_done = false;
};

// Finishes read with the bytes of its type in mime, which this process holds
// (own content, or the toolkit clipboard's): what OwnContent serves for it
// to other clients (the text as "text/plain;charset=utf-8", an image encoded
// as PNG for "application/x-qt-image" and in the image formats), else the
// bytes of a type mime has; NoSuchType when mime is null or neither.
void finishFromMimeData(PendingRead *read, const QMimeData *mime);

// Finishes read with bytes this process holds: Data, or a failure when they
// exceed the read's limit, which binds local content as it binds an owner.
void finishWithLocalBytes(PendingRead *read, const QByteArray &bytes);

// Finishes read from the event loop with the clipboard's own view of the
// content (clipboard->mimeData()): for backends, and modes, without reads of
// their own.
void finishFromMimeDataLater(PendingRead *read, const ClipboardBackend *clipboard);

// What the clipboard's messages call a mode: "clipboard", "primary
// selection", "find buffer".
QByteArray selectionName(QClipboard::Mode mode);

} // namespace SolvaneClipboard

#endif
