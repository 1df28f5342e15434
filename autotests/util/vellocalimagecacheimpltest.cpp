// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include <VelImageCache>
#include <VelLocalImageCacheImplementation>
#include <velimagecache_p.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <type_traits>

// The former base class's name, kept for a release, names the cache itself.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
static_assert(std::is_same_v<VelLocalImageCacheImplementation, VelImageCache>);
// Deprecation warnings are off for the assertion above alone; code below this line gets them
// again.
QT_WARNING_POP

namespace {

// A cache whose working operations on the pixmap cache alone, below the
// image store, the test reaches as well.
class TestCache : public VelImageCache
{
public:
    using VelImageCache::VelImageCache;
    // Empties the pixmap cache and leaves the image store as it is, which lets a test force the
    // next findPixmap() to decode from the store.
    void clearLocalCache() { VelImageCachePrivate::get(*this)->clearLocalCache(); }
    // With a null destination this is a plain test for presence. A hit still counts as a use and
    // makes the entry the most recently used one.
    bool findLocalPixmap(const QString &key, QPixmap *destination)
    {
        return VelImageCachePrivate::get(*this)->findLocalPixmap(key, destination);
    }
    bool insertLocalPixmap(const QString &key, const QPixmap &pixmap)
    {
        return VelImageCachePrivate::get(*this)->insertLocalPixmap(key, pixmap);
    }
    static QByteArray serializeImage(const QImage &image) { return VelImageCachePrivate::serializeImage(image); }
    void updateModifiedTime() { VelImageCachePrivate::get(*this)->updateModifiedTime(); }
};

QPixmap solidPixmap(int width, int height, QRgb color)
{
    // The fill writes the raw value. The colours passed in are opaque, and for those the
    // premultiplied form equals the plain one.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return QPixmap::fromImage(image);
}

// An image whose neighbouring pixels differ, with varying transparency unless opaque.
QImage patternImage(int width, int height, int seed, bool opaque = false)
{
    // ARGB32 is also what argb() converts to, so a result passed through argb() can be compared
    // with this image directly.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           qRgba((x * 7 + seed) & 0xff, (y * 13 + seed) & 0xff, (x * y + seed) & 0xff,
                                 opaque ? 255 : (x + y * 3 + 40) & 0xff));
        }
    }
    return image;
}

// QImage's comparison treats different formats as different images, so the tests compare in this
// common one.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each test builds its own cache, so no state passes between tests. A cache has two layers: a
// store of serialized images, and a pixmap cache with its own smaller budget in front of it. The
// first group of tests works on the pixmap cache alone through TestCache, the second on the store
// and on how the two are kept in step.
class VelLocalImageCacheImplementationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void budget_data();
    void budget();
    void pixmapFillingTheBudget();
    void oversizedPixmapRefused();
    void hugePixmapCost();
    void nullPixmapRefused();
    void cachingOff();
    void findWithoutDestination();
    void lowerLimitDropsLeastRecentlyUsed();
    void quitClearsPixmaps();
    void serializeImageIsPng();
    void modifiedTime();

    void imageStoreRoundTrip();
    void imageStoreLeastRecentlyUsed();
    void imageStoreRefusesOversized();
    void pixmapsThroughStore();
    void newImageReplacesCachedPixmap();
    void clearDropsEverything();
};

// The pixmap budget is an eighth of the cache size in bytes, but at least 16384. So 131071 / 8 =
// 16383 is raised to 16384, and 131080 / 8 = 16385 is the first value above that floor. The
// largest unsigned size gives 536870911, which still fits int.
void VelLocalImageCacheImplementationTest::budget_data()
{
    QTest::addColumn<unsigned>("defaultCacheSize");
    QTest::addColumn<int>("limit");

    QTest::newRow("0") << 0u << 16384;
    QTest::newRow("131071") << 131071u << 16384;
    QTest::newRow("131072") << 131072u << 16384;
    QTest::newRow("131080") << 131080u << 16385;
    QTest::newRow("1048576") << 1048576u << 131072;
    QTest::newRow("largest") << 0xffffffffu << 536870911;
}

