// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Font-size fitting over raw size bounds and areas (NaN, infinities, huge and
// negative values included) and short texts. The search must end, give -1 at
// once for unusable arguments with the painter untouched, and otherwise give
// -1 or a size that the painter was left at, that fits the area as the
// toolkit measures it and that the toolkit can measure at all.
#include "fuzzcheck.h"
#include "velfontutils.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct Header
{
    double width;
    double height;
    double maxFontSize;
    double minFontSize;
    uint8_t flags;
};

bool usable(const Header &h)
{
    return std::isfinite(h.width) && std::isfinite(h.height) && std::isfinite(h.maxFontSize) &&
        std::isfinite(h.minFontSize) && h.minFontSize > 0 && h.maxFontSize >= h.minFontSize;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Header header;
    if (size < sizeof header) {
        return 0;
    }
    std::memcpy(&header, data, sizeof header);
    // A short text keeps every fit test quick; any code unit may appear.
    const size_t units = std::min<size_t>((size - sizeof header) / 2, 64);
    QString text(int(units), Qt::Uninitialized);
    std::memcpy(text.data(), data + sizeof header, units * 2);

    const VelFontUtils::AdaptFontSizeOptions flags =
        header.flags & 1 ? VelFontUtils::DoNotAllowWordWrap : VelFontUtils::NoFlags;

    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QFont font;
    font.setPointSizeF(10);
    painter.setFont(font);

    const qreal result = VelFontUtils::adaptFontSize(painter, text, header.width, header.height, header.maxFontSize,
                                                     header.minFontSize, flags);
    if (!usable(header)) {
        check(result == -1);
        check(painter.font() == font);
        return 0;
    }
    if (result == -1) {
        return 0;
    }
    check(std::isfinite(result) && result > 0);
    check(painter.font().pointSizeF() == result);
    // Measurable, and inside the area as measured.
    check(result * image.logicalDpiY() / 72 < 0xffff);
    const int qtFlags = Qt::AlignCenter | (flags & VelFontUtils::DoNotAllowWordWrap ? 0 : Qt::TextWordWrap);
    const QRectF bounds = painter.boundingRect(QRectF(0, 0, header.width, header.height), qtFlags, text);
    check(bounds.width() > 0 && bounds.height() > 0);
    check(bounds.width() <= header.width && bounds.height() <= header.height);
    return 0;
}
