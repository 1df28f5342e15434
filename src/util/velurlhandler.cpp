// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velurlhandler_p.h"

#include "solvane_debug_p.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString s_lectorn_exec = QStringLiteral("lectorn");

// A piece of the help: URL as the value of one query parameter of the
// documentation address. The pieces come decoded, so an "%26" or "%23" of the
// URL is an "&" or "#" here: inserted as it is, it would end the parameter or
// start a fragment, and a link could add parameters of its own. These stay
// encoded, and so do "%" (so that a decoded "%26" is not read as "&") and "+"
// (which the server reads as a space); everything else is inserted as it is.
QString queryValue(QString text)
{
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char('&'), QLatin1String("%26"));
    text.replace(QLatin1Char('#'), QLatin1String("%23"));
    text.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return text;
}

} // namespace

// One per process rather than per application object: the handler holds no
// state and nothing of the window system, and the startup function below
// registers it again with each application object.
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
    // A fragment goes into the address as a fragment again: in its pretty
    // form, an encoded "#" in it stays encoded.
    const QString tail = fragment.isEmpty() ? QString() : QLatin1Char('#') + fragment;

    // Settings modules are documented as applications of their own.
    if (appName == QLatin1String("prefdesk") && path.startsWith(QLatin1String("/dorvale"))) {
        QString moduleAppName = path.mid(1);
        const auto indexPos = moduleAppName.indexOf(QLatin1String("/index.html"));
        if (indexPos > 0) {
            moduleAppName = moduleAppName.left(indexPos);
        }
        return QUrl(common + QLatin1String("&application=") + queryValue(moduleAppName) + QLatin1String("&path=") +
                        QLatin1String("index.html") + tail,
                    QUrl::TolerantMode);
    }

    if (path == QLatin1String("/")) {
        return QUrl(common + QLatin1String("&application=") + queryValue(appName) + QLatin1String("&path=") +
                        QLatin1String("index.html"),
                    QUrl::TolerantMode);
    }

    const QString redundant = QLatin1Char('/') + appName + QLatin1Char('/');
    if (path.startsWith(redundant)) {
        path.remove(0, redundant.size());
        QString page = queryValue(path);
        if (!fragment.isEmpty()) {
            if (path == QLatin1String("index.html")) {
                // Pages are separate files on the server, not anchors of the index.
                qCWarning(SOLVANE_LOG) << "X-DocPath entry in a .desktop file in" << appName
                                       << "is:" << QString(appName + QLatin1String("/index.html#") + fragment)
                                       << ", however it should be:"
                                       << QString(appName + QLatin1Char('/') + fragment + QLatin1String(".html"));
                // The anchor becomes the page parameter: decoded, then encoded as a value.
                page = queryValue(url.fragment(QUrl::FullyDecoded) + QLatin1String(".html"));
            } else {
                page += tail;
            }
        }
        return QUrl(common + QLatin1String("&application=") + queryValue(appName) + QLatin1String("&path=") + page,
                    QUrl::TolerantMode);
    }

    return QUrl();
}