void VelLocalImageCacheImplementationTest::budget()
{
    QFETCH(unsigned, defaultCacheSize);
    QFETCH(int, limit);

    TestCache cache(defaultCacheSize);
    QCOMPARE(cache.pixmapCacheLimit(), limit);
    QVERIFY(cache.pixmapCaching());
    // The floor applies to the derived default; a limit set explicitly is taken as it is, even
    // below 16384.
    cache.setPixmapCacheLimit(4096);
    QCOMPARE(cache.pixmapCacheLimit(), 4096);
}

void VelLocalImageCacheImplementationTest::pixmapFillingTheBudget()
{
    // Size 0 gives the minimum budget of 16384 bytes, on which the pixmap sizes in these tests are
    // based.
    TestCache cache(0);
    const QPixmap small = solidPixmap(16, 16, qRgb(255, 0, 0));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("a"), small));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("b"), small));

    const QPixmap full = solidPixmap(64, 64, qRgb(0, 0, 255));
    // A pixmap costs width * height * depth / 8 bytes. At 32 bits that is 64 * 64 * 4 = 16384, so
    // the test holds only for this depth.
    QCOMPARE(full.depth(), 32);
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("full"), full));

    // Exactly the budget: everything else had to go.
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("a"), nullptr));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("b"), nullptr));
    QPixmap found;
    QVERIFY(cache.findLocalPixmap(QStringLiteral("full"), &found));
    QCOMPARE(argb(found.toImage()), argb(full.toImage()));
}

void VelLocalImageCacheImplementationTest::oversizedPixmapRefused()
{
    TestCache cache(0);
    const QPixmap fits = solidPixmap(64, 64, qRgb(0, 0, 255));
    // One row more than fits: 64 * 65 * 4 = 16640 bytes against a budget of 16384.
    const QPixmap tooBig = solidPixmap(64, 65, qRgb(0, 255, 0));
    QCOMPARE(tooBig.depth(), 32);
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("other"), solidPixmap(8, 8, qRgb(1, 2, 3))));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("key"), fits));

    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("key"), tooBig));
    // The refused pixmap took the key's earlier one with it; nothing else changed.
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("key"), nullptr));
    // A key without an earlier entry is refused in the same way and leaves no entry behind.
    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("new"), tooBig));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("new"), nullptr));
}

// 8192 x 8192 x 32 bits is 2^31: its cost no longer fits int before the
// division by 8.
void VelLocalImageCacheImplementationTest::hugePixmapCost()
{
    QImage image(8192, 8192, QImage::Format_RGB32);
    // The image takes 256 MiB, and QImage reports a failed allocation as a null image.
    QVERIFY(!image.isNull());
    image.fill(Qt::black);
    // Moving the image in lets the pixmap take over its buffer instead of copying 256 MiB.
    const QPixmap huge = QPixmap::fromImage(std::move(image));
    QCOMPARE(huge.depth(), 32);
    // In bytes the size is 268435456, which does fit int; the product in bits is what does not.
    const int hugeCost = 8192 * 8192 * 4;

    TestCache cache(0);
    // A cost that had wrapped round to a negative number would look smaller than the budget and be
    // let in.
    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("huge"), huge));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("huge"), nullptr));

    // With room for it and one 64x64 pixmap exactly, the accounting holds:
    // a second 64x64 pixmap pushes out the least recently used one, the huge one.
    const QPixmap small = solidPixmap(64, 64, qRgb(0, 0, 255));
    cache.setPixmapCacheLimit(hugeCost + 16384);
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("huge"), huge));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("small1"), small));
    // The order of these two lookups matters: small1 is used last, which leaves the huge pixmap as
    // the least recently used entry. The other way round, small1 would be pushed out.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("huge"), nullptr));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("small1"), nullptr));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("small2"), small));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("huge"), nullptr));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("small1"), nullptr));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("small2"), nullptr));

    // One byte short of the huge pixmap's size refuses it.
    cache.setPixmapCacheLimit(hugeCost - 1);
    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("huge"), huge));
    // The two small pixmaps need 32768 bytes, far below the lowered limit, so neither that nor the
    // refusal touches them.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("small1"), nullptr));
}

void VelLocalImageCacheImplementationTest::nullPixmapRefused()
{
    TestCache cache(0);
    // A null pixmap is turned down rather than stored as an entry without content, so a hit means
    // that there is a picture.
    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("null"), QPixmap()));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("null"), nullptr));
}

