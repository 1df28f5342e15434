// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "geohandlerconfig.h"

#include <QFile>
#include <QStandardPaths>

namespace GeoHandlerConfig {

QString fileName()
{
    return QStringLiteral("geo-scheme-handler.conf");
}

QString coordinateTemplateKey()
{
    return QStringLiteral("coordinate-template");
}

QString queryTemplateKey()
{
    return QStringLiteral("query-template");
}

QString fallbackUrlKey()
{
    return QStringLiteral("fallback-url");
}

GeoTemplates defaults()
{
    return GeoTemplates {
        QStringLiteral("https://www.openstreetmap.org/?mlat=<LAT>&mlon=<LON>#map=<Z>/<LAT>/<LON>"),
        QStringLiteral("https://www.openstreetmap.org/search?query=<Q>"),
        QStringLiteral("https://www.openstreetmap.org/"),
    };
}

bool readFile(const QString &path, GeoTemplates &templates, QStringList &warnings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        warnings.append(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A file over the limit is skipped before anything is read; one that
    // cannot tell its size is read only up to one byte past the limit.
    const QString tooLarge = QStringLiteral("%1: larger than 1 MiB, file ignored").arg(path);
    if (file.size() > maximumFileSize) {
        warnings.append(tooLarge);
        return false;
    }
    const QByteArray content = file.read(maximumFileSize + 1);
    if (content.size() > maximumFileSize) {
        warnings.append(tooLarge);
        return false;
    }
    // Decoded with the size given, so that a NUL byte does not end the file.
    const QStringList lines = QString::fromUtf8(content.constData(), content.size()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        const QString where = path + QLatin1Char(':') + QString::number(i + 1);
        const auto equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            warnings.append(where + QStringLiteral(": expected key=value, line ignored"));
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == coordinateTemplateKey()) {
            templates.coordinateTemplate = value;
        } else if (key == queryTemplateKey()) {
            templates.queryTemplate = value;
        } else if (key == fallbackUrlKey()) {
            templates.fallbackUrl = value;
        } else {
            warnings.append(where + QStringLiteral(": unknown key \"%1\", line ignored").arg(key));
        }
    }
    return true;
}

GeoTemplates load(QStringList &warnings)
{
    GeoTemplates templates = defaults();
    // The user's file comes first in the list and the least important
    // system file last; reading backwards lets the more important win.
    const QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, fileName());
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        readFile(*it, templates, warnings);
    }
    return templates;
}

} // namespace GeoHandlerConfig
