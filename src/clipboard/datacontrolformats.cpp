// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "datacontrolformats_p.h"

#include "clipboardread_p.h"
#include "solvane_debug_p.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace SolvaneClipboard {

namespace {

// "image/<name>" for every toolkit image format, with "image/png" first: PNG
// is the type every peer understands, so it is what peers should pick.
QStringList imageMimeFormats(const QList<QByteArray> &imageFormats)
{
    QStringList formats;
    formats.reserve(imageFormats.size());
    for (const QByteArray &format : imageFormats) {
        formats.append(QLatin1String("image/") + QString::fromLatin1(format).toLower());
    }
    const auto pngIndex = formats.indexOf(QStringLiteral("image/png"));
    if (pngIndex > 0) {
        formats.move(pngIndex, 0);
    }
    return formats;
}

// Built on every use: the available codecs are the toolkit's business.
QStringList readerImageFormats()
{
    return imageMimeFormats(QImageReader::supportedImageFormats());
}

QStringList writerImageFormats()
{
    return imageMimeFormats(QImageWriter::supportedImageFormats());
}

// The format name of an image MIME type for the codecs: "image/png" gives "PNG".
QByteArray imageFormatName(const QString &mimeType)
{
    return mimeType.mid(mimeType.indexOf(QLatin1Char('/')) + 1).toLatin1().toUpper();
}

QString plainText()
{
    return QStringLiteral("text/plain");
}

} // namespace

QString DataControlFormats::utf8Text()
{
    return QStringLiteral("text/plain;charset=utf-8");
}

QString DataControlFormats::qtImage()
{
    return QStringLiteral("application/x-qt-image");
}

bool DataControlFormats::containsImageData(const QStringList &receivedFormats)
{
    if (receivedFormats.contains(qtImage())) {
        return true;
    }
    const QStringList readerFormats = readerImageFormats();
    for (const QString &format : receivedFormats) {
        if (readerFormats.contains(format)) {
            return true;
        }
    }
    return false;
}

bool DataControlFormats::hasFormat(const QStringList &receivedFormats, const QString &mimeType)
{
    if (mimeType == plainText() && receivedFormats.contains(utf8Text())) {
        return true;
    }
    if (receivedFormats.contains(mimeType)) {
        return true;
    }
    if (containsImageData(receivedFormats)) {
        return mimeType == qtImage() || writerImageFormats().contains(mimeType);
    }
    return false;
}

QString DataControlFormats::requestedType(const QStringList &receivedFormats, const QString &mimeType)
{
    if (receivedFormats.contains(mimeType)) {
        return mimeType;
    }
    if (mimeType == plainText() && receivedFormats.contains(utf8Text())) {
        return utf8Text();
    }
    if (mimeType == qtImage()) {
        const QStringList writerFormats = writerImageFormats();
        for (const QString &format : receivedFormats) {
            if (writerFormats.contains(format)) {
                return format;
            }
        }
        return QStringLiteral("image/png");
    }
    return QString();
}

QString DataControlFormats::readType(const QStringList &receivedFormats, const QString &mimeType)
{
    // Nothing converted: a type the owner does not list has no bytes of its own.
    const QString requested = requestedType(receivedFormats, mimeType);
    return hasFormat(receivedFormats, mimeType) && receivedFormats.contains(requested) ? requested : QString();
}

bool DataControlFormats::imageSizeAllowed(const QSize &size)
{
    return !size.isEmpty() && qint64(size.width()) * size.height() <= maximumImagePixels;
}

QVariant DataControlFormats::convertReceived(const QString &mimeType, const QString &requested, const QByteArray &data,
                                             QClipboard::Mode mode)
{
    if (mimeType == qtImage()) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, imageFormatName(requested));
        // The size comes from the header alone. A small file can announce an
        // image of gigabytes, which the decoder would allocate and fill
        // first; refuse it unread. A codec that cannot tell the size up
        // front is left to fail or succeed on its own.
        const QSize size = reader.size();
        if (size.isValid() && !imageSizeAllowed(size)) {
            qCWarning(SOLVANE_LOG, "Clipboard: the owner of the %s sent an %s of %d x %d pixels, too large to decode",
                      selectionName(mode).constData(), qPrintable(requested), size.width(), size.height());
            return QVariant();
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            return image;
        }
    }
    return data;
}

QStringList DataControlFormats::offeredTypes(const QStringList &formats, bool hasText, bool hasImage)
{
    QStringList types;
    for (const QString &format : formats) {
        if (!types.contains(format)) {
            types.append(format);
        }
    }
    // Peers ask for text with an explicit charset; the toolkit stores it as
    // plain "text/plain".
    if (hasText && !types.contains(utf8Text())) {
        types.append(utf8Text());
    }
    if (hasImage) {
        const QStringList imageFormats = writerImageFormats();
        for (const QString &format : imageFormats) {
            if (!types.contains(format)) {
                types.append(format);
            }
        }
    }
    return types;
}

DataControlFormats::Served DataControlFormats::served(const QStringList &formats, bool hasImage,
                                                      const QString &requested)
{
    Served answer;
    if (hasImage && requested == qtImage()) {
        answer.kind = Served::Image;
        answer.imageFormat = QByteArrayLiteral("PNG");
        return answer;
    }
    // Only types the image writers produce are encoded; any other type is
    // the content's own, if it has one.
    if (hasImage && !formats.contains(requested) && writerImageFormats().contains(requested)) {
        answer.kind = Served::Image;
        answer.imageFormat = imageFormatName(requested);
        return answer;
    }
    answer.type = requested;
    if (requested == utf8Text() && !formats.contains(utf8Text())) {
        answer.type = plainText();
    }
    return answer;
}

} // namespace SolvaneClipboard
