// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "colorcompare.h"

#include <VelColorUtils>

#include <QTest>

#include <cmath>
#include <limits>

// Tests the VelColorUtils functions for contrast, lightening, darkening, shading, mixing, tinting,
// overlay painting and HCY access. Expected values are written out or computed beside the call,
// then compared with sameColor() or within a tolerance. The adjust and tint tests measure their
// results with luma(), getHcy() and contrastRatio() from the same library, so a fault in one of
// those can surface there too. The Adjust enum and the adjust() helper let one table drive three
// functions, and isGrey() rejects invalid colours as well as coloured ones.
static bool isGrey(const QColor &c)
{
    // The 16-bit channels are compared because 8 bits hide small casts: 32896 and 32897 both read
    // as 128. The chroma must then be exactly 0, not just tiny.
    return c.isValid() && c.rgba64().red() == c.rgba64().green() && c.rgba64().green() == c.rgba64().blue() &&
        VelColorUtils::chroma(c) == 0.0;
}

enum class Adjust { Lighten, Darken, Shade };
// Needed for addColumn and QFETCH, which pass the enum through Qt's meta-type system.
Q_DECLARE_METATYPE(Adjust)

class VelColorUtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data();
    void contrastRatio();
    void contrastRatioIsSymmetric();
    void adjustedGreysStayGrey_data();
    void adjustedGreysStayGrey();
    void adjustKeepsHueAndAlpha_data();
    void adjustKeepsHueAndAlpha();
    void adjustNeutralArguments();
    void mixWithMultiplesOfFive_data();
    void mixWithMultiplesOfFive();
    void mixNearlyTransparent();
    void mixEarlyReturns_data();
    void mixEarlyReturns();
    void mixOfTransparentIsTransparent();
    void mixStaysValid();
    void tintEarlyReturns_data();
    void tintEarlyReturns();
    void tintReachesTargetContrast_data();
    void tintReachesTargetContrast();
    void overlayOpaquePaint_data();
    void overlayOpaquePaint();
    void overlayGrowingAlpha();
    void overlayOnItself_data();
    void overlayOnItself();
    void overlayIgnoresBaseAlpha();
    void overlayOtherMode();
    void getHcy_data();
    void getHcy();
    void getHcyNullPointers();
    void hcyColorRoundTrip();
};

void VelColorUtilsTest::contrastRatio_data()
{
    QTest::addColumn<QColor>("c1");
    QTest::addColumn<QColor>("c2");
    QTest::addColumn<qreal>("ratio");
    // The ratio is (lighter luma + 0.05) / (darker luma + 0.05), so black and white give 1.05 /
    // 0.05 = 21, the largest possible value, and equal colours give 1.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("black on black") << QColor(Qt::black) << QColor(Qt::black) << 1.0;
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
    // Red has luma 0.2126, which gives 0.2626 / 0.05 = 5.252.
    QTest::newRow("red on black") << QColor(255, 0, 0) << QColor(Qt::black) << (0.2126 + 0.05) / 0.05;
    QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 1.05 / (0.0722 + 0.05);
}

void VelColorUtilsTest::contrastRatio()
{
    QFETCH(QColor, c1);
    QFETCH(QColor, c2);
    QFETCH(qreal, ratio);
    const qreal got = VelColorUtils::contrastRatio(c1, c2);
    QVERIFY2(qAbs(got - ratio) < 1e-12, QByteArray::number(got, 'g', 17).constData());
}

void VelColorUtilsTest::contrastRatioIsSymmetric()
{
    for (int v = 0; v < 256; v += 5) {
        const QColor a(v, 255 - v, v / 2);
        const QColor b(30, v, 200);
        const qreal ab = VelColorUtils::contrastRatio(a, b);
        // Exact equality holds only if the function itself sorts the two lumas before dividing;
        // otherwise one order would yield the reciprocal.
        QVERIFY(ab == VelColorUtils::contrastRatio(b, a));
        QVERIFY(ab >= 1.0 && ab <= 21.0);
    }
}

