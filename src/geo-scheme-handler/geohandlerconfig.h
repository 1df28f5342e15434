// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef GEOHANDLERCONFIG_H
#define GEOHANDLERCONFIG_H

#include <QString>
#include <QStringList>

// The three templates the geo-scheme-handler program hands to VelGeoUriHandler.
struct GeoTemplates
{
    QString coordinateTemplate;
    QString queryTemplate;
    QString fallbackUrl;
};

// The program's configuration file: plain "key=value" lines, blank lines and
// lines starting with "#" or ";" ignored, the value taken after the first "="
// with surrounding white space removed. The keys are given below.
namespace GeoHandlerConfig {

// "geo-scheme-handler.conf", looked up in the generic configuration locations.
QString fileName();

// The keys, also the names of the command-line options that override them.
QString coordinateTemplateKey();
QString queryTemplateKey();
QString fallbackUrlKey();

// Addresses of the public OpenStreetMap service.
GeoTemplates defaults();

// Configuration files larger than this are skipped. A real one holds three
// lines; a mebibyte is far beyond that and still cheap to read.
constexpr qint64 maximumFileSize = qint64(1024) * 1024;

// Reads one configuration file; every key it sets overrides the value in
// templates. Lines it cannot use are described in warnings. False when the
// file cannot be read or is larger than maximumFileSize (with a warning).
bool readFile(const QString &path, GeoTemplates &templates, QStringList &warnings);

// The defaults, overridden by the system's files (the least important first)
// and then by the user's file.
GeoTemplates load(QStringList &warnings);

} // namespace GeoHandlerConfig

#endif
