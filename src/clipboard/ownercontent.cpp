// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "ownercontent_p.h"

#include "clipboardread_p.h"
#include "datacontrolformats_p.h"
#include "imageencoding_p.h"

#include <QVariant>

namespace SolvaneClipboard {

namespace {

// By what is served, so requests answered alike share one entry.
QString keyOf(const DataControlFormats::Served &served)
{
    return served.kind == DataControlFormats::Served::Data
        ? QLatin1String("data:") + served.type
        : QLatin1String("image:") + QString::fromLatin1(served.imageFormat);
}

QString dataKey(const QString &type)
{
    return keyOf({DataControlFormats::Served::Data, type, QByteArray()});
}

} // namespace

OwnContent::OwnContent(const QList<std::pair<QString, QByteArray>> &prepared) : m_prepared(true)
{
    for (const auto &typed : prepared) {
        m_preparedTypes.append(typed.first);
        m_encoded.insert(dataKey(typed.first), typed.second);
    }
}

OwnContent::~OwnContent()
{
    if (!toolkitOwns) {
        delete data.data();
    }
}

void OwnContent::serve(const QString &requested, QObject *context, std::function<void(const QByteArray &)> deliver)
{
    if (m_prepared) {
        deliver(servedNow(requested));
        return;
    }
    // The toolkit may have deleted content it was handed meanwhile.
    const QMimeData *mime = data;
    if (!mime) {
        m_encoded.clear();
        m_keptImageBytes = 0;
        m_encoding.clear();
        m_image = QImage();
        deliver(QByteArray());
        return;
    }
    // Encoding is the costly part of serving (a large image takes longer to
    // encode than to write), and every reader of the same content gets the
    // same bytes: make them once. Own content is not to be changed once set.
    const DataControlFormats::Served served = DataControlFormats::served(mime->formats(), mime->hasImage(), requested);
    const QString key = keyOf(served);
    // Bytes that need no encoding, or are kept, are at hand.
    if (served.kind == DataControlFormats::Served::Data || m_encoded.contains(key)) {
        deliver(servedNow(requested));
        return;
    }
    // Images are encoded by a worker: an encoding takes seconds for a large
    // image in a slow format, during which a reader would hold the GUI
    // thread. What stays here is the image's copy out of the data: a shared
    // reference for a QImage, one conversion of the pixels for a QPixmap
    // (which only this thread may touch), made once for all the encodings
    // under way at the same time.
    std::shared_ptr<ImageEncoding> encoding = m_encoding.value(key);
    if (!encoding) {
        if (m_image.isNull()) {
            m_image = qvariant_cast<QImage>(mime->imageData());
        }
        encoding = ImageEncoding::start(m_image, served.imageFormat);
        m_encoding.insert(key, encoding);
        QObject::connect(encoding.get(), &ImageEncoding::finished, &m_receiver, [this, key](const QByteArray &bytes) {
            m_encoding.remove(key);
            if (m_encoding.isEmpty()) {
                m_image = QImage();
            }
            keep(key, bytes);
        });
    }
    // The connection holds the encoding for the reader: it goes with
    // context, or with the encoding once nobody else holds it.
    QObject::connect(encoding.get(), &ImageEncoding::finished, context,
                     [deliver = std::move(deliver), encoding](const QByteArray &bytes) {
                         deliver(bytes);
                     });
}

void OwnContent::keep(const QString &key, const QByteArray &bytes)
{
    // Past the bound an encoding is served to the readers that waited for it
    // and then not kept: a later reader of that format has it made again,
    // by a worker, which costs processor time but no GUI thread time. The
    // encodings kept first stay: they are the likely ones (PNG, which
    // nearly every reader asks for, comes first), and dropping them for the
    // rare large one (an XPM of a screenshot holds about 90 MB) would make
    // the common reader pay instead.
    if (m_keptImageBytes + bytes.size() > keptEncodingBytes()) {
        return;
    }
    m_keptImageBytes += bytes.size();
    m_encoded.insert(key, bytes);
}

QByteArray OwnContent::servedNow(const QString &requested)
{
    if (m_prepared) {
        return m_encoded.value(dataKey(requested));
    }
    const QMimeData *mime = data;
    if (!mime) {
        return QByteArray();
    }
    // The decision and the kept bytes of serve(), so that the bytes are
    // the ones a reader gets.
    const DataControlFormats::Served served = DataControlFormats::served(mime->formats(), mime->hasImage(), requested);
    const QString key = keyOf(served);
    const auto cached = m_encoded.constFind(key);
    if (cached != m_encoded.constEnd()) {
        return *cached;
    }
    if (served.kind == DataControlFormats::Served::Data) {
        QByteArray bytes = mime->data(served.type);
        m_encoded.insert(key, bytes);
        return bytes;
    }
    const QImage image = m_image.isNull() ? qvariant_cast<QImage>(mime->imageData()) : m_image;
    QByteArray bytes = ImageEncoding::encode(image, served.imageFormat);
    keep(key, bytes);
    return bytes;
}

QStringList OwnContent::offeredTypes() const
{
    if (m_prepared) {
        return m_preparedTypes;
    }
    const QMimeData *mime = data;
    return mime ? DataControlFormats::offeredTypes(mime->formats(), mime->hasText(), mime->hasImage()) : QStringList();
}

bool OwnContent::offers(const QString &type) const
{
    return offeredTypes().contains(type);
}

void OwnContent::finishRead(PendingRead *read)
{
    // What the source offers, and the bytes it serves: this process reads
    // its own content exactly as another client would.
    const QString type = read->mimeType();
    if (!offers(type)) {
        read->finish(VelClipboardReadResult::NoSuchType);
        return;
    }
    serve(type, read, [read](const QByteArray &bytes) {
        finishWithLocalBytes(read, bytes);
    });
}

} // namespace SolvaneClipboard