void VelColorUtilsTest::adjustedGreysStayGrey_data()
{
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("ky");
    QTest::addColumn<qreal>("kc");

    // The kc column holds the value that leaves chroma alone: 0 for shade, which adds it, and 1
    // for lighten and darken, which multiply by it. Any colour cast in the result then comes from
    // the luma change.
    const QColor white(Qt::white), black(Qt::black), grey(128, 128, 128);
    QTest::newRow("shade white -0.1") << Adjust::Shade << white << -0.1 << 0.0;
    QTest::newRow("shade black 0.1") << Adjust::Shade << black << 0.1 << 0.0;
    QTest::newRow("shade grey 0.3") << Adjust::Shade << grey << 0.3 << 0.0;
    QTest::newRow("darken white 0.1") << Adjust::Darken << white << 0.1 << 1.0;
    QTest::newRow("darken grey 0.1") << Adjust::Darken << grey << 0.1 << 1.0;
    QTest::newRow("darken grey -0.1") << Adjust::Darken << grey << -0.1 << 1.0;
    QTest::newRow("darken black -0.1") << Adjust::Darken << black << -0.1 << 1.0;
    QTest::newRow("lighten black 0.1") << Adjust::Lighten << black << 0.1 << 1.0;
    QTest::newRow("lighten grey 0.1") << Adjust::Lighten << grey << 0.1 << 1.0;
    QTest::newRow("lighten grey -0.1") << Adjust::Lighten << grey << -0.1 << 1.0;
    QTest::newRow("lighten white -0.1") << Adjust::Lighten << white << -0.1 << 1.0;
}

static QColor adjust(Adjust how, const QColor &color, qreal ky, qreal kc)
{
    switch (how) {
    case Adjust::Lighten:
        return VelColorUtils::lighten(color, ky, kc);
    case Adjust::Darken:
        return VelColorUtils::darken(color, ky, kc);
    case Adjust::Shade:
        return VelColorUtils::shade(color, ky, kc);
    }
    // Reached only for a value outside the enum. The invalid colour it returns fails the isGrey()
    // check.
    return QColor();
}

void VelColorUtilsTest::adjustedGreysStayGrey()
{
    QFETCH(Adjust, adjust);
    QFETCH(QColor, color);
    QFETCH(qreal, ky);
    QFETCH(qreal, kc);

    // The :: is required: QFETCH declares a local variable called adjust, which hides the helper
    // function of that name.
    const QColor got = ::adjust(adjust, color, ky, kc);
    QVERIFY2(isGrey(got), describe(got).constData());

    // The luma moved as the arguments ask: lighten and darken scale the
    // distance to white or black (so white and black stay where they are
    // when asked to move the other way), shade adds.
    const qreal y = VelColorUtils::luma(color);
    qreal wantY = 0;
    // For grey 128 with luma of about 0.2195, lighten by 0.1 wants 1 - 0.7805 * 0.9 = 0.298,
    // darken by 0.1 wants 0.2195 * 0.9 = 0.198, and shade by 0.3 wants 0.5195. White lightened by
    // -0.1 has distance 0 to scale, so it stays at 1.
    switch (adjust) {
    case Adjust::Lighten:
        wantY = 1.0 - qBound(0.0, (1.0 - y) * (1.0 - ky), 1.0);
        break;
    case Adjust::Darken:
        wantY = qBound(0.0, y * (1.0 - ky), 1.0);
        break;
    case Adjust::Shade:
        wantY = qBound(0.0, y + ky, 1.0);
        break;
    }
    const qreal gotY = VelColorUtils::luma(got);
    QVERIFY2(qAbs(gotY - wantY) < 1e-4, QByteArray::number(gotY).constData());
}

void VelColorUtilsTest::adjustKeepsHueAndAlpha_data()
{
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<qreal>("ky");
    QTest::addColumn<qreal>("kc");

    QTest::newRow("lighten 0.5") << Adjust::Lighten << 0.5 << 1.0;
    QTest::newRow("lighten -0.1") << Adjust::Lighten << -0.1 << 1.0;
    QTest::newRow("darken 0.5") << Adjust::Darken << 0.5 << 1.0;
    QTest::newRow("darken -0.3") << Adjust::Darken << -0.3 << 1.0;
    QTest::newRow("shade 0.1") << Adjust::Shade << 0.1 << 0.0;
    QTest::newRow("shade -0.1") << Adjust::Shade << -0.1 << 0.0;
    QTest::newRow("lighten chroma 0.5") << Adjust::Lighten << 0.2 << 0.5;
    QTest::newRow("lighten chroma 2") << Adjust::Lighten << 0.2 << 2.0;
    QTest::newRow("darken chroma 0.5") << Adjust::Darken << 0.2 << 0.5;
    QTest::newRow("darken chroma 0") << Adjust::Darken << 0.2 << 0.0;
    QTest::newRow("shade chroma -0.2") << Adjust::Shade << 0.05 << -0.2;
    QTest::newRow("shade chroma +0.5") << Adjust::Shade << 0.05 << 0.5;
}

