// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Word-wrap layout against the toolkit's own line breaking; the number of fit
// tests font-size fitting spends over a sweep of boxes, and the cost of one.
#include "benchutil.h"

#include "recordingpaintdevice.h"
#include "velfontutils.h"
#include "velwordwrap.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A paragraph of `bytes` characters: words of 1 to 12 letters with some
// punctuation, the same in every run.
QString paragraph(int bytes)
{
    QString text;
    text.reserve(bytes);
    uint32_t state = 12345u;
    while (text.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        const int length = 1 + int((state >> 16) % 12);
        for (int i = 0; i < length && text.size() < bytes; ++i) {
            text.append(QChar(u'a' + int((state >> (i % 24)) % 26)));
        }
        if (text.size() < bytes) {
            text.append((state & 0xf) == 0 ? QStringLiteral(", ").left(bytes - text.size()) : QStringLiteral(" "));
        }
    }
    text.truncate(bytes);
    return text;
}

double formatTextNs(const QFont &font, const QString &text, int width)
{
    QFontMetrics fm(font);
    return Bench::bestNs([&] {
        Bench::keep(VelWordWrap::formatText(fm, QRect(0, 0, width, -1), text));
    });
}

double textLayoutNs(const QFont &font, const QString &text, int width)
{
    return Bench::bestNs([&] {
        QTextLayout layout(text, font);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        Bench::keep(lines);
    });
}

void wordWrap(const QFont &font)
{
    const int width = 300;
    double ours10k = 0;
    for (int kb : {1, 10, 100}) {
        const QString text = paragraph(kb * 1024);
        const double ours = formatTextNs(font, text, width);
        const double peer = textLayoutNs(font, text, width);
        Bench::row(QStringLiteral("formatText, %1 KB paragraph at 300 px (vs QTextLayout)").arg(kb), ours / 1e3,
                   peer / 1e3, "us", Bench::Goal::AtMost, 0.05);
        if (kb == 10) {
            ours10k = ours;
        } else if (kb == 100) {
            Bench::row(QStringLiteral("formatText growth: 100 KB (vs the 10 KB run)"), ours / 1e3, ours10k / 1e3, "us",
                       Bench::Goal::AtMost, 12);
        }
    }
}

// Fit tests of one adaptFontSize call: each one measures at one size, which
// the recording device notes.
int fitTests(const QFont &font, const QString &text, const QSizeF &area, qreal maxSize, qreal minSize,
             VelFontUtils::AdaptFontSizeOptions flags)
{
    RecordingPaintDevice device;
    QPainter painter(&device);
    painter.setFont(font);
    VelFontUtils::adaptFontSize(painter, text, area, maxSize, minSize, flags);
    return int(device.pointSizes().size());
}

void fontFitting(const QFont &font)
{
    const qreal maxSize = 512;
    const qreal minSize = 1;
    // A bisection to whole points needs ceil(log2 range) halvings beside the
    // tests at the two bounds and at 1 point. A fit boundary just above a
    // whole point needs more, up to the precision of a double: below 512
    // there are 43 bits of fraction left, after which the bounds are
    // adjacent values and the search stops.
    const int halvings = int(std::ceil(std::log2(maxSize - minSize)));
    const int usual = halvings + 3;
    const int precisionLimit = usual + std::numeric_limits<qreal>::digits - 1 - int(std::log2(maxSize));

    const QStringList texts = {QStringLiteral("Fit"), QStringLiteral("several words of text to fit in the box"),
                               QStringLiteral("first line\nsecond line")};
    std::vector<int> counts;
    for (const QString &text : texts) {
        // Box sizes on a geometric sweep, so that fit boundaries fall
        // everywhere between whole points.
        for (qreal width = 8; width < 5000; width *= 1.13) {
            for (qreal height = 6; height < 4000; height *= 1.29) {
                for (auto flags : {VelFontUtils::AdaptFontSizeOptions(VelFontUtils::NoFlags),
                                   VelFontUtils::AdaptFontSizeOptions(VelFontUtils::DoNotAllowWordWrap)}) {
                    counts.push_back(fitTests(font, text, QSizeF(width, height), maxSize, minSize, flags));
                }
            }
        }
    }
    std::sort(counts.begin(), counts.end());
    const double median = counts.size() % 2 ? counts[counts.size() / 2]
                                            : (counts[counts.size() / 2 - 1] + counts[counts.size() / 2]) / 2.0;
    Bench::row(QStringLiteral("adaptFontSize, 1 to 512 pt, %1 boxes: median fit tests (vs ceil(log2 range) + 3)")
                   .arg(counts.size()),
               median, usual, "tests", Bench::Goal::AtMost, 1.0);
    Bench::row(QStringLiteral("adaptFontSize, 1 to 512 pt, %1 boxes: most fit tests (vs the limit of a double)")
                   .arg(counts.size()),
               counts.back(), precisionLimit, "tests", Bench::Goal::AtMost, 1.0);

    // One fit test: a call whose maximum fits at once makes exactly one.
    const QString text = QStringLiteral("several words of text to fit in the box");
    const QRectF box(0, 0, 300, 200);
    RecordingPaintDevice device;
    QPainter painter(&device);
    const double oneFit = Bench::bestNs([&] {
        painter.setFont(font);
        Bench::keep(VelFontUtils::adaptFontSize(painter, text, box.size(), 12, 1));
    });
    QFont atTwelve = font;
    atTwelve.setPointSizeF(12);
    const QFontMetrics fm(atTwelve, &device);
    const double measure = Bench::bestNs([&] {
        Bench::keep(fm.boundingRect(box.toRect(), Qt::AlignCenter | Qt::TextWordWrap, text));
    });
    Bench::row(QStringLiteral("adaptFontSize, one fit test (vs one QFontMetrics::boundingRect with word wrap)"),
               oneFit / 1e3, measure / 1e3, "us", Bench::Goal::AtMost, 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    wordWrap(font);
    fontFitting(font);
    return 0;
}
