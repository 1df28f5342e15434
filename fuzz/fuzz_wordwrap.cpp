// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Word-wrap layout over random text, box sizes, lengths and painting flags.
// The layout must only insert line breaks into the text it was given, line
// feeds included, and only between two grapheme clusters; respect the
// available height, and paint without trouble.
#include "fuzzcheck.h"
#include "velwordwrap.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QString withoutLineFeeds(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

// Whether wrapped is text with nothing but line feeds inserted.
bool onlyLineFeedsAdded(const QString &text, const QString &wrapped)
{
    int j = 0;
    for (const QChar c : wrapped) {
        if (j < text.size() && c == text.at(j)) {
            ++j;
        } else if (c != QLatin1Char('\n')) {
            return false;
        }
    }
    return j == text.size();
}

// Whether every line feed that wrapped adds to text (which wrapped holds with
// nothing but line feeds added) stands between two grapheme clusters of text.
bool breaksBetweenClusters(const QString &text, const QString &wrapped)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    int j = 0;
    for (const QChar c : wrapped) {
        if (j < text.size() && c == text.at(j)) {
            ++j;
        } else {
            clusters.setPosition(j);
            if (!clusters.isAtBoundary()) {
                return false;
            }
        }
    }
    return true;
}

struct Header
{
    int16_t width;
    int16_t height;
    int16_t len;
    uint8_t pixelSize;
    uint8_t flags;
};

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
    // The text as UTF-16, so that any code unit (lone surrogates, controls,
    // separators) can reach the layout.
    const size_t units = (size - sizeof header) / 2;
    QString text(int(units), Qt::Uninitialized);
    std::memcpy(text.data(), data + sizeof header, units * 2);

    const QRect box(0, 0, header.width, header.height);
    // Lengths from -1 up to beyond the text; -1 and too long both mean all of it.
    const int len = header.len < -1 ? -1 : header.len;
    const QString laidOut = (len == -1 || len > text.size()) ? text : text.left(len);

    QFont font;
    font.setPixelSize(1 + header.pixelSize % 40);
    QFontMetrics fm(font);
    const VelWordWrap ww = VelWordWrap::formatText(fm, box, text, len);

    const QString wrapped = ww.wrappedString();
    check(onlyLineFeedsAdded(laidOut, wrapped));
    check(breaksBetweenClusters(laidOut, wrapped));
    const QString firstLine = ww.truncatedString(false);
    check(withoutLineFeeds(laidOut).startsWith(withoutLineFeeds(firstLine)));
    const QString dotted = ww.truncatedString(true);
    check(dotted == firstLine || dotted == firstLine + QLatin1String("..."));

    const QRect bounds = ww.boundingRect();
    check(bounds.topLeft() == QPoint(0, 0));
    check(bounds.height() >= 0);
    if (box.height() >= 0) {
        check(bounds.height() <= box.height());
    } else {
        // Every line of the wrapped string counts.
        check(bounds.height() == fm.height() * (int(wrapped.count(QLatin1Char('\n'))) + 1));
    }

    const VelWordWrap copy = ww;
    check(copy.wrappedString() == wrapped);

    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignHCenter | Qt::AlignRight};
    const Qt::Alignment alignment = alignments[header.flags & 3];
    VelWordWrap::PaintFlags paintFlags;
    if (header.flags & 4) {
        paintFlags |= VelWordWrap::FadeOut;
    }
    if (header.flags & 8) {
        paintFlags |= VelWordWrap::Truncate;
    }
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    ww.drawText(&painter, (header.flags >> 4) - 8, 0, alignment, paintFlags);
    VelWordWrap::drawFadeoutText(&painter, 0, 20, header.width, laidOut);
    VelWordWrap::drawTruncateText(&painter, 0, 40, header.width, laidOut);
    return 0;
}
