// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colorcompare.h"

#include "solvane_colorhelpers_p.h"
#include "velcolorspaces_p.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using VelColorSpaces::VelHCY;

// Tests the conversion between QColor and VelHCY in both directions, along with the normalize()
// clamp. The first tests pin known hue, chroma and luma values for chosen colours and check that
// the static hue, chroma and luma functions agree with a fully converted object. The round trip
// then converts a whole grid of opaque colours there and back, and later tests feed qColor() with
// extreme, out-of-range and non-finite values through the four-value constructor. No state is
// shared between the tests, and one environment variable thins out the round trip grid.
static const qreal inf = std::numeric_limits<qreal>::infinity();

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot whose name ends in _data supplies rows for its namesake, which is then called once for each
// row, so the two names must be kept in step.
class VelColorSpacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeClamps_data();
    void normalizeClamps();
    void fromColor_data();
    void fromColor();
    void staticHue_data();
    void staticHue();
    void greysHaveNoChromaOrHue();
    void lumaMatchesFullConversion();
    void roundTripEveryOpaqueColor();
    void qColorExtremeLuma_data();
    void qColorExtremeLuma();
    void qColorGreyWithoutChroma();
    void qColorWrapsAndClamps_data();
    void qColorWrapsAndClamps();
    void sectorBoundaryBelongsToHigherSector_data();
    void sectorBoundaryBelongsToHigherSector();
    void alphaPassesThrough_data();
    void alphaPassesThrough();
    void fourValueConstructorStoresUnchanged();
};

void VelColorSpacesTest::normalizeClamps_data()
{
    QTest::addColumn<qreal>("in");
    QTest::addColumn<qreal>("out");
    QTest::newRow("inside") << 0.25 << 0.25;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("negative") << -0.5 << 0.0;
    QTest::newRow("negative zero") << -0.0 << 0.0;
    QTest::newRow("above") << 1.5 << 1.0;
    // Ordered comparisons with not-a-number are false, so the answer depends on how the bounds are
    // tested. It has to be 1 here; swapping operands in the clamp can turn it into 0.
    QTest::newRow("notANumber") << notANumber << 1.0;
    QTest::newRow("+inf") << inf << 1.0;
    QTest::newRow("-inf") << -inf << 0.0;
}

void VelColorSpacesTest::normalizeClamps()
{
    QFETCH(qreal, in);
    QFETCH(qreal, out);
    const qreal got = normalize(in);
    QVERIFY2(got == out, QByteArray::number(got, 'g', 17).constData());
    // -0.0 == 0.0 is true, so the comparison above cannot tell the two apart. The sign bit is what
    // gives the "negative zero" row its meaning.
    QVERIFY(!std::signbit(got));
}

void VelColorSpacesTest::fromColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("h");
    QTest::addColumn<qreal>("c");
    QTest::addColumn<qreal>("y");

    QTest::newRow("black") << QColor(0, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("white") << QColor(255, 255, 255) << 0.0 << 0.0 << 1.0;
    // The three luma weights sum to 1, so the luma of a grey is its linearised channel alone:
    // 128/255 is about 0.502, and to the power 2.2 that is about 0.2195.
    QTest::newRow("grey 128") << QColor(128, 128, 128) << 0.0 << 0.0 << std::pow(128 / 255.0, 2.2);
    QTest::newRow("red") << QColor(255, 0, 0) << 0.0 << 1.0 << 0.2126;
    QTest::newRow("green") << QColor(0, 255, 0) << 1.0 / 3.0 << 1.0 << 0.7152;
    QTest::newRow("blue") << QColor(0, 0, 255) << 2.0 / 3.0 << 1.0 << 0.0722;
    QTest::newRow("yellow") << QColor(255, 255, 0) << 1.0 / 6.0 << 1.0 << 0.9278;
    QTest::newRow("cyan") << QColor(0, 255, 255) << 0.5 << 1.0 << 0.7874;
    // Red and blue tie for the largest channel, and the tie goes to the red branch: (0 - 1) / 6 =
    // -1/6 instead of the equivalent 5/6. A stored hue can therefore be negative.
    QTest::newRow("magenta") << QColor(255, 0, 255) << -1.0 / 6.0 << 1.0 << 0.2848;
}