void VelColorUtilsTest::adjustKeepsHueAndAlpha()
{
    QFETCH(Adjust, adjust);
    QFETCH(qreal, ky);
    QFETCH(qreal, kc);

    // The luma of this colour is about 0.18, which keeps the wanted luma of each row inside 0..1.
    // That is why wantY is not clamped below, while wantC is. A new row or colour that leaves the
    // range would need a bound there too.
    const QColor color(40, 120, 200, 100);
    qreal h, c, y, a;
    VelColorUtils::getHcy(color, &h, &c, &y, &a);

    const QColor got = ::adjust(adjust, color, ky, kc);
    qreal h2, c2, y2, a2;
    VelColorUtils::getHcy(got, &h2, &c2, &y2, &a2);

    qreal wantY = 0;
    qreal wantC = 0;
    switch (adjust) {
    case Adjust::Lighten:
        wantY = 1.0 - (1.0 - y) * (1.0 - ky);
        // Lighten scales the distance of the chroma from 1, not the chroma itself: with a chroma
        // of 0.9, kc 2 gives 1 - 0.1 * 2 = 0.8, and kc 0.5 gives 0.95. Darken multiplies the
        // chroma directly, so there a kc below 1 lowers it.
        wantC = 1.0 - qBound(0.0, (1.0 - c) * kc, 1.0);
        break;
    case Adjust::Darken:
        wantY = y * (1.0 - ky);
        wantC = qBound(0.0, c * kc, 1.0);
        break;
    case Adjust::Shade:
        wantY = y + ky;
        wantC = qBound(0.0, c + kc, 1.0);
        break;
    }
    // 16-bit channels limit how exactly hue, chroma and luma come back.
    if (wantC > 0.01) {
        // The row with kc 0 ends in a grey, which has no hue of its own left to compare, hence the
        // guard on the wanted chroma.
        QVERIFY2(qAbs(h2 - h) < 2e-3, QByteArray::number(h2).constData());
    }
    QVERIFY2(qAbs(c2 - wantC) < 2e-3, QByteArray::number(c2).constData());
    QVERIFY2(qAbs(y2 - wantY) < 1e-4, QByteArray::number(y2).constData());
    QCOMPARE(got.alpha(), color.alpha());
    QCOMPARE(a2, a);
}

void VelColorUtilsTest::adjustNeutralArguments()
{
    // The neutral arguments give back the colour (lighten/darken ky 0 kc 1, shade 0 0).
    for (int v = 0; v < 256; v += 15) {
        const QColor colors[] = {QColor(v, 255 - v, 60), QColor(250, v, v / 3), QColor(v / 2, 30, v)};
        for (const QColor &color : colors) {
            // With ky 0 and kc 1 the formulas reduce to 1 - (1 - y) = y, and likewise for chroma,
            // so only the conversion to HCY and back remains and has to reproduce the colour.
            QVERIFY2(sameColor(VelColorUtils::lighten(color, 0.0, 1.0), color), describe(color).constData());
            QVERIFY2(sameColor(VelColorUtils::darken(color, 0.0, 1.0), color), describe(color).constData());
            QVERIFY2(sameColor(VelColorUtils::shade(color, 0.0, 0.0), color), describe(color).constData());
        }
    }
    // Full lighten and darken reach white and black.
    QVERIFY(sameColor(VelColorUtils::lighten(QColor(20, 90, 30), 1.0, 1.0), QColor(Qt::white)));
    // ky 1 scales the remaining distance to 0, so the luma ends at exactly 1 or 0, where chroma
    // and hue no longer matter.
    QVERIFY(sameColor(VelColorUtils::darken(QColor(20, 90, 30), 1.0, 1.0), QColor(Qt::black)));
}

void VelColorUtilsTest::mixWithMultiplesOfFive_data()
{
    QTest::addColumn<qreal>("k");
    // The values of k are multiples of 0.2 and the channels multiples of 5, so the products are
    // whole numbers: 35 * 0.4 = 14 from black, and 255 - 220 * 0.4 = 167 from white. qRound then
    // only removes floating-point noise, and no case falls on a rounding tie.
    for (qreal k : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}) {
        QTest::addRow("k %g", k) << k;
    }
}

