// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "geohandlerconfig.h"
#include "terminaltext.h"
#include "velgeourihandler.h"

#include <QCommandLineParser>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const int exitFailure = 1;

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Every message goes to standard error on a line of its own, prefixed with
// the program's name. Messages quote the argument, the configuration files
// and what the platform says: control characters and the like in them must
// neither break the message's one line nor act on the terminal.
void printMessage(const QString &message)
{
    printLine(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + TerminalText::forMessage(message));
}

int fail(const QString &message)
{
    printMessage(message);
    return exitFailure;
}

// The argument as a URI, or an empty URL when it is no geo: URI.
QUrl geoUriFrom(const QString &argument)
{
    QUrl uri(argument);
    // QUrl keeps schemes in lower case, so "GEO:" passes too.
    if (!uri.isValid() || uri.scheme() != QLatin1String("geo")) {
        return QUrl();
    }
    return uri;
}

// The one rule for what counts as a map address, for printing and for
// opening alike: --print shows what opening would open. An empty URL when the
// text is no valid absolute URL (a relative one would be resolved against
// whatever the opener takes as its base).
QUrl mapAddressFrom(const QString &address)
{
    QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        return QUrl();
    }
    return url;
}

// The platform explains why it did not open an address through warnings of
// its own; while opening they are collected here, to go into the one error
// line, or out to standard error unchanged when the address was opened.
QStringList s_openerMessages;
QString s_addressBeingOpened;

void collectOpenerMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        s_openerMessages.append(message);
        return;
    }
    // Qt ends the process after a fatal message, and the one it sends here
    // comes from the GUI application object finding no platform plugin that
    // starts: no X server, no compositor, no such plugin. Without a display
    // that is an error like any other, on one line and with exit status 1,
    // not an abort. The warnings before it name the cause ("could not connect
    // to display"); the fatal message itself only adds advice and the list of
    // plugins.
    QStringList reasons;
    for (const QString &earlier : qAsConst(s_openerMessages)) {
        reasons.append(earlier.trimmed());
    }
    if (reasons.isEmpty()) {
        reasons.append(message.section(QLatin1Char('\n'), 0, 0));
    }
    printMessage(QStringLiteral("cannot open %1: no window system: %2")
                     .arg(s_addressBeingOpened, reasons.join(QLatin1Char(' '))));
    std::fflush(nullptr);
    std::_Exit(exitFailure);
}

// Hands the address to the platform's URL opener. Only this needs the GUI
// platform, so the GUI application object is made here, once the address has
// been judged valid, and lives only while the address is opened.
bool openAddress(int &argc, char **argv, const QString &address, const QUrl &url, QString &reason)
{
    s_addressBeingOpened = address;
    const QtMessageHandler previous = qInstallMessageHandler(collectOpenerMessage);
    bool opened = false;
    {
        const QGuiApplication app(argc, argv);
        opened = QDesktopServices::openUrl(url);
    }
    qInstallMessageHandler(previous);
    reason = s_openerMessages.join(QLatin1Char(' '));
    s_openerMessages.clear();
    return opened;
}

} // namespace

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens a geo: URI in a map service, or prints the map address it turns into."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("geo-uri"), QStringLiteral("The location, such as geo:46.1,7.783."));
    const QCommandLineOption printOption(
        {QStringLiteral("p"), QStringLiteral("print")},
        QStringLiteral("Print the map address on standard output instead of opening it."));
    const QCommandLineOption coordinateOption(
        GeoHandlerConfig::coordinateTemplateKey(),
        QStringLiteral("Address for coordinates, with <LAT>, <LON> and <Z> (overrides the configuration file)."),
        QStringLiteral("template"));
    const QCommandLineOption queryOption(
        GeoHandlerConfig::queryTemplateKey(),
        QStringLiteral("Address for a place search, with <Q> (overrides the configuration file)."),
        QStringLiteral("template"));
    const QCommandLineOption fallbackOption(
        GeoHandlerConfig::fallbackUrlKey(),
        QStringLiteral("Address for URIs neither template can express (overrides the configuration file)."),
        QStringLiteral("address"));
    parser.addOptions({printOption, coordinateOption, queryOption, fallbackOption});

    // Printing, help and every error need no display: they run under a core
    // application object. Opening makes a GUI one later (openAddress).
    std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("geo-scheme-handler"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GEO_SCHEME_HANDLER_VERSION));

    // Reports option errors on one line and handles --help and --version.
    parser.process(*app);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return fail(QStringLiteral("missing geo: URI (see --help)"));
    }
    if (positional.size() > 1) {
        return fail(QStringLiteral("expected one geo: URI, got %1 arguments").arg(positional.size()));
    }
    const QUrl geoUri = geoUriFrom(positional.constFirst());
    if (geoUri.isEmpty()) {
        return fail(QStringLiteral("not a geo: URI: %1").arg(positional.constFirst()));
    }

    QStringList warnings;
    GeoTemplates templates = GeoHandlerConfig::load(warnings);
    for (const QString &warning : qAsConst(warnings)) {
        printMessage(warning);
    }
    if (parser.isSet(coordinateOption)) {
        templates.coordinateTemplate = parser.value(coordinateOption);
    }
    if (parser.isSet(queryOption)) {
        templates.queryTemplate = parser.value(queryOption);
    }
    if (parser.isSet(fallbackOption)) {
        templates.fallbackUrl = parser.value(fallbackOption);
    }

    VelGeoUriHandler handler;
    handler.setCoordinateTemplate(templates.coordinateTemplate);
    handler.setQueryTemplate(templates.queryTemplate);
    handler.setFallbackUrl(templates.fallbackUrl);
    const QString address = handler.handleUri(geoUri);
    if (address.isEmpty()) {
        return fail(
            QStringLiteral("no map address for %1: the template that applies is empty").arg(positional.constFirst()));
    }

    const QUrl url = mapAddressFrom(address);
    if (url.isEmpty()) {
        return fail(QStringLiteral("not a valid address: %1").arg(address));
    }

    if (parser.isSet(printOption)) {
        printLine(stdout, TerminalText::forAddress(address));
        return 0;
    }

    // One application object at a time: the core one makes way for the GUI
    // one. The name set above stays.
    app.reset();
    QString reason;
    if (!openAddress(argc, argv, address, url, reason)) {
        return fail(reason.isEmpty() ? QStringLiteral("the URL opener refused %1").arg(address)
                                     : QStringLiteral("the URL opener refused %1: %2").arg(address, reason));
    }
    if (!reason.isEmpty()) {
        printLine(stderr, TerminalText::forMessage(reason));
    }
    return 0;
}
