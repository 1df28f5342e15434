// help: URLs as any application may open them, through the mapping to the
// online documentation. Whatever the URL and the application's name, the
// result is either empty or an address on the documentation server.
#include "fuzzcheck.h"
#include "velurlhandler_p.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>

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
    return 0;
}