void VelColorUtilsTest::mixWithMultiplesOfFive()
{
    QFETCH(qreal, k);
    const QColor black(Qt::black), white(Qt::white);
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                const QColor c(r, g, b);
                const QColor towardsFromBlack(qRound(r * k), qRound(g * k), qRound(b * k));
                const QColor towardsFromWhite(qRound(255 - (255 - r) * k), qRound(255 - (255 - g) * k),
                                              qRound(255 - (255 - b) * k));
                const QColor fromBlack = VelColorUtils::mix(black, c, k);
                const QColor fromWhite = VelColorUtils::mix(white, c, k);
                // Mixing a colour with itself must return it at any k, which catches weights that
                // do not sum to 1.
                const QColor self = VelColorUtils::mix(c, c, k);
                if (!sameColor(fromBlack, towardsFromBlack) || !sameColor(fromWhite, towardsFromWhite) ||
                    !sameColor(self, c)) {
                    QFAIL(QByteArray(describe(c) + ": black " + describe(fromBlack) + ", white " + describe(fromWhite) +
                                     ", self " + describe(self))
                              .constData());
                }
            }
        }
    }
}

void VelColorUtilsTest::mixNearlyTransparent()
{
    const QColor faintWhite(255, 255, 255, 1);
    const QColor black(Qt::black);
    for (const auto &pair : {qMakePair(faintWhite, black), qMakePair(black, faintWhite)}) {
        const QColor got = VelColorUtils::mix(pair.first, pair.second, 0.5);
        // Colours have to count by their alpha. White with alpha 1/255 contributes about 0.0039 of
        // the mixed colour at bias 0.5, whereas a plain channel average would give 0.5.
        QVERIFY2(got.redF() <= 0.01 && got.greenF() <= 0.01 && got.blueF() <= 0.01, describe(got).constData());
        // The alpha is a plain average: (1/255 + 1) / 2 is about 0.502. Both orders of the pair
        // must meet the same bounds.
        QVERIFY2(qAbs(got.alphaF() - 0.5) < 0.01, describe(got).constData());
    }
}

void VelColorUtilsTest::mixEarlyReturns_data()
{
    QTest::addColumn<QColor>("c1");
    QTest::addColumn<QColor>("c2");
    QTest::addColumn<qreal>("bias");
    QTest::addColumn<int>("expected"); // 1 or 2

    const QColor a(200, 10, 30, 120), b(5, 80, 250);
    QTest::newRow("-0.5") << a << b << -0.5 << 1;
    QTest::newRow("0") << a << b << 0.0 << 1;
    QTest::newRow("1") << a << b << 1.0 << 2;
    QTest::newRow("1.5") << a << b << 1.5 << 2;
    QTest::newRow("notANumber") << a << b << notANumber << 1;
    // At the ends the chosen colour is returned without looking at the other, so an invalid one
    // comes back as invalid instead of being mixed.
    QTest::newRow("invalid first, 0") << QColor() << b << 0.0 << 1;
    QTest::newRow("invalid second, 1") << a << QColor() << 1.0 << 2;
    // Channels of 1 to 4 out of 65535 vanish when cut to 8 bits, so the early return has to hand
    // back the colour at full precision.
    QTest::newRow("16-bit, -1") << QColor::fromRgba64(1, 2, 3, 4) << b << -1.0 << 1;
}

void VelColorUtilsTest::mixEarlyReturns()
{
    QFETCH(QColor, c1);
    QFETCH(QColor, c2);
    QFETCH(qreal, bias);
    QFETCH(int, expected);
    const QColor got = VelColorUtils::mix(c1, c2, bias);
    const QColor &want = expected == 1 ? c1 : c2;
    QCOMPARE(got.isValid(), want.isValid());
    QVERIFY2(sameColor(got, want), describe(got).constData());
}

void VelColorUtilsTest::mixOfTransparentIsTransparent()
{
    for (qreal bias : {0.001, 0.3, 0.5, 0.999}) {
        const QColor got = VelColorUtils::mix(QColor(255, 0, 0, 0), QColor(0, 0, 255, 0), bias);
        // With both alphas at 0, an average weighted by alpha would be 0/0. The expected answer is
        // the fixed Qt::transparent, black with alpha 0, so neither the red nor the blue may leave
        // a trace.
        QVERIFY2(sameColor(got, QColor(Qt::transparent)), describe(got).constData());
    }
}

