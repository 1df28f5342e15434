// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "fixturefont.h"
#include "recordingpaintdevice.h"

#include <velfontutils.h>

#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

using VelFontUtils::AdaptFontSizeOptions;

// Lets the options type be a column of the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(VelFontUtils::AdaptFontSizeOptions)

// Whether the toolkit lays text out inside width x height at a point size,
// centred and, unless flags forbid it, wrapped: measured on a device of the
// same resolution as the one under test.
static bool fitsAt(const QFont &base, qreal size, const QString &text, qreal width, qreal height,
                   AdaptFontSizeOptions flags)
{
    // A device of its own keeps these measurements out of the list recorded by the device under
    // test.
    RecordingPaintDevice device;
    QPainter painter(&device);
    QFont font = base;
    font.setPointSizeF(size);
    painter.setFont(font);
    const int qtFlags = Qt::AlignCenter | (flags & VelFontUtils::DoNotAllowWordWrap ? 0 : Qt::TextWordWrap);
    const QRectF r = painter.boundingRect(QRectF(0, 0, width, height), qtFlags, text);
    // Text that fills the area exactly still fits. A rectangle without width or height does not
    // count as fitting, so empty text fits at no size.
    return r.width() > 0 && r.height() > 0 && r.width() <= width && r.height() <= height;
}

