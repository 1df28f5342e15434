// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// help: URLs as any application may open them, through the mapping to the
// online documentation. Whatever the URL and the application's name, the
// result is either empty or an address on the documentation server, with
// exactly its four parameters: nothing in the URL adds one.
#include "fuzzcheck.h"
#include "velurlhandler_p.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static const QString names[] = {QStringLiteral("viewer"), QStringLiteral("prefdesk"), QStringLiteral("inspector"),
                                    QString()};
    static const QUrl docsBase(QStringLiteral(SOLVANE_DOCS_BASE_URL));
    static const VelUrlHandler handler;

    // First byte: bits 0-1 pick the application name (3: taken from the
    // input up to the first NUL), bit 2 a foreign organisation domain, bit 3
    // the help: scheme prefixed to the rest.
    const uint8_t mode = data[0];
    QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QString appName = names[mode & 3];
    if ((mode & 3) == 3) {
        const int nul = rest.indexOf('\0');
        appName = QString::fromUtf8(rest.left(nul < 0 ? 0 : nul));
        rest = nul < 0 ? rest : rest.mid(nul + 1);
    }
    const bool foreign = mode & 4;
    QCoreApplication::setApplicationName(appName);
    QCoreApplication::setOrganizationDomain(foreign ? QStringLiteral("elsewhere.example")
                                                    : QStringLiteral(SOLVANE_ORGANIZATION_DOMAIN));

    QString text = QString::fromUtf8(rest);
    if (mode & 8) {
        text.prepend(QLatin1String("help:"));
    }
    const QUrl url(text, QUrl::TolerantMode);
    const QUrl docs = handler.concatDocsUrl(url);

    if (foreign) {
        check(docs.isEmpty());
        return 0;
    }
    if (docs.isEmpty()) {
        return 0;
    }
    // A mapped address stays on the documentation server, in its index page.
    check(docs.isValid());
    check(docs.scheme() == docsBase.scheme());
    check(docs.host() == docsBase.host());
    check(docs.port() == docsBase.port());
    check(docs.userInfo().isEmpty());
    check(docs.path() == QLatin1String("/index.php"));

    const QList<QPair<QString, QString>> items = QUrlQuery(docs).queryItems(QUrl::FullyDecoded);
    check(items.size() == 4);
    check(items.at(0) == qMakePair(QStringLiteral("branch"), QStringLiteral("stable5")));
    check(items.at(1) == qMakePair(QStringLiteral("language"), QLocale().name()));
    check(items.at(2).first == QLatin1String("application"));
    check(items.at(3).first == QLatin1String("path"));
    // The server reads a "+" in the query as a space.
    check(!docs.query(QUrl::FullyEncoded).contains(QLatin1Char('+')));
    // A page of this application keeps its name through the mapping.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString redundant = QLatin1Char('/') + appName + QLatin1Char('/');
    if (appName != QLatin1String("prefdesk") && path.startsWith(redundant) && !url.hasFragment()) {
        check(items.at(2).second == appName);
        check(items.at(3).second == path.mid(redundant.size()));
    }
    return 0;
}