void VelColorUtilsTest::mixStaysValid()
{
    // Every valid pair mixes to a valid colour, including biases next to the
    // ends and alphas at the extremes of their range.
    const int alphas[] = {1, 2, 127, 254, 255};
    // All of these lie strictly between 0 and 1, so the early returns for the ends do not apply.
    // The last one is the largest double below 1.
    const qreal biases[] = {1e-300, 1e-9, 0.25, 0.5, 0.75, 1.0 - 1e-9, std::nextafter(1.0, 0.0)};
    for (int v = 0; v < 256; v += 17) {
        for (int a1 : alphas) {
            for (int a2 : alphas) {
                // For v = 0 green is 255 in both colours, so the mixed channel sits right at its
                // upper limit, where a rounding error could carry it past 1.
                const QColor c1(v, 255, 255 - v, a1);
                const QColor c2(255, 255 - v, v / 2, a2);
                for (qreal bias : biases) {
                    const QColor got = VelColorUtils::mix(c1, c2, bias);
                    QVERIFY2(got.isValid(), QByteArray(describe(c1) + "  " + describe(c2)).constData());
                    // The smallest alpha used is 1/255, so the average stays above 0 even where
                    // one bias weight almost disappears.
                    QVERIFY(got.alphaF() > 0.0 && got.alphaF() <= 1.0);
                }
            }
        }
    }
}

void VelColorUtilsTest::tintEarlyReturns_data()
{
    QTest::addColumn<qreal>("amount");
    QTest::addColumn<int>("expected"); // 1 base, 2 color
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("-1") << -1.0 << 1;
    QTest::newRow("notANumber") << notANumber << 1;
    QTest::newRow("1") << 1.0 << 2;
    QTest::newRow("2") << 2.0 << 2;
}

void VelColorUtilsTest::tintEarlyReturns()
{
    QFETCH(qreal, amount);
    QFETCH(int, expected);
    // The base is translucent and the tint colour opaque, so the early returns must also keep the
    // alpha of the colour they pick.
    const QColor base(30, 30, 60, 200), color(250, 200, 20);
    const QColor got = VelColorUtils::tint(base, color, amount);
    QVERIFY2(sameColor(got, expected == 1 ? base : color), describe(got).constData());
}

void VelColorUtilsTest::tintReachesTargetContrast_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("amount");

    const QColor dark(20, 25, 40), light(240, 240, 235), mid(120, 110, 100);
    const QColor red(230, 30, 20), blue(40, 60, 230), yellow(250, 220, 10);
    // Cubing makes small amounts very gentle. With a contrast of 15 between base and colour, 0.05
    // aims at 1 + 16 * 0.000125 = 1.002, and 0.5 at 1 + 16 * 0.125 = 3.
    for (qreal amount : {0.05, 0.3, 0.5, 0.7}) {
        QTest::addRow("dark/yellow %g", amount) << dark << yellow << amount;
        QTest::addRow("light/blue %g", amount) << light << blue << amount;
        QTest::addRow("dark/red %g", amount) << dark << red << amount;
        QTest::addRow("mid/white %g", amount) << mid << QColor(Qt::white) << amount;
    }
}

void VelColorUtilsTest::tintReachesTargetContrast()
{
    QFETCH(QColor, base);
    QFETCH(QColor, color);
    QFETCH(qreal, amount);

    const QColor got = VelColorUtils::tint(base, color, amount);
    QVERIFY(got.isValid());
    QCOMPARE(got.alpha(), 255);

    // The search aims at 1 + (ri + 1)·amount³ against the base. Where that is
    // reachable (below the contrast of color itself) the result lands on it;
    // beyond, the result approaches color.
    const qreal ri = VelColorUtils::contrastRatio(base, color);
    const qreal target = 1.0 + (ri + 1.0) * amount * amount * amount;
    const qreal ratio = VelColorUtils::contrastRatio(base, got);
    // The target lies below ri when amount³ < (ri - 1) / (ri + 1). For amount 0.7 that takes a
    // contrast above about 2.04 between base and colour. The 1% tolerance is relative to the
    // target, since the ratio comes from a search and from rounded channels.
    if (target < ri) {
        QVERIFY2(
            qAbs(ratio - target) / target < 0.01,
            QByteArray("ratio " + QByteArray::number(ratio) + " target " + QByteArray::number(target)).constData());
    } else {
        QVERIFY2(qAbs(got.red() - color.red()) <= 3 && qAbs(got.green() - color.green()) <= 3 &&
                     qAbs(got.blue() - color.blue()) <= 3,
                 describe(got).constData());
    }
}

