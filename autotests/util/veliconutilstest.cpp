// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "veliconutils_p.h"

#include <VelIconUtils>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opaque, fully saturated colours. The tests match pixels exactly, so a blended or greyed pixel
// equals none of these and shows up as a missing count.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Cyan = qRgb(0, 255, 255);
const QRgb Magenta = qRgb(255, 0, 255);

QImage solidImage(int size, QRgb color)
{
    // ARGB32 stores a pixel just as QRgb lays it out, and this fill overload writes the raw value
    // without converting it.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QIcon solidIcon(int size, QRgb color)
{
    // The icon holds this single size. A pixmap icon scales down but not up, so a test has to
    // create it at least as large as the size it renders.
    return QIcon(QPixmap::fromImage(solidImage(size, color)));
}

// Counts exact matches. Checking the base and the emblem colour together therefore also proves
// that no mixed pixels lie between them.
int countColor(const QImage &image, QRgb color)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            n += argb.pixel(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

// The smallest rectangle holding every pixel of the colour.
QRect boundsOf(const QImage &image, QRgb color)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // A default QRect is null, and uniting it with a pixel's rectangle yields that rectangle. An
    // image without the colour gives back the null rectangle.
    QRect bounds;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) == color) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Takes the route through QIcon::pixmap(); the tests that call icon.paint() cover the other way
// into the engine.
QImage render(const QIcon &icon, const QSize &size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(size, mode, QIcon::Off).toImage();
}

} // namespace

using CornerList = QList<Qt::Corner>;

// The tests overlay solid emblems on a solid base of another colour, render the result, then count
// pixels and measure bounds. As an emblem covers the base, emblem and base pixels add up to the
// whole area wherever the base fills the image. Qt Test calls initTestCase() once before the
// tests, and calls a function with a matching _data() once for each row.
class VelIconUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void emblemCounts_data();
    void emblemCounts();
    void paintThroughIconMatchesPixmap();
    void paintOffsetRect_data();
    void paintOffsetRect();
    void emblemSize_data();
    void emblemSize();
    void disabledModeDisablesEmblems();
    void scaledPixmapHook();
    void actualSizeIsBaseSize();
    void addPixmapReachesBase();
    void nullEmblemLooksLikeBase();
    void emptyHashPaintsOnlyBase();
    void emptyNameListReturnsIcon();
    void themeNames_data();
    void themeNames();
    void cloneKeepsEmblems();

private:
    // A member, so that the theme's files exist for as long as the tests run: theme icons can be
    // read from disk as late as the first rendering. Its destructor removes the directory.
    QTemporaryDir m_themeDir;
};

// A small icon theme of solid colours, so emblems can be named.
void VelIconUtilsTest::initTestCase()
{
    QVERIFY(m_themeDir.isValid());
    const QString theme = m_themeDir.filePath(QStringLiteral("solvanetest"));
    // Creates the theme directory and its subdirectory in one step; index.theme is written into
    // the former afterwards.
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/scalable")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // One scalable directory for sizes 1 to 512 covers each size requested from the theme here, so
    // a single image per icon is enough.
    index.write("[Icon Theme]\nName=solvanetest\nDirectories=scalable\n\n"
                "[scalable]\nSize=64\nMinSize=1\nMaxSize=512\nType=Scalable\n");
    // Closing flushes the index to disk before Qt looks the theme up.
    index.close();
    const QList<QPair<QString, QRgb>> icons = {
        {QStringLiteral("base-red"), Red},       {QStringLiteral("emblem-blue"), Blue},
        {QStringLiteral("emblem-green"), Green}, {QStringLiteral("emblem-yellow"), Yellow},
        {QStringLiteral("emblem-cyan"), Cyan},   {QStringLiteral("emblem-magenta"), Magenta},
    };
    // The pictures are 256 pixels wide, so rendering them at 96 scales down, and a solid colour
    // stays exact when scaled.
    for (const auto &icon : icons) {
        QVERIFY(solidImage(256, icon.second)
                    .save(theme + QStringLiteral("/scalable/") + icon.first + QStringLiteral(".png")));
    }
    // This replaces the search path, so that names resolve in the temporary theme and not in one
    // installed on the machine. The theme name has to equal the directory name created above.
    QIcon::setThemeSearchPaths({m_themeDir.path()});
    QIcon::setThemeName(QStringLiteral("solvanetest"));
    // Stops here if the theme was not picked up. Otherwise the emblem names would be unknown, and
    // the theme tests would fail in a less obvious way.
    QVERIFY(!QIcon::fromTheme(QStringLiteral("emblem-blue")).isNull());
}