void VelColorSpacesTest::fromColor()
{
    QFETCH(QColor, color);
    QFETCH(qreal, h);
    QFETCH(qreal, c);
    QFETCH(qreal, y);

    const VelHCY hcy(color);
    // Hue and chroma of these colours are exact; the luma is a weighted sum.
    QVERIFY2(qAbs(hcy.h - h) < 1e-15, QByteArray::number(hcy.h, 'g', 17).constData());
    QVERIFY2(qAbs(hcy.c - c) < 1e-15, QByteArray::number(hcy.c, 'g', 17).constData());
    QVERIFY2(qAbs(hcy.y - y) < 1e-12, QByteArray::number(hcy.y, 'g', 17).constData());
    QCOMPARE(hcy.a, 1.0);
}

void VelColorSpacesTest::staticHue_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("hue");
    QTest::addColumn<bool>("storedNegative");
    QTest::newRow("magenta") << QColor(255, 0, 255) << 5.0 / 6.0 << true;
    // Between magenta and red the red branch gives a negative stored hue.
    QTest::newRow("rose") << QColor(255, 0, 128) << 1.0 - (std::pow(128 / 255.0, 2.2) / 6.0) << true;
    // A hue of -1 marks a row without a closed-form expectation. For it staticHue() still checks
    // the range, the sign of the stored hue and the agreement between the two hues.
    QTest::newRow("pink") << QColor(255, 60, 200) << -1.0 << true;
    QTest::newRow("purple") << QColor(128, 0, 255) << -1.0 << false;
    QTest::newRow("red") << QColor(255, 0, 0) << 0.0 << false;
    QTest::newRow("orange") << QColor(255, 128, 0) << std::pow(128 / 255.0, 2.2) / 6.0 << false;
    QTest::newRow("blue") << QColor(0, 0, 255) << 2.0 / 3.0 << false;
    QTest::newRow("grey") << QColor(77, 77, 77) << 0.0 << false;
}

void VelColorSpacesTest::staticHue()
{
    QFETCH(QColor, color);
    QFETCH(qreal, hue);
    QFETCH(bool, storedNegative);

    const qreal got = VelHCY::hue(color);
    const qreal stored = VelHCY(color).h;
    QVERIFY(got >= 0.0 && got <= 1.0);
    QCOMPARE(stored < 0.0, storedNegative);
    // The red branch reaches down to -1/6 at magenta and the blue branch up towards 5/6; the slack
    // of 1e-15 covers rounding of the sixths.
    QVERIFY(stored >= -1.0 / 6.0 - 1e-15 && stored <= 5.0 / 6.0 + 1e-15);
    // The static reports the stored hue reduced modulo 1.
    QVERIFY(got == (storedNegative ? stored + 1.0 : stored));
    if (hue >= 0.0) {
        QVERIFY2(qAbs(got - hue) < 1e-9, QByteArray::number(got, 'g', 17).constData());
    }
}

void VelColorSpacesTest::greysHaveNoChromaOrHue()
{
    for (int v = 0; v < 256; ++v) {
        const QColor grey(v, v, v);
        const VelHCY hcy(grey);
        // The spread between the largest and smallest channel is 0 for a grey and cannot serve as
        // a divisor for the hue, so exact zeros are required, not merely small values.
        QVERIFY2(hcy.c == 0.0 && hcy.h == 0.0, QByteArray::number(v).constData());
        QVERIFY(VelHCY::chroma(grey) == 0.0);
        QVERIFY(VelHCY::hue(grey) == 0.0);
    }
}