void VelColorUtilsTest::overlayOpaquePaint_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("paint");
    QTest::newRow("red over blue") << QColor(0, 0, 255) << QColor(255, 0, 0);
    QTest::newRow("grey over translucent") << QColor(10, 200, 30, 40) << QColor(128, 128, 128);
    QTest::newRow("odd values") << QColor(1, 2, 3) << QColor(17, 99, 201);
}

void VelColorUtilsTest::overlayOpaquePaint()
{
    QFETCH(QColor, base);
    QFETCH(QColor, paint);
    const QColor got = VelColorUtils::overlayColors(base, paint, QPainter::CompositionMode_SourceOver);
    QCOMPARE(got, paint);
    // The two-argument call must give the same result as SourceOver, so this also pins the default
    // mode for opaque paint.
    QCOMPARE(VelColorUtils::overlayColors(base, paint), paint);
}

void VelColorUtilsTest::overlayGrowingAlpha()
{
    const QColor base(10, 10, 100);
    int lastBlue = base.blue();
    for (int alpha = 10; alpha <= 250; alpha += 10) {
        const QColor got = VelColorUtils::overlayColors(base, QColor(10, 10, 160, alpha));
        // Red and green are 10 in both base and paint, so blending may not move them at any alpha;
        // only blue travels, from 100 towards 160.
        QCOMPARE(got.red(), 10);
        QCOMPARE(got.green(), 10);
        QCOMPARE(got.alpha(), 255);
        QVERIFY2(got.blue() >= lastBlue, QByteArray::number(alpha).constData());
        QVERIFY(got.blue() <= 160);
        lastBlue = got.blue();
    }
    // Half-way alpha lands roughly half-way.
    QVERIFY(qAbs(VelColorUtils::overlayColors(base, QColor(10, 10, 160, 128)).blue() - 130) <= 2);
}

void VelColorUtilsTest::overlayOnItself_data()
{
    QTest::addColumn<int>("alpha");
    QTest::newRow("255") << 255;
    QTest::newRow("127") << 127;
}

void VelColorUtilsTest::overlayOnItself()
{
    QFETCH(int, alpha);
    for (int v = 0; v < 256; v += 15) {
        const QColor colors[] = {QColor(v, 255 - v, 77, alpha), QColor(3, v, 250, alpha), QColor(v, v, v, alpha)};
        for (const QColor &color : colors) {
            // The base counts as opaque, so the blend is v * a + v * (1 - a) = v. The channels
            // must come back without a rounding drift, while the alpha becomes 255 even for
            // translucent input.
            const QColor got = VelColorUtils::overlayColors(color, color);
            QVERIFY2(got.red() == color.red() && got.green() == color.green() && got.blue() == color.blue() &&
                         got.alpha() == 255,
                     describe(got).constData());
        }
    }
}

void VelColorUtilsTest::overlayIgnoresBaseAlpha()
{
    // A transparent base is painted as if opaque: paint with alpha 0 leaves it.
    const QColor got = VelColorUtils::overlayColors(QColor(90, 20, 200, 0), QColor(255, 255, 255, 0));
    QCOMPARE(got, QColor(90, 20, 200));
}

void VelColorUtilsTest::overlayOtherMode()
{
    // The composition mode is honoured: Multiply of white keeps the base,
    // Plus adds, Source replaces (and the pixel's alpha is dropped).
    const QColor base(100, 150, 200);
    QCOMPARE(VelColorUtils::overlayColors(base, QColor(Qt::white), QPainter::CompositionMode_Multiply), base);
    // The sums stay at 250 or below, so the saturation at 255 that Plus applies does not come into
    // play.
    QCOMPARE(VelColorUtils::overlayColors(base, QColor(50, 50, 50), QPainter::CompositionMode_Plus),
             QColor(150, 200, 250));
    QCOMPARE(VelColorUtils::overlayColors(base, QColor(0, 0, 0, 0), QPainter::CompositionMode_Source).alpha(), 255);
}

