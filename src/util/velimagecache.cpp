// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velimagecache.h"
#include "velimagecache_p.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <limits>

namespace {

// Size in bytes of a pixmap at its bit depth. Computed in 64 bits: in int,
// width * height * depth already overflows for an 8192x8192 pixmap at depth 32.
qint64 pixmapCost(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

VelImageCachePrivate::VelImageCachePrivate(unsigned defaultCacheSize)
{
    // Release the pixmaps before the application, and its window system
    // connection, goes away.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, &VelImageCachePrivate::clearPixmaps);
    }

    // The pixmaps get an eighth of what the caller reserves for the whole
    // cache, but never less than 16 KiB.
    const unsigned budget = defaultCacheSize < 0x20000 ? 16384u : defaultCacheSize / 8;
    pixmapCache.setMaxCost(int(budget));

    const unsigned maxInt = unsigned(std::numeric_limits<int>::max());
    store.setMaxCost(int(std::min(defaultCacheSize, maxInt)));
}

// Takes ownership of pixmap. The cost is checked against the budget here,
// where it is still exact: QCache keeps costs as int.
bool VelImageCachePrivate::insertPixmap(const QString &key, QPixmap *pixmap)
{
    const qint64 cost = pixmapCost(*pixmap);
    if (cost > pixmapCache.maxCost()) {
        // Refused like QCache refuses an oversized entry: the key's earlier
        // pixmap goes as well, so the key never answers with stale content.
        pixmapCache.remove(key);
        delete pixmap;
        return false;
    }
    return pixmapCache.insert(key, pixmap, int(cost));
}

void VelImageCachePrivate::updateModifiedTime()
{
    timestamp = QDateTime::currentDateTime();
}

QByteArray VelImageCachePrivate::serializeImage(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QBuffer::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QByteArray();
    }
    return buffer.data();
}

bool VelImageCachePrivate::insertLocalPixmap(const QString &key, const QPixmap &pixmap)
{
    if (!enablePixmapCaching || pixmap.isNull()) {
        return false;
    }
    return insertPixmap(key, new QPixmap(pixmap));
}

bool VelImageCachePrivate::findLocalPixmap(const QString &key, QPixmap *destination)
{
    if (!enablePixmapCaching) {
        return false;
    }
    // object() makes a hit the most recently used entry.
    const QPixmap *cached = pixmapCache.object(key);
    if (!cached) {
        return false;
    }
    if (destination) {
        *destination = *cached;
    }
    return true;
}

void VelImageCachePrivate::removeLocalPixmap(const QString &key)
{
    pixmapCache.remove(key);
}

void VelImageCachePrivate::clearLocalCache()
{
    pixmapCache.clear();
}

VelImageCache::VelImageCache(unsigned defaultCacheSize) : d(new VelImageCachePrivate(defaultCacheSize)) { }

VelImageCache::~VelImageCache() = default;

QDateTime VelImageCache::lastModifiedTime() const
{
    return d->timestamp;
}

bool VelImageCache::pixmapCaching() const
{
    return d->enablePixmapCaching;
}

void VelImageCache::setPixmapCaching(bool enable)
{
    if (d->enablePixmapCaching == enable) {
        return;
    }
    d->enablePixmapCaching = enable;
    if (!enable) {
        d->pixmapCache.clear();
    }
}

int VelImageCache::pixmapCacheLimit() const
{
    // The API counts in int on both Qt majors; the limit is set from an int.
    return int(d->pixmapCache.maxCost());
}

void VelImageCache::setPixmapCacheLimit(int size)
{
    d->pixmapCache.setMaxCost(size);
}

bool VelImageCache::insertImage(const QString &key, const QImage &image)
{
    const QByteArray bytes = VelImageCachePrivate::serializeImage(image);
    bool stored = false;
    if (bytes.isEmpty()) {
        d->store.remove(key);
    } else {
        stored = d->store.insert(key, new QByteArray(bytes), int(bytes.size()));
    }

    // A pixmap cached earlier under this key shows the old content; findPixmap
    // makes a new one from the stored image when it is next asked for.
    d->removeLocalPixmap(key);

    d->updateModifiedTime();
    return stored;
}

bool VelImageCache::findImage(const QString &key, QImage *destination) const
{
    const QByteArray *bytes = d->store.object(key);
    if (!bytes) {
        return false;
    }
    QImage image;
    if (!image.loadFromData(*bytes, "PNG")) {
        return false;
    }
    if (destination) {
        *destination = image;
    }
    return true;
}

bool VelImageCache::insertPixmap(const QString &key, const QPixmap &pixmap)
{
    const bool stored = insertImage(key, pixmap.toImage());
    if (stored) {
        d->insertLocalPixmap(key, pixmap);
    }
    return stored;
}

bool VelImageCache::findPixmap(const QString &key, QPixmap *destination) const
{
    if (d->findLocalPixmap(key, destination)) {
        return true;
    }
    QImage image;
    if (!findImage(key, &image)) {
        return false;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    d->insertLocalPixmap(key, pixmap);
    if (destination) {
        *destination = pixmap;
    }
    return true;
}

void VelImageCache::clear()
{
    d->store.clear();
    d->clearLocalCache();
    d->updateModifiedTime();
}

#include "moc_velimagecache_p.cpp"
