// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// geo-scheme-handler configuration files as they come from disk: any bytes
// must read without trouble. A template taken from the file is text of the
// file on one line, and every warning names the file and a line of it.
#include "fuzzcheck.h"
#include "geohandlerconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {
QString configPath;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir(QStringLiteral("/dev/shm/solvane-fuzz-geoconfig-XXXXXX"));
    static QTemporaryDir fallbackDir;
    configPath = (dir.isValid() ? dir.path() : fallbackDir.path()) + QStringLiteral("/geo-scheme-handler.conf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    {
        QFile file(configPath);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == qint64(size));
    }

    const GeoTemplates unset {QStringLiteral("\x01"), QStringLiteral("\x02"), QStringLiteral("\x03")};
    GeoTemplates templates = unset;
    QStringList warnings;
    check(GeoHandlerConfig::readFile(configPath, templates, warnings));

    // The file is read in text mode, which drops carriage returns.
    QByteArray read = content;
    read.replace('\r', QByteArray());
    const QString text = QString::fromUtf8(read.constData(), read.size());
    const int lines = text.count(QLatin1Char('\n')) + 1;
    check(warnings.size() <= lines);
    for (const QString &warning : qAsConst(warnings)) {
        check(warning.startsWith(configPath + QLatin1Char(':')));
    }
    for (const QString &value : {templates.coordinateTemplate, templates.queryTemplate, templates.fallbackUrl}) {
        if (value == unset.coordinateTemplate || value == unset.queryTemplate || value == unset.fallbackUrl) {
            continue;
        }
        check(!value.contains(QLatin1Char('\n')));
        check(value == value.trimmed());
        check(text.contains(value));
    }
    return 0;
}
