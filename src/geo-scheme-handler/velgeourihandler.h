// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELGEOURIHANDLER_H
#define VELGEOURIHANDLER_H

#include <QSharedDataPointer>
#include <QString>

class QUrl;
class VelGeoUriHandlerPrivate;

/**
 * Turns geo: URIs (RFC 5870 coordinates, plus the common query items "q" and
 * "z") into map-service addresses built from three templates:
 *
 * - the coordinate template, used when the URI has a valid latitude and
 *   longitude (numbers within ±90 and ±180, 0 included);
 * - the query template, used when the URI has a non-empty "q" item;
 * - the fallback address, returned unchanged for anything else.
 *
 * In the template that applies, "<LAT>", "<LON>", "<Q>" and "<Z>" are
 * replaced by the latitude, the longitude, the "q" text and the zoom level
 * (0 to 21, 18 by default), in one pass: what is put in is never scanned for
 * placeholders again.
 *
 * The class only computes the text; it opens nothing. Copies share their
 * templates until one of them is changed.
 */
class VelGeoUriHandler
{
public:
    VelGeoUriHandler();
    VelGeoUriHandler(const VelGeoUriHandler &other);
    ~VelGeoUriHandler();
    VelGeoUriHandler &operator=(const VelGeoUriHandler &other);

    void setCoordinateTemplate(const QString &coordTmpl);
    void setQueryTemplate(const QString &queryTmpl);
    void setFallbackUrl(const QString &fallbackUrl);

    /**
     * The map address for @p geoUri. The scheme is not examined. Malformed,
     * incomplete or unsupported URIs (a coordinate reference system other
     * than WGS 84) give the fallback address.
     */
    QString handleUri(const QUrl &geoUri) const;

private:
    QSharedDataPointer<VelGeoUriHandlerPrivate> d;
};

#endif
