// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELIMAGECACHE_H
#define VELIMAGECACHE_H

#include "solvane_export.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QImage;
class QPixmap;

class VelImageCachePrivate;

/**
 * @class VelImageCache
 * An in-memory image cache: images are kept PNG-encoded in a store of a fixed
 * number of bytes, and pixmaps made from them are kept ready for painting in
 * a smaller pixmap cache (an eighth of the store, at least 16 KiB).
 *
 * Both stores drop their least recently used entries to make room. Pixmap
 * caching can be turned off, and its budget changed; the cache records the
 * time of its last modification.
 *
 * For an image, painted with a painter:
 * <!-- example: in a function; given QImage image; QPainter painter; -->
 * @code
 * VelImageCache cache(4 * 1024 * 1024);
 * cache.insertImage(QStringLiteral("avatar"), image);
 * QPixmap pixmap;
 * if (cache.findPixmap(QStringLiteral("avatar"), &pixmap)) {
 *     painter.drawPixmap(0, 0, pixmap);
 * }
 * @endcode
 */
class SOLVANE_EXPORT VelImageCache
{
public:
    /** Creates a cache whose image store holds up to @p defaultCacheSize bytes. */
    explicit VelImageCache(unsigned defaultCacheSize);
    /** Drops every image and pixmap. */
    ~VelImageCache();
    /** Not copyable: a cache owns its pixmaps. */
    VelImageCache(const VelImageCache &) = delete;
    /** Not copyable: a cache owns its pixmaps. */
    VelImageCache &operator=(const VelImageCache &) = delete;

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

    /**
     * Stores @p image, PNG-encoded, under @p key and updates the modified
     * time. Returns false when the image cannot be encoded or its encoding is
     * larger than the whole store; the key then holds nothing.
     */
    bool insertImage(const QString &key, const QImage &image);

    /**
     * Decodes the image stored under @p key into @p destination (unless it
     * is null). Returns whether the key was found and decoded.
     */
    bool findImage(const QString &key, QImage *destination) const;

    /**
     * Stores @p pixmap in the pixmap cache and its image in the image store.
     * Returns whether the image store took it; the pixmap cache is only a
     * faster path and may refuse it (when off, or when it does not fit).
     */
    bool insertPixmap(const QString &key, const QPixmap &pixmap);

    /**
     * Finds the pixmap under @p key: from the pixmap cache, else decoded from
     * the image store and put back into the pixmap cache. Copies it to
     * @p destination unless it is null.
     */
    bool findPixmap(const QString &key, QPixmap *destination) const;

    /** Drops every image and pixmap and updates the modified time. */
    void clear();

private:
    friend class VelImageCachePrivate;
    const std::unique_ptr<VelImageCachePrivate> d;
};

#endif