void VelColorSpacesTest::lumaMatchesFullConversion()
{
    for (int v = 0; v < 256; v += 3) {
        const QColor colors[] = {QColor(v, 255 - v, 40), QColor(200, v, v / 2), QColor(v / 3, 17, v)};
        for (const QColor &color : colors) {
            // The equality is exact, so the static luma and the constructor must do the same
            // arithmetic. Summing the weighted channels in another order in one of them could
            // change the last bit and fail here.
            QVERIFY2(VelHCY::luma(color) == VelHCY(color).y, describe(color).constData());
        }
    }
}

void VelColorSpacesTest::roundTripEveryOpaqueColor()
{
    // Under Valgrind a sample of the cube (every 15th value of each channel,
    // including 0 and 255) keeps the run short; otherwise all 16.7 million.
    const int step = qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK") ? 15 : 1;

    // The reds are shared out among threads; each remembers only its first
    // mismatch so that the report stays readable.
    std::atomic<int> nextRed {0};
    std::atomic<long> mismatches {0};
    std::atomic<long> checked {0};
    // qMax keeps at least one worker, and one slot in the vectors below, even if the reported
    // count is less than 1.
    const int threadCount = qMax(1, QThread::idealThreadCount());
    // Both vectors get their full size before a thread starts, and a thread writes only to its own
    // element, so no lock is needed. A default-constructed QColor is invalid, which stands for "no
    // mismatch yet".
    std::vector<QColor> firstBad(threadCount);
    std::vector<QColor> firstBadResult(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference, which holds because the threads are joined before these locals go
        // away.
        threads.emplace_back([&, t] {
            long localChecked = 0;
            // fetch_add returns the value from before the addition, so no red is handed out twice.
            // With step 15 the threads receive 0, 15, 30 and so on up to 255; whoever gets 270 or
            // more stops.
            for (int r = nextRed.fetch_add(step); r < 256; r = nextRed.fetch_add(step)) {
                for (int g = 0; g < 256; g += step) {
                    for (int b = 0; b < 256; b += step) {
                        const QColor color(r, g, b);
                        const QColor back = VelHCY(color).qColor();
                        ++localChecked;
                        if (!sameColor(back, color)) {
                            ++mismatches;
                            if (!firstBad[t].isValid()) {
                                firstBad[t] = color;
                                firstBadResult[t] = back;
                            }
                        }
                    }
                }
            }
            checked += localChecked;
        });
    }
    // Join before reading the results and before using a test macro: a failing macro returns from
    // the function, and destroying a std::thread that is still joinable terminates the program.
    for (std::thread &thread : threads) {
        thread.join();
    }

    // Step 15 gives 255 / 15 + 1 = 18 values per channel and 5832 colours; step 1 gives 256 and
    // 16777216. A skipped red would leave the mismatch count at 0, so the total is checked first.
    const long perChannel = (255 / step) + 1;
    QCOMPARE(checked.load(), perChannel * perChannel * perChannel);
    for (int t = 0; t < threadCount; ++t) {
        if (firstBad[t].isValid()) {
            QFAIL(QByteArray(QByteArray::number(qlonglong(mismatches.load())) + " colours differ, e.g. " +
                             describe(firstBad[t]) + " came back as " + describe(firstBadResult[t]))
                      .constData());
        }
    }
    QCOMPARE(mismatches.load(), 0L);
}

void VelColorSpacesTest::qColorExtremeLuma_data()
{
    QTest::addColumn<qreal>("h");
    QTest::addColumn<qreal>("c");
    for (qreal h : {0.0, 0.1, 1.0 / 3.0, 0.6, 0.95}) {
        for (qreal c : {0.0, 0.5, 1.0}) {
            QTest::addRow("h %g c %g", h, c) << h << c;
        }
    }
}

