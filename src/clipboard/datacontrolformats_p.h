// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLFORMATS_P_H
#define DATACONTROLFORMATS_P_H

#include <QByteArray>
#include <QClipboard>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

// The type and byte decisions of the Wayland clipboard, apart from any
// protocol object: what an offer of a list of MIME types allows, which type
// to ask its owner for, how received bytes become the reader's value, and
// what own content offers and serves. Pure functions (the image codecs
// available to the toolkit aside), so that they are checked without a
// compositor.
namespace SolvaneClipboard::DataControlFormats {

QString utf8Text();
QString qtImage();

// Whether the list holds an image the toolkit can decode.
bool containsImageData(const QStringList &receivedFormats);
// Whether mimeType can be read from an offer of that list, directly or converted.
bool hasFormat(const QStringList &receivedFormats, const QString &mimeType);
// The type to request from the owner when mimeType is read, or an empty
// string when it cannot be read from an offer of that list.
QString requestedType(const QStringList &receivedFormats, const QString &mimeType);
// The type to request when VelSystemClipboard::read() asks for mimeType,
// which hands out the owner's bytes as they are: requestedType() when the
// offer lists it, else an empty string (no such type).
QString readType(const QStringList &receivedFormats, const QString &mimeType);
// The most pixels a received image may announce: 8192 x 8192, 256 MiB once
// decoded at four bytes a pixel.
constexpr qint64 maximumImagePixels = qint64(8192) * 8192;
// Whether an image of that size is decoded (false for an empty size).
bool imageSizeAllowed(const QSize &size);
// The value for the reader of mimeType, from the bytes received as requested:
// an image decoded from them (none when its header announces a size
// imageSizeAllowed() refuses), or the bytes. mode names the selection in
// the warning.
QVariant convertReceived(const QString &mimeType, const QString &requested, const QByteArray &data,
                         QClipboard::Mode mode);

// The types own content is offered as: its own formats, the explicit-charset
// text type when it has text, and every type the image writers produce when
// it has an image (PNG first), each once.
QStringList offeredTypes(const QStringList &formats, bool hasText, bool hasImage);

// How a request for one type of own content is answered.
struct Served
{
    enum Kind {
        Data, // the content's bytes of `type`
        Image // the content's image, encoded as `imageFormat`
    };
    Kind kind = Data;
    QString type;
    QByteArray imageFormat;
};
// Text types are served from the text and image types from the image, so
// content holding both gives each reader what it asked for.
Served served(const QStringList &formats, bool hasImage, const QString &requested);

} // namespace SolvaneClipboard::DataControlFormats

#endif