void VelLocalImageCacheImplementationTest::cachingOff()
{
    TestCache cache(0);
    const QPixmap pixmap = solidPixmap(16, 16, qRgb(10, 20, 30));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("before"), pixmap));

    cache.setPixmapCaching(false);
    QVERIFY(!cache.pixmapCaching());
    // A recognisable pixmap as the destination: its cache key would change if a failed lookup
    // wrote to it.
    QPixmap found = solidPixmap(4, 4, qRgb(1, 1, 1));
    const qint64 untouched = found.cacheKey();
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("before"), &found));
    QCOMPARE(found.cacheKey(), untouched);
    // With caching off an insertion reports failure, and the lookup further down confirms that
    // nothing was kept for later.
    QVERIFY(!cache.insertLocalPixmap(QStringLiteral("while off"), pixmap));

    // Switching back on starts from an empty cache.
    cache.setPixmapCaching(true);
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("before"), nullptr));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("while off"), nullptr));
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("after"), pixmap));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("after"), nullptr));

    // Setting the same value again changes nothing.
    cache.setPixmapCaching(true);
    // If repeating the value cleared the cache as a real switch does, this entry would be gone.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("after"), nullptr));
}

void VelLocalImageCacheImplementationTest::findWithoutDestination()
{
    TestCache cache(0);
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("present"), solidPixmap(8, 8, qRgb(9, 9, 9))));
    // A null destination is allowed and answers whether the key is present, without handing the
    // pixmap out.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("present"), nullptr));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("absent"), nullptr));
}

void VelLocalImageCacheImplementationTest::lowerLimitDropsLeastRecentlyUsed()
{
    TestCache cache(0);
    // Four pixmaps of 4096 bytes fill the 16384-byte budget.
    const QStringList keys = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    for (const QString &key : keys) {
        // 32 * 32 * 4 = 4096 bytes each, so the fourth insertion fills the budget without pushing
        // anything out.
        QVERIFY(cache.insertLocalPixmap(key, solidPixmap(32, 32, qRgb(0, 0, 0))));
    }
    // "a" was inserted first but is used now, so "b" and "c" are the oldest.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("a"), nullptr));

    // The order of use is now b, c, d, a. Half the budget has room for two entries, so b and c go
    // at once, without waiting for another insertion.
    cache.setPixmapCacheLimit(8192);
    // These lookups also set up the next step: a is found before d, so d ends up as the most
    // recently used.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("a"), nullptr));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("b"), nullptr));
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("c"), nullptr));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("d"), nullptr));

    // Now "a" is older than "d".
    cache.setPixmapCacheLimit(4096);
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("a"), nullptr));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("d"), nullptr));
}

void VelLocalImageCacheImplementationTest::quitClearsPixmaps()
{
    TestCache cache(1048576);
    // Differs from the default of 1048576 / 8 = 131072, so a quit that reset the limit would be
    // noticed.
    cache.setPixmapCacheLimit(50000);
    cache.setPixmapCaching(true);
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("key"), solidPixmap(16, 16, qRgb(5, 6, 7))));
    // Taken after the insertion, so that the comparison below covers the quit alone.
    const QDateTime stamp = cache.lastModifiedTime();

    // A real quit of the application's event loop emits aboutToQuit.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The timer fires once this loop runs. The call returns after aboutToQuit has been emitted, so
    // its effects can be checked right away.
    QCoreApplication::exec();

    QVERIFY(!cache.findLocalPixmap(QStringLiteral("key"), nullptr));
    QCOMPARE(cache.pixmapCacheLimit(), 50000);
    QVERIFY(cache.pixmapCaching());
    // Dropping the pixmaps at quit is not a change of content, so the time stays as it was.
    QCOMPARE(cache.lastModifiedTime(), stamp);
    // The cache still accepts pixmaps after the application has quit its loop.
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("key"), solidPixmap(16, 16, qRgb(5, 6, 7))));
}

void VelLocalImageCacheImplementationTest::serializeImageIsPng()
{
    TestCache cache(0);
    const QImage image = patternImage(37, 23, 5);
    const QByteArray bytes = cache.serializeImage(image);
    // The signature every PNG file begins with.
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));

    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "PNG"));
    // PNG is lossless and keeps alpha unpremultiplied, so even the partly transparent pixels come
    // back exactly.
    QCOMPARE(argb(decoded), image);

    // A null image serializes to no bytes, which a caller can tell from real PNG data.
    QVERIFY(cache.serializeImage(QImage()).isEmpty());
}