void VelColorSpacesTest::qColorExtremeLuma()
{
    QFETCH(qreal, h);
    QFETCH(qreal, c);
    // Luma 0 leaves only black and luma 1 only white, so hue and chroma must drop out of the
    // result entirely.
    QVERIFY(sameColor(VelHCY(h, c, 0.0, 1.0).qColor(), QColor(0, 0, 0)));
    QVERIFY(sameColor(VelHCY(h, c, 1.0, 1.0).qColor(), QColor(255, 255, 255)));
}

void VelColorSpacesTest::qColorGreyWithoutChroma()
{
    for (qreal y : {0.05, 0.2195, 0.5, 0.93}) {
        for (qreal h : {0.0, 0.2, 0.45, 0.7, 0.9}) {
            // With chroma 0 the hue must have no effect. The channels follow from the luma alone:
            // 0.2195 to the power 1/2.2 is about 0.502, close to channel value 128.
            const QColor grey = VelHCY(h, 0.0, y, 1.0).qColor();
            const QColor expected =
                QColor::fromRgbF(std::pow(y, 1.0 / 2.2), std::pow(y, 1.0 / 2.2), std::pow(y, 1.0 / 2.2), 1.0);
            QVERIFY2(sameColor(grey, expected), describe(grey).constData());
        }
    }
}

void VelColorSpacesTest::qColorWrapsAndClamps_data()
{
    // Each row gives an HCY value and an in-range one that must give the same colour.
    QTest::addColumn<qreal>("h");
    QTest::addColumn<qreal>("c");
    QTest::addColumn<qreal>("y");
    QTest::addColumn<qreal>("sameH");
    QTest::addColumn<qreal>("sameC");
    QTest::addColumn<qreal>("sameY");

    QTest::newRow("h 1.25") << 1.25 << 0.7 << 0.4 << 0.25 << 0.7 << 0.4;
    QTest::newRow("h -0.25") << -0.25 << 0.7 << 0.4 << 0.75 << 0.7 << 0.4;
    // Only the fractional part of a hue counts, so 7.5 becomes 0.5, and negative hues wrap
    // upwards: -0.25 becomes 0.75. Non-finite hues have no usable fraction and are taken as 0.
    QTest::newRow("h 7.5") << 7.5 << 0.7 << 0.4 << 0.5 << 0.7 << 0.4;
    QTest::newRow("h -1") << -1.0 << 0.7 << 0.4 << 0.0 << 0.7 << 0.4;
    QTest::newRow("h notANumber") << notANumber << 0.7 << 0.4 << 0.0 << 0.7 << 0.4;
    QTest::newRow("h +inf") << inf << 0.7 << 0.4 << 0.0 << 0.7 << 0.4;
    QTest::newRow("h -inf") << -inf << 0.7 << 0.4 << 0.0 << 0.7 << 0.4;
    QTest::newRow("h -0") << -0.0 << 0.7 << 0.4 << 0.0 << 0.7 << 0.4;
    QTest::newRow("c notANumber") << 0.3 << notANumber << 0.4 << 0.3 << 1.0 << 0.4;
    QTest::newRow("c -0.5") << 0.3 << -0.5 << 0.4 << 0.3 << 0.0 << 0.4;
    QTest::newRow("c 2") << 0.3 << 2.0 << 0.4 << 0.3 << 1.0 << 0.4;
    QTest::newRow("y notANumber") << 0.3 << 0.7 << notANumber << 0.3 << 0.7 << 1.0;
    QTest::newRow("y -0.5") << 0.3 << 0.7 << -0.5 << 0.3 << 0.7 << 0.0;
    QTest::newRow("y 3") << 0.3 << 0.7 << 3.0 << 0.3 << 0.7 << 1.0;
}

void VelColorSpacesTest::qColorWrapsAndClamps()
{
    QFETCH(qreal, h);
    QFETCH(qreal, c);
    QFETCH(qreal, y);
    QFETCH(qreal, sameH);
    QFETCH(qreal, sameC);
    QFETCH(qreal, sameY);

    const QColor got = VelHCY(h, c, y, 1.0).qColor();
    const QColor expected = VelHCY(sameH, sameC, sameY, 1.0).qColor();
    // Checked on its own so that two invalid colours cannot pass by matching each other.
    QVERIFY(got.isValid());
    QVERIFY2(sameColor(got, expected), QByteArray(describe(got) + " vs " + describe(expected)).constData());
}