// An emblem sits 2 pixels in from the edges of its corner. At 32 pixels it is 16 wide, so
// bottom-right starts at 32 - 16 - 2 = 14 and leaves 1024 - 256 = 768 base pixels. At 96 it is 32
// wide, starts at 62 on the far side and leaves 9216 - 1024 = 8192.
void VelIconUtilsTest::emblemCounts_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<CornerList>("corners");
    QTest::addColumn<int>("emblemPixels");
    QTest::addColumn<int>("basePixels");
    QTest::addColumn<QRect>("emblemBounds");

    QTest::newRow("32, bottom-right") << 32 << CornerList {Qt::BottomRightCorner} << 256 << 768
                                      << QRect(14, 14, 16, 16);
    QTest::newRow("96, top-left") << 96 << CornerList {Qt::TopLeftCorner} << 1024 << 8192 << QRect(2, 2, 32, 32);
    QTest::newRow("96, top-right") << 96 << CornerList {Qt::TopRightCorner} << 1024 << 8192 << QRect(62, 2, 32, 32);
    QTest::newRow("96, bottom-left") << 96 << CornerList {Qt::BottomLeftCorner} << 1024 << 8192 << QRect(2, 62, 32, 32);
    // The emblems span 2 to 17 and 14 to 29 in both directions and share a 4x4 square, so 2 * 256
    // - 16 = 496 pixels are covered and 528 remain.
    QTest::newRow("32, overlapping top-left and bottom-right")
        << 32 << CornerList {Qt::TopLeftCorner, Qt::BottomRightCorner} << 496 << 528 << QRect(2, 2, 28, 28);
    // At 96 pixels the emblems don't touch: 3 * 1024 = 3072. Their common bounds run from 2 to 93,
    // which is 92 pixels.
    QTest::newRow("96, three corners") << 96
                                       << CornerList {Qt::BottomRightCorner, Qt::TopRightCorner, Qt::TopLeftCorner}
                                       << 3072 << 6144 << QRect(2, 2, 92, 92);
}

void VelIconUtilsTest::emblemCounts()
{
    QFETCH(int, size);
    QFETCH(CornerList, corners);
    QFETCH(int, emblemPixels);
    QFETCH(int, basePixels);
    QFETCH(QRect, emblemBounds);

    // A QHash has no defined iteration order, so overlapping emblems may be painted in either
    // order. With one colour for all of them the counts don't depend on it.
    QHash<Qt::Corner, QIcon> overlays;
    for (Qt::Corner corner : corners) {
        overlays.insert(corner, solidIcon(size, Blue));
    }
    // Rows with a single corner go through addOverlay(), the others through addOverlays(), so the
    // table covers both entry points.
    const QIcon icon = corners.size() == 1
        ? VelIconUtils::addOverlay(solidIcon(size, Red), overlays.begin().value(), corners.first())
        : VelIconUtils::addOverlays(solidIcon(size, Red), overlays);

    const QImage image = render(icon, QSize(size, size));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(countColor(image, Blue), emblemPixels);
    QCOMPARE(countColor(image, Red), basePixels);
    QCOMPARE(boundsOf(image, Blue), emblemBounds);
}

