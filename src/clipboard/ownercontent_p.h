// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef OWNERCONTENT_P_H
#define OWNERCONTENT_P_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace SolvaneClipboard {

class ImageEncoding;
class PendingRead;

// Content this process set, shared by the modes and sources that hold the
// same QMimeData, so that setting one object twice or for both modes
// deletes it once, when the last holder lets go. Once the toolkit clipboard
// has it too, the toolkit deletes it and the holders only watch it.
struct OwnContent
{
    explicit OwnContent(QMimeData *mimeData) : data(mimeData) { }
    // Content handed over as the bytes of each type (what the clipboard
    // keeper holds): offered as exactly those types, in that order, and
    // served as exactly those bytes, never converted or encoded.
    explicit OwnContent(const QList<std::pair<QString, QByteArray>> &prepared);
    ~OwnContent();
    OwnContent(const OwnContent &) = delete;
    OwnContent &operator=(const OwnContent &) = delete;

    // Hands deliver the bytes served for requested (empty once data is
    // gone): at once when they need no encoding or are kept, else once a
    // worker has encoded the image, on this thread through its event loop,
    // unless context has gone by then. Until then context keeps the
    // encoding going, even when this content goes meanwhile: a reader that
    // asked gets what it asked for. Every request of a format while it is
    // encoded shares the one encoding; what is kept for later readers is
    // bounded by keptEncodingBytes().
    void serve(const QString &requested, QObject *context, std::function<void(const QByteArray &)> deliver);
    // The bytes serve() delivers for requested, made now on this thread: an
    // image is encoded while the caller waits. For a caller that cannot
    // wait for the event loop (the hand-over at exit).
    QByteArray servedNow(const QString &requested);
    // The types the content is offered to other clients as, in order.
    QStringList offeredTypes() const;
    // Whether the content is offered to other clients as type.
    bool offers(const QString &type) const;
    // Finishes read as another client's read of the same type would end:
    // NoSuchType unless the content offers() that type, else the bytes
    // serve() serves.
    void finishRead(PendingRead *read);

    QPointer<QMimeData> data;
    bool toolkitOwns = false;

private:
    void keep(const QString &key, const QByteArray &bytes);
    // Content made from prepared bytes: its types; the bytes are in
    // m_encoded under their data keys.
    bool m_prepared = false;
    QStringList m_preparedTypes;

    // By what is served (a type of the content, or an image format), so
    // requests answered alike share one entry: the bytes kept, what the
    // kept image encodings hold, and the encodings under way.
    QHash<QString, QByteArray> m_encoded;
    qint64 m_keptImageBytes = 0;
    QHash<QString, std::shared_ptr<ImageEncoding>> m_encoding;
    // The image those encode, while any does.
    QImage m_image;
    // The context of this content's own connections to its encodings.
    QObject m_receiver;
};

} // namespace SolvaneClipboard

#endif
