// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velimagecache.h"

#include <QCache>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <limits>

class VelImageCachePrivate
{
public:
    // PNG bytes by key, the cost of each entry being its size.
    QCache<QString, QByteArray> store;
};

VelImageCache::VelImageCache(unsigned defaultCacheSize)
    : VelLocalImageCacheImplementation(defaultCacheSize), d(new VelImageCachePrivate)
{
    const unsigned maxInt = unsigned(std::numeric_limits<int>::max());
    d->store.setMaxCost(int(std::min(defaultCacheSize, maxInt)));
}

VelImageCache::~VelImageCache() = default;

bool VelImageCache::insertImage(const QString &key, const QImage &image)
{
    const QByteArray bytes = serializeImage(image);
    bool stored = false;
    if (bytes.isEmpty()) {
        d->store.remove(key);
    } else {
        stored = d->store.insert(key, new QByteArray(bytes), int(bytes.size()));
    }

    // A pixmap cached earlier under this key shows the old content; findPixmap
    // makes a new one from the stored image when it is next asked for.
    removeLocalPixmap(key);

    updateModifiedTime();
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
        insertLocalPixmap(key, pixmap);
    }
    return stored;
}

bool VelImageCache::findPixmap(const QString &key, QPixmap *destination) const
{
    if (findLocalPixmap(key, destination)) {
        return true;
    }
    QImage image;
    if (!findImage(key, &image)) {
        return false;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    insertLocalPixmap(key, pixmap);
    if (destination) {
        *destination = pixmap;
    }
    return true;
}

void VelImageCache::clear()
{
    d->store.clear();
    clearLocalCache();
    updateModifiedTime();
}