void VelIconUtilsTest::paintThroughIconMatchesPixmap()
{
    const QIcon icon = VelIconUtils::addOverlay(solidIcon(96, Red), solidIcon(96, Blue), Qt::TopLeftCorner);
    QPixmap target(96, 96);
    // A new pixmap's content is undefined, and leftover pixels could be miscounted.
    target.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is read.
        QPainter painter(&target);
        icon.paint(&painter, target.rect(), Qt::AlignCenter);
    }
    const QImage painted = target.toImage();
    QCOMPARE(countColor(painted, Blue), 1024);
    QCOMPARE(countColor(painted, Red), 8192);
    // Images of different formats compare unequal even if they look alike, so both are brought to
    // ARGB32 first.
    QCOMPARE(painted.convertToFormat(QImage::Format_ARGB32),
             render(icon, QSize(96, 96)).convertToFormat(QImage::Format_ARGB32));
}

void VelIconUtilsTest::paintOffsetRect_data()
{
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("baseRect");
    QTest::addColumn<QRect>("emblemRect");

    // The emblem's corner is the target's origin plus 96 - 32 - 2 = 62: 50 + 62 = 112 and 30 + 62
    // = 92. In the next row the base first moves right by (160 - 96) / 2 = 32, to x = 42, and the
    // emblem lands at 42 + 62 = 104.
    QTest::newRow("square away from the origin")
        << QRect(50, 30, 96, 96) << QRect(50, 30, 96, 96) << QRect(112, 92, 32, 32);
    // The base is centred in a wider rectangle; the emblems follow the base.
    QTest::newRow("wide, centred") << QRect(10, 20, 160, 96) << QRect(42, 20, 96, 96) << QRect(104, 82, 32, 32);
}

void VelIconUtilsTest::paintOffsetRect()
{
    QFETCH(QRect, target);
    QFETCH(QRect, baseRect);
    QFETCH(QRect, emblemRect);

    const QIcon icon = VelIconUtils::addOverlay(solidIcon(96, Red), solidIcon(96, Blue), Qt::BottomRightCorner);
    // Larger than either target rectangle, so that anything painted outside the expected place is
    // still on the canvas and widens the measured bounds.
    QPixmap canvas(200, 160);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, target, Qt::AlignCenter);
    }
    const QImage image = canvas.toImage();
    QCOMPARE(boundsOf(image, Blue), emblemRect);
    QCOMPARE(countColor(image, Blue), 1024);
    // The emblem hides part of the base but stays 2 pixels inside it, so red still reaches all
    // four edges and its bounds are those of the full base.
    QCOMPARE(boundsOf(image, Red), baseRect);
    QCOMPARE(countColor(image, Red), 96 * 96 - 1024);
}

void VelIconUtilsTest::emblemSize_data()
{
    QTest::addColumn<QSize>("renderSize");
    QTest::addColumn<Qt::Corner>("corner");
    QTest::addColumn<QRect>("emblemRect");

    // Pairs of render size and emblem side, taken on both sides of each step. Above 128 the side
    // is a quarter of the size, rounded down: 129 gives 32, less than the 48 at 128, and 256 gives
    // 64.
    const QList<QPair<int, int>> table = {{16, 8},  {31, 8},  {32, 16}, {48, 16},  {49, 22},  {64, 22},
                                          {65, 32}, {96, 32}, {97, 48}, {128, 48}, {129, 32}, {256, 64}};
    for (const auto &entry : table) {
        const int s = entry.first;
        const int o = entry.second;
        QTest::addRow("%d, top-left", s) << QSize(s, s) << Qt::TopLeftCorner << QRect(2, 2, o, o);
        // The far corner starts at size - side - 2, for instance 48 - 16 - 2 = 30.
        QTest::addRow("%d, bottom-right", s)
            << QSize(s, s) << Qt::BottomRightCorner << QRect(s - o - 2, s - o - 2, o, o);
    }
    // A wide rectangle takes its smaller side; the corners are those of the whole rectangle.
    QTest::newRow("100x40, bottom-right") << QSize(100, 40) << Qt::BottomRightCorner << QRect(82, 22, 16, 16);
    // The smaller side, 40, selects a 16-pixel emblem; x is 40 - 16 - 2 = 22 and y is the plain
    // inset of 2.
    QTest::newRow("40x100, top-right") << QSize(40, 100) << Qt::TopRightCorner << QRect(22, 2, 16, 16);
}