void VelLocalImageCacheImplementationTest::modifiedTime()
{
    const QDateTime before = QDateTime::currentDateTime();
    TestCache cache(0);
    const QDateTime created = cache.lastModifiedTime();
    // The creation time is bracketed by two clock readings, since its exact value can't be
    // predicted.
    QVERIFY(created >= before);
    QVERIFY(created <= QDateTime::currentDateTime());
    QCOMPARE(created.timeSpec(), Qt::LocalTime);

    // Working on the pixmaps is not a modification of the cache's content.
    QVERIFY(cache.insertLocalPixmap(QStringLiteral("k"), solidPixmap(8, 8, qRgb(1, 1, 1))));
    cache.clearLocalCache();
    QCOMPARE(cache.lastModifiedTime(), created);

    // Waits until the clock has moved on. Within the same millisecond a new stamp would equal the
    // old one, and the strict comparison below would fail.
    QTRY_VERIFY(QDateTime::currentDateTime() > created);
    cache.updateModifiedTime();
    QVERIFY(cache.lastModifiedTime() > created);
}

void VelLocalImageCacheImplementationTest::imageStoreRoundTrip()
{
    TestCache cache(1 << 20);
    const QImage image = patternImage(40, 30, 1);
    const QDateTime created = cache.lastModifiedTime();
    QTRY_VERIFY(QDateTime::currentDateTime() > created);

    QVERIFY(cache.insertImage(QStringLiteral("img"), image));
    // Unlike work on the pixmap cache, storing an image counts as a modification.
    QVERIFY(cache.lastModifiedTime() > created);

    QImage found;
    QVERIFY(cache.findImage(QStringLiteral("img"), &found));
    // The store returns the exact pixels, transparency included, because it goes through PNG.
    QCOMPARE(argb(found), image);
    QVERIFY(cache.findImage(QStringLiteral("img"), nullptr));
    QVERIFY(!cache.findImage(QStringLiteral("other"), &found));
    // A null image is refused and leaves no entry under its key.
    QVERIFY(!cache.insertImage(QStringLiteral("null"), QImage()));
    QVERIFY(!cache.findImage(QStringLiteral("null"), nullptr));
}

void VelLocalImageCacheImplementationTest::imageStoreLeastRecentlyUsed()
{
    const QImage a = patternImage(20, 20, 1);
    const QImage b = patternImage(20, 20, 2);
    const QImage c = patternImage(20, 20, 3);
    // The size of a PNG depends on the encoder, so it is measured here instead of being written
    // down as a number.
    TestCache probe(0);
    const int sizeA = probe.serializeImage(a).size();
    const int sizeB = probe.serializeImage(b).size();
    const int sizeC = probe.serializeImage(c).size();

    // Room for any two of the three, not for all of them.
    TestCache cache(unsigned(sizeA + sizeB + sizeC - 1));
    // True because the third image takes at least one byte; the same reasoning covers the other
    // two pairs.
    QVERIFY(sizeA + sizeB <= sizeA + sizeB + sizeC - 1);
    QVERIFY(cache.insertImage(QStringLiteral("a"), a));
    QVERIFY(cache.insertImage(QStringLiteral("b"), b));
    // This lookup makes "b" the least recently used image. Without it, inserting "c" would push
    // out "a".
    QVERIFY(cache.findImage(QStringLiteral("a"), nullptr));
    QVERIFY(cache.insertImage(QStringLiteral("c"), c));

    QVERIFY(cache.findImage(QStringLiteral("a"), nullptr));
    QVERIFY(!cache.findImage(QStringLiteral("b"), nullptr));
    QVERIFY(cache.findImage(QStringLiteral("c"), nullptr));
}

