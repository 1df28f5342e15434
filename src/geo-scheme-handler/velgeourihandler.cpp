// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velgeourihandler.h"
#include "velgeourihandler_p.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int defaultZoom = 18;
constexpr int minimumZoom = 0;
constexpr int maximumZoom = 21;

QString formatCoordinate(double value)
{
    return QString::number(value, 'g', 6);
}

// A latitude or longitude of exactly 0 counts as missing: that is also what an
// unparsable number turns into. NaN fails the comparisons.
bool isCoordinate(double value, double limit)
{
    return value != 0.0 && value >= -limit && value <= limit;
}

// The pretty-decoded "q" value has "%26" and "%23" decoded to "&" and "#".
// Put into an address as they are, they would end the query value or the
// query itself ("Fish & Chips" would search for "Fish "), so they are encoded
// again; everything else stays as decoded.
QString encodeQueryDelimiters(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("%26"));
    text.replace(QLatin1Char('#'), QLatin1String("%23"));
    return text;
}

// Any "crs=" parameter other than WGS 84 means coordinates this handler
// cannot express in the templates.
bool hasUnsupportedCrs(const QStringList &pathElems)
{
    for (int i = 1; i < pathElems.size(); ++i) {
        const QString &elem = pathElems.at(i);
        if (elem.startsWith(QLatin1String("crs="), Qt::CaseInsensitive) &&
            !elem.endsWith(QLatin1String("=wgs84"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

VelGeoUriHandler::VelGeoUriHandler() : d(new VelGeoUriHandlerPrivate) { }

VelGeoUriHandler::VelGeoUriHandler(const VelGeoUriHandler &other) = default;
VelGeoUriHandler::~VelGeoUriHandler() = default;
VelGeoUriHandler &VelGeoUriHandler::operator=(const VelGeoUriHandler &other) = default;

void VelGeoUriHandler::setCoordinateTemplate(const QString &coordTmpl)
{
    d->m_coordTmpl = coordTmpl;
}

void VelGeoUriHandler::setQueryTemplate(const QString &queryTmpl)
{
    d->m_queryTmpl = queryTmpl;
}

void VelGeoUriHandler::setFallbackUrl(const QString &fallbackUrl)
{
    d->m_fallbackUrl = fallbackUrl;
}

QString VelGeoUriHandler::handleUri(const QUrl &geoUri) const
{
    // The first path element holds "lat,lon[,alt]"; the others are URI
    // parameters such as "u=" and "crs=".
    const QStringList pathElems = geoUri.path(QUrl::FullyDecoded).split(QLatin1Char(';'));
    const QStringList coordElems = pathElems.isEmpty() ? QStringList() : pathElems.constFirst().split(QLatin1Char(','));

    double lat = 0.0;
    double lon = 0.0;
    if (coordElems.size() >= 2) {
        lat = coordElems.at(0).toDouble();
        lon = coordElems.at(1).toDouble();
    }

    const QUrlQuery geoQuery(geoUri.query());
    const QString query = geoQuery.queryItemValue(QStringLiteral("q"));

    bool zoomOk = false;
    int zoom = geoQuery.queryItemValue(QStringLiteral("z")).toInt(&zoomOk);
    if (!zoomOk || zoom < minimumZoom || zoom > maximumZoom) {
        zoom = defaultZoom;
    }

    if (hasUnsupportedCrs(pathElems)) {
        return d->m_fallbackUrl;
    }

    QString tmpl;
    if (!query.isEmpty()) {
        tmpl = d->m_queryTmpl;
    } else if (isCoordinate(lat, 90.0) && isCoordinate(lon, 180.0)) {
        tmpl = d->m_coordTmpl;
    } else {
        return d->m_fallbackUrl;
    }

    // The order matters: "<Q>" goes in before "<Z>", so a "<Z>" in the
    // search text is replaced by the zoom level too.
    tmpl.replace(QLatin1String("<LAT>"), formatCoordinate(lat));
    tmpl.replace(QLatin1String("<LON>"), formatCoordinate(lon));
    tmpl.replace(QLatin1String("<Q>"), encodeQueryDelimiters(query));
    tmpl.replace(QLatin1String("<Z>"), QString::number(zoom));
    return tmpl;
}