void VelIconUtilsTest::emblemSize()
{
    QFETCH(QSize, renderSize);
    QFETCH(Qt::Corner, corner);
    QFETCH(QRect, emblemRect);

    // Base and emblem are as large as the biggest size in the table, so no row needs scaling up.
    const QIcon icon = VelIconUtils::addOverlay(solidIcon(256, Red), solidIcon(256, Blue), corner);
    const QImage image = render(icon, renderSize);
    QCOMPARE(image.size(), renderSize);
    QCOMPARE(boundsOf(image, Blue), emblemRect);
    // Together with the bounds this proves a completely filled rectangle, without holes or blended
    // edges.
    QCOMPARE(countColor(image, Blue), emblemRect.width() * emblemRect.height());
}

void VelIconUtilsTest::disabledModeDisablesEmblems()
{
    const QIcon icon = VelIconUtils::addOverlay(solidIcon(32, Red), solidIcon(32, Blue), Qt::BottomRightCorner);
    const QImage normal = render(icon, QSize(32, 32), QIcon::Normal);
    const QImage disabled = render(icon, QSize(32, 32), QIcon::Disabled);

    // The disabled look of the emblem is what its own icon gives for that mode
    // (the application's style greys it out).
    const QImage disabledEmblem = solidIcon(32, Blue).pixmap(16, 16, QIcon::Disabled).toImage();
    const QRgb expectedEmblem = disabledEmblem.convertToFormat(QImage::Format_ARGB32).pixel(8, 8);
    // If the style left the colour alone, the checks below could not tell a disabled emblem from a
    // normal one.
    QVERIFY(expectedEmblem != Blue);

    QCOMPARE(countColor(normal, Blue), 256);
    QCOMPARE(countColor(disabled, Blue), 0);
    QCOMPARE(countColor(disabled, Red), 0);
    // Exactly 256 also means that the disabled base has a different colour from the disabled
    // emblem; otherwise base pixels would be counted too.
    QCOMPARE(countColor(disabled, expectedEmblem), 256);
    QCOMPARE(boundsOf(disabled, expectedEmblem), QRect(14, 14, 16, 16));
}

void VelIconUtilsTest::scaledPixmapHook()
{
    // The engine is called directly because the scale is passed to this function by the caller. It
    // lives on the stack and must not be given to a QIcon, which would delete it.
    VelOverlayIconEngine engine(solidIcon(128, Red), solidIcon(128, Blue), Qt::BottomRightCorner);
    const QPixmap pixmap = engine.scaledPixmap(QSize(64, 64), QIcon::Normal, QIcon::Off, 2.0);

    // The requested size is in device pixels, so the pixmap stays 64 pixels wide and carries the
    // ratio 2.0 beside it.
    QCOMPARE(pixmap.size(), QSize(64, 64));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    // Logical size 32: a 16-pixel emblem at (14, 14), that is 32x32 device
    // pixels at (28, 28).
    const QImage image = pixmap.toImage();
    QCOMPARE(boundsOf(image, Blue), QRect(28, 28, 32, 32));
    QCOMPARE(countColor(image, Blue), 1024);
    QCOMPARE(countColor(image, Red), 64 * 64 - 1024);

    // Odd device sizes are truncated to whole logical pixels.
    const QImage odd = engine.scaledPixmap(QSize(65, 65), QIcon::Normal, QIcon::Off, 2.0).toImage();
    // The pixmap keeps the odd size; just the emblem layout works with 65 / 2 = 32 logical pixels
    // and so gives the same rectangle as for 64.
    QCOMPARE(odd.size(), QSize(65, 65));
    QCOMPARE(boundsOf(odd, Blue), QRect(28, 28, 32, 32));
}

