// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELIMAGECACHE_P_H
#define VELIMAGECACHE_P_H

#include "velimagecache.h"

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QString>

class QImage;

// The state of one VelImageCache: the PNG store, the pixmap cache in front of
// it, the switch and the last-modified time, with the working operations on
// them.
class VelImageCachePrivate : public QObject
{
    Q_OBJECT
public:
    // The store holds up to defaultCacheSize bytes, the pixmaps an eighth of
    // that, at least 16 KiB.
    explicit VelImageCachePrivate(unsigned defaultCacheSize);

    static VelImageCachePrivate *get(VelImageCache &cache) { return cache.d.get(); }

    // Sets the last-modified time to now.
    void updateModifiedTime();
    // image encoded as PNG, or empty bytes when encoding fails.
    static QByteArray serializeImage(const QImage &image);
    // Stores a copy of pixmap under key. Returns false, storing nothing, when
    // caching is off, pixmap is null or it is larger than the whole budget
    // (any earlier pixmap under key is then gone too).
    bool insertLocalPixmap(const QString &key, const QPixmap &pixmap);
    // Looks key up and copies the pixmap to destination unless it is null.
    // Returns whether the key was found; always false with caching off.
    bool findLocalPixmap(const QString &key, QPixmap *destination);
    // Drops the pixmap under key, whose stored image changed.
    void removeLocalPixmap(const QString &key);
    // Drops every cached pixmap.
    void clearLocalCache();

    QDateTime timestamp = QDateTime::currentDateTime();
    QCache<QString, QPixmap> pixmapCache;
    bool enablePixmapCaching = true;
    // PNG bytes by key, the cost of each entry being its size.
    QCache<QString, QByteArray> store;

public Q_SLOTS:
    void clearPixmaps() { pixmapCache.clear(); }

private:
    // Takes ownership of pixmap.
    bool insertPixmap(const QString &key, QPixmap *pixmap);
};

#endif
