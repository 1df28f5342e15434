// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Clipboard content under Wayland: the MIME type list another client offers,
// the type the application asks for, and the bytes the owner writes into the
// pipe. The type decisions must agree with each other, the bytes must arrive
// through the pipe unchanged, and only an image request may turn them into
// anything but themselves. The same list, taken as the formats of own
// content, checks what is offered and served for a request of that type.
#include "datacontrolformats_p.h"
#include "datacontrolpipe_p.h"
#include "fuzzcheck.h"
#include "velsystemclipboard.h"

#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace DataControlFormats = SolvaneClipboard::DataControlFormats;
namespace DataControlPipe = SolvaneClipboard::DataControlPipe;

namespace {

const QString qtImage = QStringLiteral("application/x-qt-image");
const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// The bytes as the reading side of a pipe sees them after the owner wrote
// them all and closed its end.
bool throughPipe(const QByteArray &bytes, QByteArray &received)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    // Inputs stay below the pipe's capacity, so the write cannot block.
    const bool written = write(fds[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
    close(fds[1]);
    const bool read = DataControlPipe::read(fds[0], received, VelSystemClipboard::defaultMaximumReadSize,
                                            DataControlPipe::Transfer {QClipboard::Clipboard, QString(), false}) ==
        DataControlPipe::ReadResult::Complete;
    close(fds[0]);
    return written && read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Layout: the offered types, one per line, a NUL, the type asked for, a
    // NUL, then the bytes the owner writes.
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int end1 = input.indexOf('\0');
    if (end1 < 0) {
        return 0;
    }
    const int end2 = input.indexOf('\0', end1 + 1);
    if (end2 < 0) {
        return 0;
    }
    const QStringList offered = QString::fromUtf8(input.left(end1)).split(QLatin1Char('\n'));
    const QString asked = QString::fromUtf8(input.mid(end1 + 1, end2 - end1 - 1));
    const QByteArray payload = input.mid(end2 + 1);

    const bool has = DataControlFormats::hasFormat(offered, asked);
    const QString requested = DataControlFormats::requestedType(offered, asked);
    const bool images = DataControlFormats::containsImageData(offered);

    if (offered.contains(asked)) {
        check(has);
        check(requested == asked);
    } else if (asked == QLatin1String("text/plain") && offered.contains(utf8Text)) {
        check(has);
        check(requested == utf8Text);
    } else if (asked == qtImage) {
        // An image is always asked for, as PNG when nothing better is offered.
        check(requested.startsWith(QLatin1String("image/")));
        check(offered.contains(requested) || requested == QLatin1String("image/png"));
        check(has == images);
    } else {
        check(requested.isEmpty());
    }
    if (offered.contains(qtImage)) {
        check(images);
    }
    // read() asks only for a type the owner lists, and only what
    // mimeData() could read too.
    const QString toRead = DataControlFormats::readType(offered, asked);
    check(toRead.isEmpty() || (toRead == requested && offered.contains(toRead) && has));
    check(!offered.contains(asked) || toRead == asked);

    // Own content with these formats: every format offered once, the
    // explicit-charset text with text, an image type for every writer type
    // with an image; a text type is served from the text, never the image.
    for (const bool hasText : {false, true}) {
        for (const bool hasImage : {false, true}) {
            const QStringList types = DataControlFormats::offeredTypes(offered, hasText, hasImage);
            check(types.size() == QSet<QString>(types.begin(), types.end()).size());
            for (const QString &format : offered) {
                check(types.contains(format));
            }
            check(!hasText || types.contains(utf8Text));
            check(!hasImage || types.contains(QStringLiteral("image/png")));

            const DataControlFormats::Served served = DataControlFormats::served(offered, hasImage, asked);
            if (served.kind == DataControlFormats::Served::Image) {
                check(hasImage);
                check(asked == qtImage ||
                      (asked.startsWith(QLatin1String("image/")) && !offered.contains(asked) &&
                       DataControlFormats::hasFormat({QStringLiteral("image/png")}, asked)));
                check(!served.imageFormat.isEmpty());
            } else if (asked == utf8Text && !offered.contains(utf8Text)) {
                check(served.type == QLatin1String("text/plain"));
            } else {
                check(served.type == asked);
            }
            if (asked.startsWith(QLatin1String("text/"))) {
                check(served.kind == DataControlFormats::Served::Data);
            }
        }
    }

    if (requested.isEmpty()) {
        return 0;
    }
    QByteArray received;
    check(throughPipe(payload, received));
    check(received == payload);

    const QVariant value = DataControlFormats::convertReceived(asked, requested, received, QClipboard::Clipboard);
    // Nothing only for an image whose header announces too many pixels.
    check(value.isValid() || asked == qtImage);
    if (!value.isValid()) {
        return 0;
    }
    if (value.userType() == QMetaType::QImage) {
        check(asked == qtImage);
        check(!value.value<QImage>().isNull());
    } else {
        check(value.userType() == QMetaType::QByteArray);
        check(value.toByteArray() == payload);
    }
    return 0;
}
