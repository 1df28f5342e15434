// Word-wrap layout against the toolkit's own line breaking, and the number of
// fit tests font-size fitting spends on a wide range.
#include "benchutil.h"

#include "recordingpaintdevice.h"
#include "velfontutils.h"
#include "velwordwrap.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <cstdint>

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
        Bench::keep(VelWordWrap::formatText(fm, QRect(0, 0, width, -1), 0, text));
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
                   peer / 1e3, "us", Bench::Goal::AtMost, 1.0 / 3);
        if (kb == 10) {
            ours10k = ours;
        } else if (kb == 100) {
            Bench::row(QStringLiteral("formatText growth: 100 KB (vs the 10 KB run)"), ours / 1e3, ours10k / 1e3, "us",
                       Bench::Goal::AtMost, 12);
        }
    }
}

void fontFitting(const QFont &font)
{
    const qreal maxSize = 512;
    const qreal minSize = 1;
    const int bound = int(std::ceil(std::log2(maxSize - minSize))) + 3;
    int most = 0;
    const QStringList texts = {QStringLiteral("Fit"), QStringLiteral("several words of text to fit in the box"),
                               QStringLiteral("first line\nsecond line")};
    for (const QString &text : texts) {
        for (const QSizeF area : {QSizeF(40, 20), QSizeF(300, 200), QSizeF(1000, 60), QSizeF(4000, 3000)}) {
            for (auto flags : {VelFontUtils::AdaptFontSizeOptions(VelFontUtils::NoFlags),
                               VelFontUtils::AdaptFontSizeOptions(VelFontUtils::DoNotAllowWordWrap)}) {
                RecordingPaintDevice device;
                QPainter painter(&device);
                painter.setFont(font);
                VelFontUtils::adaptFontSize(painter, text, area, maxSize, minSize, flags);
                most = qMax(most, int(device.pointSizes().size()));
            }
        }
    }
    Bench::row(QStringLiteral("adaptFontSize, 1 to 512 pt: most fit tests (vs ceil(log2 range) + 3)"), most, bound,
               "tests", Bench::Goal::AtMost, 1.0);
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