// Tests the font size search by three things: the size it returns, the font it leaves on the
// painter and the sizes it measured at, as recorded by the paint device. Most expectations come
// from fitsAt(), which measures independently, so a test can decide for itself which sizes fit. In
// the calls the maximum size comes before the minimum, and -1 stands for no result.
class VelFontUtilsTest : public QObject
{
    Q_OBJECT

private:
    // The fixture font at 10 points, set once in initTestCase() and only copied after that, so
    // that each test starts from the same font.
    QFont m_font;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected sizes depend on the fixture font's metrics. A failure here makes Qt Test
        // skip the remaining tests, instead of letting them fail with misleading numbers.
        QVERIFY2(FixtureFont::isExact(), "the fixture font did not load with its exact metrics");
        m_font = FixtureFont::font();
        m_font.setPointSizeF(10);
    }

    // The "no option" value is the empty set: an options value built
    // without any option equals it, and it holds no option bit.
    void noFlagsIsEmpty()
    {
        QCOMPARE(int(VelFontUtils::NoFlags), 0);
        QCOMPARE(AdaptFontSizeOptions(), AdaptFontSizeOptions(VelFontUtils::NoFlags));
        QVERIFY(!AdaptFontSizeOptions(VelFontUtils::NoFlags).testFlag(VelFontUtils::DoNotAllowWordWrap));
        // Adding NoFlags to an option must change nothing, which holds only while its value is 0.
        QCOMPARE(AdaptFontSizeOptions(VelFontUtils::NoFlags | VelFontUtils::DoNotAllowWordWrap),
                 AdaptFontSizeOptions(VelFontUtils::DoNotAllowWordWrap));
    }

    // The maximum of 10 lies below the minimum of 12. The call must give up before it measures, so
    // the font stays as set and the list stays empty. The list is empty although setFont() was
    // called, so only measuring counts, not setting a font.
    void invertedRange()
    {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        const QFont before = painter.font();
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("text"), 100, 100, 10, 12), -1.0);
        QCOMPARE(painter.font(), before);
        QCOMPARE(painter.font().pointSizeF(), 10.0);
        QCOMPARE(device.pointSizes(), QVector<qreal> {});
    }

    // Bounds that no search can use, and areas that are not finite: -1 at
    // once, without a single fit test, the painter untouched.
    void unusableArguments_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("maxFontSize");
        QTest::addColumn<qreal>("minFontSize");

        // Each comparison with NaN is false, so a plain check for a maximum below the minimum lets
        // these rows through; they need a check of their own.
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        const qreal inf = std::numeric_limits<qreal>::infinity();
        QTest::newRow("maximum below the minimum") << qreal(100) << qreal(100) << qreal(10) << qreal(12);
        QTest::newRow("NaN maximum") << qreal(100) << qreal(100) << nan << qreal(1);
        QTest::newRow("NaN minimum") << qreal(100) << qreal(100) << qreal(28) << nan;
        QTest::newRow("NaN bounds") << qreal(100) << qreal(100) << nan << nan;
        QTest::newRow("infinite maximum") << qreal(100) << qreal(100) << inf << qreal(1);
        // Equal bounds are not inverted, so this row is turned down only for not being finite. In
        // the same way the negative bounds below are in order, -4 under -1, and fail only for not
        // being positive.
        QTest::newRow("infinite minimum") << qreal(100) << qreal(100) << inf << inf;
        QTest::newRow("minus infinite minimum") << qreal(100) << qreal(100) << qreal(28) << -inf;
        QTest::newRow("zero minimum") << qreal(100) << qreal(100) << qreal(28) << qreal(0);
        QTest::newRow("negative minimum") << qreal(100) << qreal(100) << qreal(28) << qreal(-4);
        QTest::newRow("negative bounds") << qreal(100) << qreal(100) << qreal(-1) << qreal(-4);
        QTest::newRow("NaN width") << nan << qreal(100) << qreal(28) << qreal(1);
        QTest::newRow("NaN height") << qreal(100) << nan << qreal(28) << qreal(1);
        QTest::newRow("infinite width") << inf << qreal(100) << qreal(28) << qreal(1);
        QTest::newRow("infinite height") << qreal(100) << inf << qreal(28) << qreal(1);
    }

    void unusableArguments()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, maxFontSize);
        QFETCH(qreal, minFontSize);

        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        const QFont before = painter.font();
        // Both overloads run on the same painter before the font and the list are checked, so
        // neither may touch the painter or measure anything.
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("text"), width, height, maxFontSize, minFontSize),
                 -1.0);
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("text"), QSizeF(width, height), maxFontSize,
                                             minFontSize),
                 -1.0);
        QCOMPARE(painter.font(), before);
        QCOMPARE(device.pointSizes(), QVector<qreal> {});
    }

    // Sizes far beyond what the toolkit can measure: no such size fits, the
    // search finds the real one. With the fixture font "abc" is 2.1 em wide
    // and 1 em high; at 96 dpi it fits 100 x 100 up to about 35.7 points.
    void hugeSizes_data()
    {
        QTest::addColumn<qreal>("maxFontSize");
        QTest::addColumn<qreal>("minFontSize");

        QTest::newRow("1e9 down to 1") << qreal(1e9) << qreal(1);
        QTest::newRow("1e12 down to 1") << qreal(1e12) << qreal(1);
        QTest::newRow("1e300 down to 1") << qreal(1e300) << qreal(1);
        // Here the minimum does not fit either, so the search must go on below it, between 1 and
        // 1e8, and still end at the same size as the other rows.
        QTest::newRow("1e9 down to 1e8") << qreal(1e9) << qreal(1e8);
        QTest::newRow("1e6 down to 1") << qreal(1e6) << qreal(1);
        QTest::newRow("1e5 down to 1") << qreal(1e5) << qreal(1);
    }

    void hugeSizes()
    {
        QFETCH(qreal, maxFontSize);
        QFETCH(qreal, minFontSize);

        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        const qreal size =
            VelFontUtils::adaptFontSize(painter, QStringLiteral("abc"), 100, 100, maxFontSize, minFontSize);
        // The lower bound follows from the whole-point precision. A search ending at a size from
        // 33 up to 34 would need a midpoint below 34, and so a failing size of at most 35, but 35
        // still fits. From 34 on it may end, for example with 34 fitting and 35.9 not. The upper
        // bound is the first whole size above the limit of about 35.7.
        QVERIFY2(size >= 34 && size < 36, qPrintable(QString::number(size)));
        QVERIFY(fitsAt(m_font, size, QStringLiteral("abc"), 100, 100, VelFontUtils::NoFlags));
    }

    // Nothing at all fits: a huge range must not make a size appear to.
    void hugeRangeNothingFits()
    {
        // Midpoints of this range are enormous, where measurements could overflow to small or
        // negative extents. The result must be -1 rather than a size that only seems to fit.
        // nothingFits() shows that this text is too large for the area even at 1 point.
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("abcdefgh"), 2, 2, 1e9, 1), -1.0);
    }

    void fitsAtMaximum_data()
    {
        QTest::addColumn<qreal>("maxFontSize");
        QTest::addColumn<AdaptFontSizeOptions>("flags");

        QTest::newRow("whole") << qreal(12) << AdaptFontSizeOptions(VelFontUtils::NoFlags);
        // The maximum must come back as given, not rounded to a whole or half point.
        QTest::newRow("fraction") << qreal(11.75) << AdaptFontSizeOptions(VelFontUtils::NoFlags);
        QTest::newRow("no word wrap") << qreal(12) << AdaptFontSizeOptions(VelFontUtils::DoNotAllowWordWrap);
    }

    void fitsAtMaximum()
    {
        QFETCH(qreal, maxFontSize);
        QFETCH(AdaptFontSizeOptions, flags);

        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        // The area is far larger than the text needs, so the first test succeeds and the minimum
        // of 2 is never measured.
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("abc"), 500, 500, maxFontSize, 2, flags),
                 maxFontSize);
        QCOMPARE(painter.font().pointSizeF(), maxFontSize);
        // One fit test, at the maximum.
        QCOMPARE(device.pointSizes(), QVector<qreal> {maxFontSize});
    }

    // Empty text fits at no size, so the result is -1 as for unusable arguments, but the painter
    // is treated differently: the search does run, and leaves the font at 1 point, the last size
    // it tries.
    void emptyText()
    {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QString(), 500, 500, 20, 5), -1.0);
        QCOMPARE(painter.font().pointSizeF(), 1.0);
    }

    void nothingFits()
    {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        QVERIFY(!fitsAt(m_font, 1, QStringLiteral("abcdefgh"), 2, 2, VelFontUtils::NoFlags));
        QCOMPARE(VelFontUtils::adaptFontSize(painter, QStringLiteral("abcdefgh"), 2, 2, 20, 5), -1.0);
        QCOMPARE(painter.font().pointSizeF(), 1.0);
        // The order of a search that fails: the maximum, the minimum, then 1 point as the last
        // resort. No midpoint follows, because there is no fitting size to start from.
        QCOMPARE(device.pointSizes(), (QVector<qreal> {20, 5, 1}));
    }

    // The search replayed against the toolkit's own measurements: every size
    // tried is the midpoint of the sizes known to fit and not to fit, and the
    // result is the last size that fitted.
    void bisection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("maxFontSize");
        QTest::addColumn<qreal>("minFontSize");
        QTest::addColumn<AdaptFontSizeOptions>("flags");

        const QString words = QStringLiteral("several words of text to fit");
        const AdaptFontSizeOptions wrap = VelFontUtils::NoFlags;
        const AdaptFontSizeOptions noWrap = VelFontUtils::DoNotAllowWordWrap;
        QTest::newRow("one word") << QStringLiteral("Fit") << qreal(60) << qreal(30) << qreal(28) << qreal(1) << wrap;
        QTest::newRow("words, wrapped") << words << qreal(120) << qreal(120) << qreal(40) << qreal(4) << wrap;
        QTest::newRow("words, one line") << words << qreal(120) << qreal(120) << qreal(40) << qreal(4) << noWrap;
        // Without word wrap the line break in the text still counts, so the area must hold two
        // lines.
        QTest::newRow("two lines, no wrap")
            << QStringLiteral("first\nsecond line") << qreal(200) << qreal(30) << qreal(60) << qreal(2) << noWrap;
        QTest::newRow("height limits") << QStringLiteral("wide") << qreal(1000) << qreal(15) << qreal(50) << qreal(1)
                                       << wrap;
        // The text does not fit at the minimum of 10, which takes the replay through its branch
        // for 1 point.
        QTest::newRow("below the minimum") << words << qreal(60) << qreal(20) << qreal(30) << qreal(10) << wrap;
        // Neither bound is whole: the first midpoint is (3.25 + 27.5) / 2 = 15.375, so a search
        // that rounded its bounds or midpoints would be noticed.
        QTest::newRow("fractional bounds")
            << QStringLiteral("Fit") << qreal(60) << qreal(30) << qreal(27.5) << qreal(3.25) << wrap;
        QTest::newRow("wide range") << words << qreal(300) << qreal(200) << qreal(4000) << qreal(1) << wrap;
    }

    void bisection()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, maxFontSize);
        QFETCH(qreal, minFontSize);
        QFETCH(AdaptFontSizeOptions, flags);

        RecordingPaintDevice device;
        QPainter painter(&device);
        QFont font = m_font;
        // Bold differs from the default, so the checks at the end can tell whether the search kept
        // the painter's font or built a new one. fitsAt() is given the same bold font, since the
        // weight may change the widths.
        font.setBold(true);
        painter.setFont(font);
        const qreal size = VelFontUtils::adaptFontSize(painter, text, width, height, maxFontSize, minFontSize, flags);

        const QVector<qreal> tried = device.pointSizes();
        // The maximum, the minimum and at least one more size, which also makes the access to
        // index 2 below valid. It holds only for rows whose text does not fit at the maximum;
        // otherwise the list would have a single entry.
        QVERIFY(tried.size() >= 3);
        QCOMPARE(tried.at(0), maxFontSize);
        QVERIFY(!fitsAt(font, maxFontSize, text, width, height, flags));
        QCOMPARE(tried.at(1), minFontSize);
        // From here on fits is the largest size known to fit and doesNotFit the smallest known not
        // to, and each step moves one of them to the midpoint. The minimum is only assumed to fit
        // until the next check.
        qreal fits = minFontSize;
        qreal doesNotFit = maxFontSize;
        int next = 2;
        // When the minimum fails, the search measures at 1 point and goes on between 1 and the
        // minimum, which becomes the failing end.
        if (!fitsAt(font, minFontSize, text, width, height, flags)) {
            QCOMPARE(tried.at(2), 1.0);
            QVERIFY(fitsAt(font, 1, text, width, height, flags));
            fits = 1;
            doesNotFit = minFontSize;
            next = 3;
        }
        for (; next < tried.size(); ++next) {
            QCOMPARE(tried.at(next), (fits + doesNotFit) / 2);
            // A midpoint may be measured only while its whole part differs from that of the
            // fitting size. With 14.5 fitting and 15.25 not, the midpoint 14.875 still has the
            // whole part 14, so it must not appear in the list.
            QVERIFY(std::floor(fits) != std::floor(tried.at(next)));
            if (fitsAt(font, tried.at(next), text, width, height, flags)) {
                fits = tried.at(next);
            } else {
                doesNotFit = tried.at(next);
            }
        }
        // Whole-point precision: the next midpoint has the integer part of the result.
        QCOMPARE(std::floor((fits + doesNotFit) / 2), std::floor(fits));
        QCOMPARE(size, fits);
        QVERIFY(fitsAt(font, size, text, width, height, flags));
        // At the end the midpoint lies below the next whole number after fits, so less than 1
        // above fits, and the failing size is less than 2 above it. With 14 fitting and 15.9 not,
        // the midpoint 14.95 ends the search, and 16 is certain to be too large. A step of 1 would
        // not be enough.
        QVERIFY(!fitsAt(font, size + 2, text, width, height, flags));

        // Only the point size of the painter's font changed.
        QCOMPARE(painter.font().family(), font.family());
        QVERIFY(painter.font().bold());
        QCOMPARE(painter.font().styleStrategy(), font.styleStrategy());
        QCOMPARE(painter.font().pointSizeF(), size);
    }

    void belowTheMinimum()
    {
        const QString text = QStringLiteral("several words of text to fit");
        // Makes sure that the minimum really is too large; otherwise the test would pass through
        // the ordinary search or fail for the wrong reason.
        QVERIFY(!fitsAt(m_font, 10, text, 60, 20, VelFontUtils::NoFlags));
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        const qreal size = VelFontUtils::adaptFontSize(painter, text, 60, 20, 30, 10);
        // The minimum is no lower bound for the result: a caller that passes 10 may get any size
        // from 1 up to 10, and the painter is set to it.
        QVERIFY2(size >= 1 && size < 10, qPrintable(QString::number(size)));
        QCOMPARE(painter.font().pointSizeF(), size);
    }

    // Each fit test halves the range, so their number follows its logarithm.
    void testsGrowWithTheLogarithmOfTheRange_data()
    {
        QTest::addColumn<qreal>("maxFontSize");
        for (const qreal max : {16, 64, 256, 1024, 4096, 16384}) {
            QTest::newRow(qPrintable(QString::number(max))) << max;
        }
    }

    void testsGrowWithTheLogarithmOfTheRange()
    {
        QFETCH(qreal, maxFontSize);
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(m_font);
        const qreal size = VelFontUtils::adaptFontSize(painter, QStringLiteral("Fit"), 40, 20, maxFontSize, 1);
        QVERIFY(size > 1);
        // Beside the tests at the maximum and the minimum, one per halving.
        const int halvings = device.pointSizes().size() - 2;
        const double log = std::log2(maxFontSize - 1);
        // The slack covers where the whole-point rule happens to stop. For a maximum of 16 the
        // logarithm of 15 is about 3.9, which allows 2 to 6 halvings; for 16384 it is just under
        // 14, which allows 12 to 16. A search in fixed steps would soon leave these limits.
        QVERIFY2(halvings >= std::floor(log) - 1 && halvings <= std::ceil(log) + 2,
                 qPrintable(QStringLiteral("%1 halvings for a range of %2").arg(halvings).arg(maxFontSize - 1)));
    }

    void wrappingNeverGivesLess_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        // True where wrapping must give a strictly larger size. False only drops that demand: a
        // single word has nowhere to wrap, and the flat box has little height for a second line.
        QTest::addColumn<bool>("wrapHelps");

        QTest::newRow("tall box") << QStringLiteral("several words of text to fit") << qreal(80) << qreal(200) << true;
        QTest::newRow("one word") << QStringLiteral("word") << qreal(80) << qreal(200) << false;
        QTest::newRow("flat box") << QStringLiteral("two words") << qreal(300) << qreal(20) << false;
    }

    void wrappingNeverGivesLess()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(bool, wrapHelps);

        RecordingPaintDevice device;
        // The second call starts with the font that the first one left, so the comparison also
        // relies on the result not depending on the painter's current point size.
        QPainter painter(&device);
        painter.setFont(m_font);
        const qreal wrapped = VelFontUtils::adaptFontSize(painter, text, width, height, 60, 1);
        const qreal oneLine =
            VelFontUtils::adaptFontSize(painter, text, width, height, 60, 1, VelFontUtils::DoNotAllowWordWrap);
        // Without this a failed search would pass the next check, since -1 is below any size.
        QVERIFY(oneLine > 0);
        QVERIFY2(oneLine <= wrapped, qPrintable(QStringLiteral("%1 > %2").arg(oneLine).arg(wrapped)));
        if (wrapHelps) {
            QVERIFY(oneLine < wrapped);
        }
    }

    void sizeOverload_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<AdaptFontSizeOptions>("flags");

        QTest::newRow("wrapped") << QStringLiteral("several words of text") << QSizeF(90, 70)
                                 << AdaptFontSizeOptions(VelFontUtils::NoFlags);
        QTest::newRow("one line") << QStringLiteral("several words of text") << QSizeF(90, 70)
                                  << AdaptFontSizeOptions(VelFontUtils::DoNotAllowWordWrap);
        QTest::newRow("empty") << QString() << QSizeF(90, 70) << AdaptFontSizeOptions(VelFontUtils::NoFlags);
    }

    void sizeOverload()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, area);
        QFETCH(AdaptFontSizeOptions, flags);

        // Each overload gets its own device and painter with the same starting font, so that the
        // two lists can be compared entry by entry. Equal lists show that both take the same path,
        // not just that they reach the same size. For the empty text both return -1 and leave 1
        // point.
        RecordingPaintDevice first;
        QPainter p1(&first);
        p1.setFont(m_font);
        const qreal bySides = VelFontUtils::adaptFontSize(p1, text, area.width(), area.height(), 40, 6, flags);
        RecordingPaintDevice second;
        QPainter p2(&second);
        p2.setFont(m_font);
        QCOMPARE(VelFontUtils::adaptFontSize(p2, text, area, 40, 6, flags), bySides);
        QCOMPARE(second.pointSizes(), first.pointSizes());
        QCOMPARE(p2.font().pointSizeF(), p1.font().pointSizeF());
    }
};

// Fonts need a GUI application object, so the guiless variant of this macro would not do.
QTEST_MAIN(VelFontUtilsTest)

#include "velfontutilstest.moc"
