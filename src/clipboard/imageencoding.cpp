// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "imageencoding_p.h"

#include "solvane_debug_p.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <mutex>

namespace SolvaneClipboard {

namespace {

qint64 &keptEncodingBytesInForce()
{
    static qint64 bytes = defaultKeptEncodingBytes;
    return bytes;
}

// The encoders' threads. At most two: a reader asking for every offered
// type at once gets them one after the other per thread, not a core each,
// while a slow format (XPM) holds up one thread only, not the PNG nearly
// every reader asks for. Never deleted: a pool waits for its running tasks when it goes, and
// an encoding cannot be stopped midway, so an application quitting while
// one runs would wait for it (for an XPM of 4096 x 4096, most of a minute).
// Left alone, a worker still encoding at exit ends with the process; it
// holds only its own image, buffer and codec, and hands nothing back once
// its ImageEncoding has gone, which the clipboard's destruction sees to.
// Threads stay once started, idle: each holds a descriptor (its event
// dispatcher's), and one that expired would close it at a moment nobody
// chose, in the middle of whatever the application counts.
QThreadPool *encoders()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return pool;
}

} // namespace

// What the worker shares with its ImageEncoding: the object to hand the
// bytes to, which detach() clears under the lock when the last holder lets
// go. The worker posts to it under the same lock, so the object is never
// deleted between the check and the post; the post itself checks again, and
// one to an object deleted meanwhile is dropped with it by the event loop.
struct ImageEncoding::Link
{
    std::mutex mutex;
    ImageEncoding *target = nullptr;
};

ImageEncoding::ImageEncoding() : m_link(std::make_shared<Link>())
{
    m_link->target = this;
}

ImageEncoding::~ImageEncoding()
{
    detach();
}

void ImageEncoding::detach()
{
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->target = nullptr;
}

void ImageEncoding::release(ImageEncoding *encoding)
{
    // Detached at once, so that nothing comes back even when the event loop
    // has ended and a deferred deletion would never run; deleted at once
    // unless the last holder lets go from inside finished().
    encoding->detach();
    if (encoding->m_emitting) {
        encoding->deleteLater();
    } else {
        delete encoding;
    }
}

std::shared_ptr<ImageEncoding> ImageEncoding::start(const QImage &image, const QByteArray &format)
{
    std::shared_ptr<ImageEncoding> encoding(new ImageEncoding, &ImageEncoding::release);
    const std::shared_ptr<Link> link = encoding->m_link;
    QRunnable *task = QRunnable::create([link, image, format] {
        {
            // Queued behind others, and nobody waits for it any more.
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (!link->target) {
                return;
            }
        }
        // Where a paste of an image takes long, these two lines tell which
        // format cost the time.
        qCDebug(SOLVANE_LOG, "Clipboard: encoding an image of %dx%d as %s", image.width(), image.height(),
                format.constData());
        QElapsedTimer encodingTime;
        encodingTime.start();
        const QByteArray bytes = encode(image, format);
        bool handedBack = false;
        {
            const std::lock_guard<std::mutex> lock(link->mutex);
            handedBack = link->target != nullptr;
            if (handedBack) {
                QMetaObject::invokeMethod(
                    link->target,
                    [link, bytes] {
                        ImageEncoding *target;
                        {
                            const std::lock_guard<std::mutex> targetLock(link->mutex);
                            target = link->target;
                        }
                        // Let go of before the post arrived.
                        if (!target) {
                            return;
                        }
                        target->m_emitting = true;
                        Q_EMIT target->finished(bytes);
                        target->m_emitting = false;
                    },
                    Qt::QueuedConnection);
            }
        }
        qCDebug(SOLVANE_LOG, "Clipboard: encoded an image as %s in %lld ms, %lld bytes, %s", format.constData(),
                qint64(encodingTime.elapsed()), qint64(bytes.size()),
                handedBack ? "handed back" : "dropped: nobody waits for it any more");
    });
    encoders()->start(task);
    return encoding;
}

QByteArray ImageEncoding::encode(const QImage &image, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format.constData())) {
        bytes.clear();
    }
    return bytes;
}

qint64 keptEncodingBytes()
{
    return keptEncodingBytesInForce();
}

void setKeptEncodingBytesForTesting(qint64 bytes)
{
    keptEncodingBytesInForce() = bytes;
}

} // namespace SolvaneClipboard