void VelColorSpacesTest::sectorBoundaryBelongsToHigherSector_data()
{
    QTest::addColumn<qreal>("h");
    QTest::addColumn<QColor>("pure");
    QTest::newRow("yellow") << 1.0 / 6.0 << QColor(255, 255, 0);
    QTest::newRow("green") << 2.0 / 6.0 << QColor(0, 255, 0);
    QTest::newRow("cyan") << 3.0 / 6.0 << QColor(0, 255, 255);
    QTest::newRow("blue") << 4.0 / 6.0 << QColor(0, 0, 255);
    QTest::newRow("magenta") << 5.0 / 6.0 << QColor(255, 0, 255);
}

void VelColorSpacesTest::sectorBoundaryBelongsToHigherSector()
{
    QFETCH(qreal, h);
    QFETCH(QColor, pure);

    // The fully saturated colour at the boundary hue is the pure colour...
    const VelHCY pureHcy(pure);
    // The luma must be the pure colour's own, such as 0.7152 for green; full chroma at another
    // luma is a different colour.
    QVERIFY(sameColor(VelHCY(h, 1.0, pureHcy.y, 1.0).qColor(), pure));

    // ...and at any luma the boundary agrees with the limit from below.
    for (qreal y : {0.1, 0.5, 0.8}) {
        const QColor at = VelHCY(h, 0.8, y, 1.0).qColor();
        // nextafter gives the largest double below h, which lies in the sector under the boundary.
        // The tolerance of 1e-4 is about 6.5 steps of a 16-bit channel.
        const QColor below = VelHCY(std::nextafter(h, 0.0), 0.8, y, 1.0).qColor();
        QVERIFY2(qAbs(at.redF() - below.redF()) < 1e-4 && qAbs(at.greenF() - below.greenF()) < 1e-4 &&
                     qAbs(at.blueF() - below.blueF()) < 1e-4,
                 QByteArray(describe(at) + " vs " + describe(below)).constData());
    }
}

void VelColorSpacesTest::alphaPassesThrough_data()
{
    QTest::addColumn<QColor>("color");
    QTest::newRow("half") << QColor(200, 40, 90, 128);
    QTest::newRow("clear") << QColor(10, 220, 30, 0);
    // 12345 is not a multiple of 257, so an alpha that went through 8 bits would come back as 48 *
    // 257 = 12336.
    QTest::newRow("16-bit") << QColor::fromRgba64(30000, 1000, 65535, 12345);
    QTest::newRow("grey 1/255") << QColor(128, 128, 128, 1);
}

void VelColorSpacesTest::alphaPassesThrough()
{
    QFETCH(QColor, color);
    const VelHCY hcy(color);
    // The 16-bit alpha over 65535 in double, on every toolkit (Qt 6's
    // alphaF() rounds it to float).
    QCOMPARE(hcy.a, color.rgba64().alpha() / 65535.0);
    const QColor back = hcy.qColor();
    QCOMPARE(back.alpha(), color.alpha());
    QCOMPARE(back.rgba64().alpha(), color.rgba64().alpha());
}

void VelColorSpacesTest::fourValueConstructorStoresUnchanged()
{
    // The constructor neither wraps nor clamps. The range handling that qColorWrapsAndClamps()
    // relies on therefore takes place in qColor().
    const VelHCY hcy(-3.5, 1.5, -0.25, 0.75);
    QCOMPARE(hcy.h, -3.5);
    QCOMPARE(hcy.c, 1.5);
    QCOMPARE(hcy.y, -0.25);
    QCOMPARE(hcy.a, 0.75);
}

QTEST_GUILESS_MAIN(VelColorSpacesTest)

#include "velcolorspacestest.moc"
