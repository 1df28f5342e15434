// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The in-memory pixmap cache against the toolkit's QPixmapCache.
#include "benchutil.h"

#include "velimagecache_p.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QStringList>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    const int count = 10000;
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        keys << QStringLiteral("icon-%1").arg(i);
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    // Room for every pixmap in both caches: 16 x 16 x 32 bits is 1 KiB each.
    const int budgetKiB = 2 * count;

    const double ours = Bench::bestNs([&] {
        // The pixmap cache of a VelImageCache alone, without the PNG store
        // that its public insertPixmap() also fills.
        VelImageCachePrivate cache(unsigned(budgetKiB) * 1024 * 8);
        QPixmap found;
        for (const QString &key : keys) {
            cache.insertLocalPixmap(key, pixmap);
        }
        for (const QString &key : keys) {
            Bench::keep(cache.findLocalPixmap(key, &found));
        }
    });
    const double peer = Bench::bestNs([&] {
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(budgetKiB);
        QPixmap found;
        for (const QString &key : keys) {
            QPixmapCache::insert(key, pixmap);
        }
        for (const QString &key : keys) {
            Bench::keep(QPixmapCache::find(key, &found));
        }
    });
    Bench::row(QStringLiteral("image cache, insert + find of 10 000 pixmaps (vs QPixmapCache)"), ours / 1e3, peer / 1e3,
               "us", Bench::Goal::AtMost, 1.2);
    return 0;
}
