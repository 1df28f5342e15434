// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef IMAGEENCODING_P_H
#define IMAGEENCODING_P_H

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <memory>

namespace SolvaneClipboard {

// One image encoded in one format on a worker thread, for the readers of own
// content: a large image takes seconds to encode (an XPM of 2048 x 2048
// several), which the GUI thread must not spend. The encoder works on its own
// copy of the image and its own buffer and touches nothing else, so the
// content may go meanwhile. The bytes come back on the thread that started
// the encoding, through its event loop, as finished(); once this object is
// gone they are dropped. An encoding cannot be stopped midway: one that has
// started runs to its end, one still queued is skipped.
class ImageEncoding : public QObject
{
    Q_OBJECT
public:
    // Starts encoding image (a QImage, never a QPixmap: only the GUI thread
    // may use those) as format ("PNG", "XPM", ...). When the last holder
    // lets go, nothing is emitted any more.
    static std::shared_ptr<ImageEncoding> start(const QImage &image, const QByteArray &format);
    // The bytes of image in format, made on the caller's thread (empty when
    // the codec failed): what the worker of start() makes, for a caller
    // that cannot wait for the event loop (content handed over at exit).
    static QByteArray encode(const QImage &image, const QByteArray &format);
    ~ImageEncoding() override;
    Q_DISABLE_COPY(ImageEncoding)

Q_SIGNALS:
    // The encoded bytes, empty when the codec failed. Emitted once.
    void finished(const QByteArray &bytes);

private:
    ImageEncoding();
    static void release(ImageEncoding *encoding);
    // From now on the worker's bytes are dropped.
    void detach();

    struct Link;
    std::shared_ptr<Link> m_link;
    bool m_emitting = false;
};

// The most bytes one content keeps of its image encodings for later
// readers, and the value for tests (pattern of clipboardTimeouts()).
constexpr qint64 defaultKeptEncodingBytes = qint64(64) << 20;
qint64 keptEncodingBytes();
// Call it from the thread that uses the clipboard, before it does.
void setKeptEncodingBytesForTesting(qint64 bytes);

} // namespace SolvaneClipboard

#endif