void VelIconUtilsTest::actualSizeIsBaseSize()
{
    const QIcon base = solidIcon(48, Red);
    const QIcon icon = VelIconUtils::addOverlay(base, solidIcon(256, Blue), Qt::TopLeftCorner);
    // The size is limited by the 48-pixel base; the much larger emblem does not raise it.
    QCOMPARE(icon.actualSize(QSize(256, 256)), QSize(48, 48));
    QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(32, 32));
    QCOMPARE(icon.actualSize(QSize(100, 40)), base.actualSize(QSize(100, 40)));
}

void VelIconUtilsTest::addPixmapReachesBase()
{
    // The overlay starts with a null base, so the red pixels counted below can come from nothing
    // but the pixmap added afterwards.
    QIcon icon = VelIconUtils::addOverlay(QIcon(), solidIcon(64, Blue), Qt::TopLeftCorner);
    icon.addPixmap(QPixmap::fromImage(solidImage(32, Red)));
    const QImage image = render(icon, QSize(32, 32));
    QCOMPARE(countColor(image, Blue), 256);
    QCOMPARE(countColor(image, Red), 768);

    // Has to outlive the rendering below, since an icon may read its file as late as that.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("green.png"));
    QVERIFY(solidImage(32, Green).save(file));
    QIcon fromFile = VelIconUtils::addOverlay(QIcon(), solidIcon(64, Blue), Qt::TopLeftCorner);
    fromFile.addFile(file);
    QCOMPARE(countColor(render(fromFile, QSize(32, 32)), Green), 768);
}

void VelIconUtilsTest::nullEmblemLooksLikeBase()
{
    const QIcon base = solidIcon(32, Red);
    const QIcon icon = VelIconUtils::addOverlay(base, QIcon(), Qt::BottomRightCorner);
    // Different cache keys show that a new icon was built, although it renders exactly like the
    // base.
    QVERIFY(icon.cacheKey() != base.cacheKey());
    QCOMPARE(render(icon, QSize(32, 32)).convertToFormat(QImage::Format_ARGB32),
             render(base, QSize(32, 32)).convertToFormat(QImage::Format_ARGB32));
}

void VelIconUtilsTest::emptyHashPaintsOnlyBase()
{
    const QIcon base = solidIcon(32, Red);
    // An empty hash still wraps the base in a new icon, unlike the empty name list in the next
    // test, which hands back the same one.
    const QIcon icon = VelIconUtils::addOverlays(base, QHash<Qt::Corner, QIcon>());
    QVERIFY(icon.cacheKey() != base.cacheKey());
    QCOMPARE(countColor(render(icon, QSize(32, 32)), Red), 1024);
}

void VelIconUtilsTest::emptyNameListReturnsIcon()
{
    const QIcon base = solidIcon(32, Red);
    // Equal cache keys mean that the icon itself came back and no overlay engine was put around
    // it.
    QCOMPARE(VelIconUtils::addOverlays(base, QStringList()).cacheKey(), base.cacheKey());

    const QIcon themed = VelIconUtils::addOverlays(QStringLiteral("base-red"), QStringList());
    // The same holds for the overload that takes a theme name: its result is what
    // QIcon::fromTheme() gives for that name.
    QCOMPARE(themed.cacheKey(), QIcon::fromTheme(QStringLiteral("base-red")).cacheKey());
    QCOMPARE(countColor(render(themed, QSize(32, 32)), Red), 1024);
}

