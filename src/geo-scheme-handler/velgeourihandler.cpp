// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velgeourihandler.h"
#include "velgeourihandler_p.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int defaultZoom = 18;
constexpr int minimumZoom = 0;
constexpr int maximumZoom = 21;

QString formatCoordinate(double value)
{
    return QString::number(value, 'g', 6);
}

// One latitude or longitude of the URI. Only an absent or unparsable number
// is missing: 0 is the equator or the Greenwich meridian. A missing one
// stands as 0 in a template (the query template may ask for it).
struct Coordinate
{
    double value = 0.0;
    bool present = false;

    static Coordinate parse(const QString &text)
    {
        Coordinate coordinate;
        coordinate.value = text.toDouble(&coordinate.present);
        // -0 is the same place as 0, and a map address reads better without
        // the sign.
        if (coordinate.value == 0.0) {
            coordinate.value = 0.0;
        }
        return coordinate;
    }

    // NaN fails the comparisons, infinities the range.
    bool isWithin(double limit) const { return present && value >= -limit && value <= limit; }
};

struct Placeholder
{
    QLatin1String name;
    QString value;
};

// Replaces each placeholder by its value in one pass over the template. The
// values are never scanned again, so a "<Z>" typed into the search text
// stays as it is, and a value cannot join the template's text around it
// into a placeholder. No placeholder name is the start of another, so the
// order of the list does not matter.
QString expandTemplate(const QString &tmpl, const std::initializer_list<Placeholder> &placeholders)
{
    QString result;
    result.reserve(tmpl.size());
    int from = 0;
    while (from < tmpl.size()) {
        const int open = int(tmpl.indexOf(QLatin1Char('<'), from));
        if (open < 0) {
            result.append(tmpl.constData() + from, tmpl.size() - from);
            break;
        }
        result.append(tmpl.constData() + from, open - from);
        const QStringView rest = QStringView(tmpl).mid(open);
        const auto found = std::find_if(placeholders.begin(), placeholders.end(), [rest](const Placeholder &p) {
            return rest.startsWith(p.name);
        });
        if (found == placeholders.end()) {
            result += QLatin1Char('<');
            from = open + 1;
        } else {
            result += found->value;
            from = open + int(found->name.size());
        }
    }
    return result;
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

    Coordinate lat;
    Coordinate lon;
    if (coordElems.size() >= 2) {
        lat = Coordinate::parse(coordElems.at(0));
        lon = Coordinate::parse(coordElems.at(1));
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

    const QString *tmpl = nullptr;
    if (!query.isEmpty()) {
        tmpl = &d->m_queryTmpl;
    } else if (lat.isWithin(90.0) && lon.isWithin(180.0)) {
        tmpl = &d->m_coordTmpl;
    } else {
        return d->m_fallbackUrl;
    }

    return expandTemplate(*tmpl,
                          {
                              {QLatin1String("<LAT>"), formatCoordinate(lat.value)},
                              {QLatin1String("<LON>"), formatCoordinate(lon.value)},
                              {QLatin1String("<Q>"), encodeQueryDelimiters(query)},
                              {QLatin1String("<Z>"), QString::number(zoom)},
                          });
}
