#include "velurlhandler_p.h"

#include "solvane_debug_p.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString s_lectorn_exec = QStringLiteral("lectorn");

} // namespace

Q_GLOBAL_STATIC(VelUrlHandler, s_handler)

static void initializeGlobalSettings()
{
    QDesktopServices::setUrlHandler(QStringLiteral("help"), s_handler, "openHelp");
}

// Runs when the application object is constructed, or at once when the
// library is loaded into a process that already has one.
Q_COREAPP_STARTUP_FUNCTION(initializeGlobalSettings)

VelUrlHandler::VelUrlHandler(QObject *parent) : QObject(parent) { }

void VelUrlHandler::openHelp(const QUrl &url) const
{
    const QString viewer = QStandardPaths::findExecutable(s_lectorn_exec);
    if (!viewer.isEmpty()) {
        QUrl u(url);
        if (u.path(QUrl::FullyDecoded) == QLatin1String("/")) {
            // The whole handbook: the viewer expects the application's name.
            u.setPath(QCoreApplication::applicationName(), QUrl::DecodedMode);
        }
        // The URL is the viewer's only argument and reaches it as it is, with
        // no shell in between.
        QProcess::startDetached(viewer, {u.toString()});
        return;
    }

    const QUrl docUrl = concatDocsUrl(url);
    if (docUrl.isValid()) {
        QDesktopServices::openUrl(docUrl);
    } else {
        qCWarning(SOLVANE_LOG) << "Could not find a suitable handler for" << url.toString();
    }
}

QUrl VelUrlHandler::concatDocsUrl(const QUrl &url) const
{
    if (QCoreApplication::organizationDomain() != QLatin1String(SOLVANE_ORGANIZATION_DOMAIN)) {
        return QUrl();
    }

    QString path = url.path(QUrl::FullyDecoded);
    const QString fragment = url.fragment(QUrl::PrettyDecoded);
    const QString common =
        QLatin1String(SOLVANE_DOCS_BASE_URL "/index.php?branch=stable5&language=") + QLocale().name();
    const QString appName = QCoreApplication::applicationName();

    // Settings modules are documented as applications of their own.
    if (appName == QLatin1String("prefdesk") && path.startsWith(QLatin1String("/dorvale"))) {
        QString moduleAppName = path.mid(1);
        const int indexPos = moduleAppName.indexOf(QLatin1String("/index.html"));
        if (indexPos > 0) {
            moduleAppName = moduleAppName.left(indexPos);
        }
        const QString tail = fragment.isEmpty() ? QString() : QLatin1Char('#') + fragment;
        return QUrl(common + QLatin1String("&application=") + moduleAppName + QLatin1String("&path=") +
                        QLatin1String("index.html") + tail,
                    QUrl::TolerantMode);
    }

    if (path == QLatin1String("/")) {
        return QUrl(common + QLatin1String("&application=") + appName + QLatin1String("&path=") +
                        QLatin1String("index.html"),
                    QUrl::TolerantMode);
    }

    const QString redundant = QLatin1Char('/') + appName + QLatin1Char('/');
    if (path.startsWith(redundant)) {
        path.remove(0, redundant.size());
        if (!fragment.isEmpty()) {
            if (path == QLatin1String("index.html")) {
                // Pages are separate files on the server, not anchors of the index.
                qCWarning(SOLVANE_LOG) << "X-DocPath entry in a .desktop file in" << appName
                                       << "is:" << QString(appName + QLatin1String("/index.html#") + fragment)
                                       << ", however it should be:"
                                       << QString(appName + QLatin1Char('/') + fragment + QLatin1String(".html"));
                path = fragment + QLatin1String(".html");
            } else {
                path += QLatin1Char('#') + fragment;
            }
        }
        return QUrl(common + QLatin1String("&application=") + appName + QLatin1String("&path=") + path,
                    QUrl::TolerantMode);
    }

    return QUrl();
}
