// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELLOCALIMAGECACHEIMPL_H
#define VELLOCALIMAGECACHEIMPL_H

#include "solvane_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class QImage;
class QPixmap;
class VelLocalImageCacheImplementationPrivate;
class VelImageCache;

/**
 * @class VelLocalImageCacheImplementation
 * The in-process part of an image cache: a least-recently-used cache of
 * pixmaps by string key with a byte budget, a switch to turn it off, a
 * last-modified timestamp and the PNG encoding of images for storage.
 *
 * It is a building block: only a class built on it can construct it and use
 * its working operations. VelImageCache is that class.
 */
class SOLVANE_EXPORT VelLocalImageCacheImplementation
{
public:
    /** Drops every cached pixmap. */
    virtual ~VelLocalImageCacheImplementation();

    /** Not copyable: a cache owns its pixmaps. */
    VelLocalImageCacheImplementation(const VelLocalImageCacheImplementation &) = delete;
    /** Not copyable: a cache owns its pixmaps. */
    VelLocalImageCacheImplementation &operator=(const VelLocalImageCacheImplementation &) = delete;

    /** The time of the last modification. */
    QDateTime lastModifiedTime() const;

    /** Whether pixmaps are stored and found. On by default. */
    bool pixmapCaching() const;
    /** Turns pixmap caching on or off; turning it off drops every pixmap. */
    void setPixmapCaching(bool enable);

    /** The maximum total size in bytes of the cached pixmaps. */
    int pixmapCacheLimit() const;
    /**
     * Sets the maximum total size in bytes; least recently used pixmaps are
     * dropped at once until the rest fits.
     */
    void setPixmapCacheLimit(int size);

protected:
    /** Sets the last-modified time to now. */
    void updateModifiedTime();
    /** Returns @p image encoded as PNG, or empty bytes when encoding fails. */
    QByteArray serializeImage(const QImage &image) const;
    /**
     * Stores a copy of @p pixmap under @p key. Returns false, storing nothing,
     * when caching is off, @p pixmap is null or it is larger than the whole
     * budget (any earlier pixmap under @p key is then gone too).
     */
    bool insertLocalPixmap(const QString &key, const QPixmap &pixmap) const;
    /**
     * Looks @p key up and copies the pixmap to @p destination unless it is
     * null. Returns whether the key was found; always false with caching off.
     */
    bool findLocalPixmap(const QString &key, QPixmap *destination) const;
    /** Drops every cached pixmap. */
    void clearLocalCache();

private:
    explicit VelLocalImageCacheImplementation(unsigned defaultCacheSize);

    // Drops the pixmap under key, for a derived cache whose content for that
    // key changed.
    void removeLocalPixmap(const QString &key) const;

    friend class VelImageCache;

    const std::unique_ptr<VelLocalImageCacheImplementationPrivate> d;
};

#endif