void VelColorUtilsTest::getHcy_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("h");
    QTest::addColumn<qreal>("c");
    QTest::addColumn<qreal>("y");
    QTest::addColumn<qreal>("a");
    // The hue is given as 5/6 here and must not be negative, unlike the -1/6 that the VelHCY
    // object stores for the same colour.
    QTest::newRow("magenta") << QColor(255, 0, 255) << 5.0 / 6.0 << 1.0 << 0.2848 << 1.0;
    QTest::newRow("green, half alpha") << QColor(0, 255, 0, 51) << 1.0 / 3.0 << 1.0 << 0.7152 << 0.2;
    QTest::newRow("white") << QColor(Qt::white) << 0.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("red") << QColor(Qt::red) << 0.0 << 1.0 << 0.2126 << 1.0;
}

void VelColorUtilsTest::getHcy()
{
    QFETCH(QColor, color);
    QFETCH(qreal, h);
    QFETCH(qreal, c);
    QFETCH(qreal, y);
    QFETCH(qreal, a);

    // -9 cannot be a valid result, so an output that was never written fails the comparisons
    // below.
    qreal gh = -9, gc = -9, gy = -9, ga = -9;
    VelColorUtils::getHcy(color, &gh, &gc, &gy, &ga);
    QVERIFY2(qAbs(gh - h) < 1e-15, QByteArray::number(gh, 'g', 17).constData());
    QVERIFY(gh >= 0.0);
    QVERIFY(qAbs(gc - c) < 1e-15);
    QVERIFY(qAbs(gy - y) < 1e-12);
    QVERIFY(qAbs(ga - a) < 1e-12);
    // The separate hue(), chroma() and luma() functions have to agree with the combined call, so a
    // change to one path must be carried over to the other.
    QCOMPARE(gh, VelColorUtils::hue(color));
    QCOMPARE(gc, VelColorUtils::chroma(color));
    QCOMPARE(gy, VelColorUtils::luma(color));

    // Without an alpha pointer the rest is still written.
    qreal nh = -9, nc = -9, ny = -9;
    VelColorUtils::getHcy(color, &nh, &nc, &ny);
    QCOMPARE(nh, gh);
    QCOMPARE(nc, gc);
    QCOMPARE(ny, gy);
}

void VelColorUtilsTest::getHcyNullPointers()
{
    const QColor color(10, 200, 100, 50);
    for (int missing = 0; missing < 3; ++missing) {
        qreal h = -9, c = -9, y = -9, a = -9;
        // Hue, chroma and luma are required together: if one of these pointers is null, nothing is
        // written, not even the alpha. Only the alpha pointer may be left out, as getHcy() shows.
        VelColorUtils::getHcy(color, missing == 0 ? nullptr : &h, missing == 1 ? nullptr : &c,
                              missing == 2 ? nullptr : &y, &a);
        QCOMPARE(h, -9.0);
        QCOMPARE(c, -9.0);
        QCOMPARE(y, -9.0);
        QCOMPARE(a, -9.0);
    }
}

void VelColorUtilsTest::hcyColorRoundTrip()
{
    for (int v = 0; v < 256; v += 5) {
        // The alphas 200, 255 and 0 are covered; even a fully transparent colour must keep its
        // red, green and blue through the round trip.
        const QColor colors[] = {QColor(v, 255 - v, 33, 200), QColor(255, v, v / 4), QColor(v / 2, 90, v, 0)};
        for (const QColor &color : colors) {
            qreal h, c, y, a;
            VelColorUtils::getHcy(color, &h, &c, &y, &a);
            QVERIFY2(sameColor(VelColorUtils::hcyColor(h, c, y, a), color), describe(color).constData());
        }
    }
    // Out-of-range values are wrapped and clamped.
    QVERIFY(sameColor(VelColorUtils::hcyColor(1.5, 3.0, 0.4), VelColorUtils::hcyColor(0.5, 1.0, 0.4)));
    // A luma of -1 is clamped to 0, which is black whatever the hue and chroma. Leaving out the
    // alpha argument has to give an opaque colour for this to match.
    QVERIFY(sameColor(VelColorUtils::hcyColor(0.2, 0.5, -1.0), QColor(Qt::black)));
}

// Painting on a QImage needs no GUI application.
QTEST_GUILESS_MAIN(VelColorUtilsTest)

#include "velcolorutilstest.moc"