void VelLocalImageCacheImplementationTest::imageStoreRefusesOversized()
{
    const QImage small = patternImage(8, 8, 1);
    const QImage big = patternImage(200, 200, 2);
    TestCache probe(0);
    const int smallSize = probe.serializeImage(small).size();
    // Makes sure that the big image can't fit into the budget of 2 * smallSize chosen below.
    QVERIFY(probe.serializeImage(big).size() > 2 * smallSize);

    TestCache cache(unsigned(2 * smallSize));
    QVERIFY(cache.insertImage(QStringLiteral("key"), small));
    // The refusal also removes the small image stored under the key earlier, as the old picture
    // would be out of date for it. The lookups below confirm this for images and pixmaps.
    QVERIFY(!cache.insertImage(QStringLiteral("key"), big));
    QVERIFY(!cache.findImage(QStringLiteral("key"), nullptr));
    QVERIFY(!cache.findPixmap(QStringLiteral("key"), nullptr));
}

void VelLocalImageCacheImplementationTest::pixmapsThroughStore()
{
    TestCache cache(1 << 20);
    const QPixmap pixmap = QPixmap::fromImage(patternImage(30, 30, 4));
    QVERIFY(cache.insertPixmap(QStringLiteral("p"), pixmap));
    // Inserting a pixmap fills both layers: it is cached as it is and stored as an image.
    QVERIFY(cache.findLocalPixmap(QStringLiteral("p"), nullptr));
    QImage image;
    QVERIFY(cache.findImage(QStringLiteral("p"), &image));
    // Compared with the pixmap's own content and not with the pattern. The pattern is partly
    // transparent, and converting it to a pixmap may already round its colours.
    QCOMPARE(argb(image), argb(pixmap.toImage()));

    // Without the local copy, the pixmap is decoded from the store and cached again.
    cache.clearLocalCache();
    QPixmap found;
    QVERIFY(cache.findPixmap(QStringLiteral("p"), &found));
    QCOMPARE(argb(found.toImage()), argb(pixmap.toImage()));
    QVERIFY(cache.findLocalPixmap(QStringLiteral("p"), nullptr));

    // With pixmap caching off the store still answers.
    cache.setPixmapCaching(false);
    // The result reflects the store, so this succeeds although the pixmap cache refuses entries
    // while it is off.
    QVERIFY(cache.insertPixmap(QStringLiteral("q"), pixmap));
    QVERIFY(cache.findPixmap(QStringLiteral("q"), &found));
    QCOMPARE(argb(found.toImage()), argb(pixmap.toImage()));
    QVERIFY(!cache.findPixmap(QStringLiteral("absent"), &found));
}

void VelLocalImageCacheImplementationTest::newImageReplacesCachedPixmap()
{
    TestCache cache(1 << 20);
    QVERIFY(cache.insertPixmap(QStringLiteral("k"), solidPixmap(16, 16, qRgb(255, 0, 0))));
    // The pattern is opaque here because it is compared directly with what comes out of a pixmap;
    // premultiplying transparent pixels could change their colours.
    QVERIFY(cache.insertImage(QStringLiteral("k"), patternImage(16, 16, 9, true)));
    QPixmap found;
    // Storing an image has to drop the pixmap cached under the same key. Otherwise this lookup
    // would still find the red one.
    QVERIFY(cache.findPixmap(QStringLiteral("k"), &found));
    QCOMPARE(argb(found.toImage()), patternImage(16, 16, 9, true));
}

void VelLocalImageCacheImplementationTest::clearDropsEverything()
{
    TestCache cache(1 << 20);
    QVERIFY(cache.insertPixmap(QStringLiteral("k"), solidPixmap(16, 16, qRgb(255, 0, 0))));
    const QDateTime inserted = cache.lastModifiedTime();
    // Waits for a later clock reading, so that the stamp set by clear() can be told from the one
    // set by the insertion.
    QTRY_VERIFY(QDateTime::currentDateTime() > inserted);
    cache.clear();
    QVERIFY(cache.lastModifiedTime() > inserted);
    QVERIFY(!cache.findLocalPixmap(QStringLiteral("k"), nullptr));
    QVERIFY(!cache.findImage(QStringLiteral("k"), nullptr));
    // findPixmap() falls back to the store, so it fails only if both layers have been emptied.
    QVERIFY(!cache.findPixmap(QStringLiteral("k"), nullptr));
}

// Creates the application object that the pixmaps and the quit test need, then runs the slots.
QTEST_MAIN(VelLocalImageCacheImplementationTest)

#include "vellocalimagecacheimpltest.moc"