void VelIconUtilsTest::themeNames_data()
{
    QTest::addColumn<QStringList>("names");
    // Colours expected at the bottom-right, bottom-left, top-left and top-right corners.
    QTest::addColumn<QList<QRgb>>("cornerColors");
    // 1024 for each emblem that gets painted, as emblems are 32 pixels wide at size 96.
    QTest::addColumn<int>("emblemPixels");

    const QString blue = QStringLiteral("emblem-blue");
    const QString green = QStringLiteral("emblem-green");
    const QString yellow = QStringLiteral("emblem-yellow");
    const QString cyan = QStringLiteral("emblem-cyan");
    const QString magenta = QStringLiteral("emblem-magenta");

    QTest::newRow("one") << QStringList {blue} << QList<QRgb> {Blue, Red, Red, Red} << 1024;
    QTest::newRow("four") << QStringList {blue, green, yellow, cyan} << QList<QRgb> {Blue, Green, Yellow, Cyan} << 4096;
    QTest::newRow("five, the fifth ignored")
        << QStringList {blue, green, yellow, cyan, magenta} << QList<QRgb> {Blue, Green, Yellow, Cyan} << 4096;
    // An empty name uses up its position: yellow stays third and goes top-left, while the second
    // corner, bottom-left, shows the base.
    QTest::newRow("second empty") << QStringList {blue, QString(), yellow} << QList<QRgb> {Blue, Red, Yellow, Red}
                                  << 2048;
    QTest::newRow("first empty") << QStringList {QString(), green} << QList<QRgb> {Red, Green, Red, Red} << 1024;
    // Names the theme doesn't have paint nothing, and the base stays complete.
    QTest::newRow("unknown names") << QStringList {QStringLiteral("no-such-emblem"), QStringLiteral("nor-this")}
                                   << QList<QRgb> {Red, Red, Red, Red} << 0;
}

void VelIconUtilsTest::themeNames()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QRgb>, cornerColors);
    QFETCH(int, emblemPixels);

    // Both overloads get the same names and have to give the same picture, one from a ready icon
    // and one from a base looked up in the theme.
    const QIcon fromIcon = VelIconUtils::addOverlays(solidIcon(96, Red), names);
    const QIcon fromName = VelIconUtils::addOverlays(QStringLiteral("base-red"), names);

    for (const QIcon &icon : {fromIcon, fromName}) {
        const QImage image = render(icon, QSize(96, 96)).convertToFormat(QImage::Format_ARGB32);
        // Centres of the 32-pixel emblems at 96 pixels.
        QCOMPARE(image.pixel(78, 78), cornerColors.at(0));
        // A far emblem starts at 62 and a near one at 2, so adding half of 32 puts the centres at
        // 78 and 18.
        QCOMPARE(image.pixel(18, 78), cornerColors.at(1));
        QCOMPARE(image.pixel(18, 18), cornerColors.at(2));
        QCOMPARE(image.pixel(78, 18), cornerColors.at(3));
        QCOMPARE(countColor(image, Red), 96 * 96 - emblemPixels);
        // Magenta belongs to the fifth name, for which there is no corner left.
        QCOMPARE(countColor(image, Magenta), 0);
    }
}

void VelIconUtilsTest::cloneKeepsEmblems()
{
    VelOverlayIconEngine engine(solidIcon(32, Red), solidIcon(32, Blue), Qt::TopRightCorner);
    // The icon takes ownership of the clone, while the original engine stays on the stack. Each is
    // destroyed once.
    QIcon clone(engine.clone());
    const QImage image = render(clone, QSize(32, 32));
    QCOMPARE(boundsOf(image, Blue), QRect(14, 2, 16, 16));
    QCOMPARE(countColor(image, Red), 768);
}

// Pixmaps and the disabled look need an application object, which this main function creates
// before it runs the tests.
QTEST_MAIN(VelIconUtilsTest)

#include "veliconutilstest.moc"
