// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "vellocalimagecacheimpl.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QPixmap>

namespace {

// Size in bytes of a pixmap at its bit depth. Computed in 64 bits: in int,
// width * height * depth already overflows for an 8192x8192 pixmap at depth 32.
qint64 pixmapCost(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

class VelLocalImageCacheImplementationPrivate : public QObject
{
    Q_OBJECT
public:
    QDateTime timestamp = QDateTime::currentDateTime();
    QCache<QString, QPixmap> pixmapCache;
    bool enablePixmapCaching = true;

    bool insertPixmap(const QString &key, QPixmap *pixmap);

public Q_SLOTS:
    void clearPixmaps() { pixmapCache.clear(); }
};

// Takes ownership of pixmap. The cost is checked against the budget here,
// where it is still exact: QCache keeps costs as int.
bool VelLocalImageCacheImplementationPrivate::insertPixmap(const QString &key, QPixmap *pixmap)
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

VelLocalImageCacheImplementation::VelLocalImageCacheImplementation(unsigned defaultCacheSize)
    : d(new VelLocalImageCacheImplementationPrivate)
{
    // Release the pixmaps before the application, and its window system
    // connection, goes away.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, d.get(),
                         &VelLocalImageCacheImplementationPrivate::clearPixmaps);
    }

    // The pixmaps get an eighth of what the caller reserves for the whole
    // cache, but never less than 16 KiB.
    const unsigned budget = defaultCacheSize < 0x20000 ? 16384u : defaultCacheSize / 8;
    d->pixmapCache.setMaxCost(int(budget));
}

VelLocalImageCacheImplementation::~VelLocalImageCacheImplementation() = default;

QDateTime VelLocalImageCacheImplementation::lastModifiedTime() const
{
    return d->timestamp;
}

bool VelLocalImageCacheImplementation::pixmapCaching() const
{
    return d->enablePixmapCaching;
}

void VelLocalImageCacheImplementation::setPixmapCaching(bool enable)
{
    if (d->enablePixmapCaching == enable) {
        return;
    }
    d->enablePixmapCaching = enable;
    if (!enable) {
        d->pixmapCache.clear();
    }
}

int VelLocalImageCacheImplementation::pixmapCacheLimit() const
{
    // The API counts in int on both Qt majors; the limit is set from an int.
    return int(d->pixmapCache.maxCost());
}

void VelLocalImageCacheImplementation::setPixmapCacheLimit(int size)
{
    d->pixmapCache.setMaxCost(size);
}

void VelLocalImageCacheImplementation::updateModifiedTime()
{
    d->timestamp = QDateTime::currentDateTime();
}

QByteArray VelLocalImageCacheImplementation::serializeImage(const QImage &image) const
{
    QBuffer buffer;
    buffer.open(QBuffer::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QByteArray();
    }
    return buffer.data();
}

bool VelLocalImageCacheImplementation::insertLocalPixmap(const QString &key, const QPixmap &pixmap) const
{
    if (!d->enablePixmapCaching || pixmap.isNull()) {
        return false;
    }
    return d->insertPixmap(key, new QPixmap(pixmap));
}

bool VelLocalImageCacheImplementation::findLocalPixmap(const QString &key, QPixmap *destination) const
{
    if (!d->enablePixmapCaching) {
        return false;
    }
    // object() makes a hit the most recently used entry.
    const QPixmap *cached = d->pixmapCache.object(key);
    if (!cached) {
        return false;
    }
    if (destination) {
        *destination = *cached;
    }
    return true;
}

void VelLocalImageCacheImplementation::removeLocalPixmap(const QString &key) const
{
    d->pixmapCache.remove(key);
}

void VelLocalImageCacheImplementation::clearLocalCache()
{
    d->pixmapCache.clear();
}

#include "vellocalimagecacheimpl.moc"
