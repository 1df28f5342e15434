// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardread_p.h"

#include "clipboardbackend_p.h"
#include "ownercontent_p.h"

#include <QMetaObject>
#include <QMimeData>

#include <utility>

namespace SolvaneClipboard {

PendingRead::PendingRead(QObject *owner, qint64 maximumSize, QClipboard::Mode mode, const QString &mimeType,
                         const QObject *context, VelSystemClipboard::ReadCallback callback)
    : QObject(owner),
      m_mode(mode),
      m_mimeType(mimeType),
      m_maximumSize(maximumSize),
      m_hasContext(context != nullptr),
      m_context(context),
      m_callback(std::move(callback)),
      m_result(mode, mimeType, VelClipboardReadResult::Failed)
{
    if (context) {
        // Cancelling closes what the backend opened for the read at once,
        // not when the event loop next runs.
        connect(context, &QObject::destroyed, this, [this] {
            m_done = true;
            releaseChildren();
            deleteLater();
        });
    }
}

PendingRead::~PendingRead() = default;

void PendingRead::finish(VelClipboardReadResult::Status status, const QByteArray &data, const ReadFailure &failure)
{
    if (m_done) {
        return;
    }
    m_done = true;
    const bool failed = status == VelClipboardReadResult::Failed;
    m_result = VelClipboardReadResult(
        m_mode, m_mimeType, status, status == VelClipboardReadResult::Data ? data : QByteArray(),
        failed ? failure.error : VelClipboardReadResult::NoError, failed ? failure.text : QString());
    // Never from inside read(), and never from inside a backend's handler
    // that the callback could re-enter: always through the event loop.
    QMetaObject::invokeMethod(this, &PendingRead::deliver, Qt::QueuedConnection);
}

void PendingRead::fail(const ReadFailure &failure)
{
    finish(VelClipboardReadResult::Failed, QByteArray(), failure);
}

void PendingRead::abandon(const ReadFailure &failure)
{
    fail(failure);
    releaseChildren();
}

void PendingRead::releaseChildren()
{
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

void PendingRead::deliver()
{
    // Delete first: a callback that starts another read or drops the
    // clipboard finds this one gone from the clipboard's children.
    const VelSystemClipboard::ReadCallback callback = std::move(m_callback);
    const VelClipboardReadResult result = m_result;
    const bool contextGone = m_hasContext && !m_context;
    delete this;
    if (!contextGone && callback) {
        callback(result);
    }
}

void finishFromMimeData(PendingRead *read, const QMimeData *mime)
{
    if (!mime) {
        read->finish(VelClipboardReadResult::NoSuchType);
        return;
    }
    // Content set by this process holds text and images rather than their
    // encodings (an image is a QImage: data() of its type is empty), so it
    // answers with the types and bytes it is served to other clients as:
    // explicit-charset text, PNG for the toolkit's image type and the image
    // formats. That decision is the data-control source's, taken first.
    OwnContent held(const_cast<QMimeData *>(mime));
    held.toolkitOwns = true;
    if (held.offers(read->mimeType())) {
        held.finishRead(read);
        return;
    }
    // A type the toolkit's view of another client's content converts to
    // without listing it.
    if (mime->hasFormat(read->mimeType())) {
        finishWithLocalBytes(read, mime->data(read->mimeType()));
        return;
    }
    read->finish(VelClipboardReadResult::NoSuchType);
}

void finishWithLocalBytes(PendingRead *read, const QByteArray &bytes)
{
    if (bytes.size() > read->maximumSize()) {
        read->fail({VelClipboardReadResult::TooLarge, QStringLiteral("the content is larger than the read's limit")});
        return;
    }
    read->finish(VelClipboardReadResult::Data, bytes.isNull() ? QByteArray("") : bytes);
}

void finishFromMimeDataLater(PendingRead *read, const ClipboardBackend *clipboard)
{
    QMetaObject::invokeMethod(
        read,
        [read, clipboard] {
            if (!read->isDone()) {
                finishFromMimeData(read, clipboard->mimeData(read->mode()));
            }
        },
        Qt::QueuedConnection);
}

QByteArray selectionName(QClipboard::Mode mode)
{
    switch (mode) {
    case QClipboard::Clipboard:
        break;
    case QClipboard::Selection:
        return QByteArrayLiteral("primary selection");
    case QClipboard::FindBuffer:
        return QByteArrayLiteral("find buffer");
    }
    return QByteArrayLiteral("clipboard");
}

} // namespace SolvaneClipboard
