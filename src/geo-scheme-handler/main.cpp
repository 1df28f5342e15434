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

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

// The platform explains why it did not open an address through warnings of
// its own; while opening they are collected here, to go into the one error
// line, or out to standard error unchanged when the address was opened.
QStringList s_openerMessages;

void collectOpenerMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_openerMessages.append(message);
}

bool openAddress(const QUrl &address, QString &reason)
{
    const QtMessageHandler previous = qInstallMessageHandler(collectOpenerMessage);
    const bool opened = QDesktopServices::openUrl(address);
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

    // Only handing an address to the platform's URL opener needs the GUI
    // platform. Printing, help and every error work without a display, so
    // the GUI application object is made only when an address will be opened.
    const bool parsed = parser.parse(argumentsOf(argc, argv));
    const bool opens = parsed && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all")) &&
        !parser.isSet(QStringLiteral("version")) && !parser.isSet(printOption) &&
        parser.positionalArguments().size() == 1 && !geoUriFrom(parser.positionalArguments().constFirst()).isEmpty();
    const std::unique_ptr<QCoreApplication> app(opens ? new QGuiApplication(argc, argv)
                                                      : new QCoreApplication(argc, argv));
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

    if (parser.isSet(printOption)) {
        printLine(stdout, TerminalText::forAddress(address));
        return 0;
    }

    const QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        return fail(QStringLiteral("not a valid address: %1").arg(address));
    }
    QString reason;
    if (!openAddress(url, reason)) {
        return fail(reason.isEmpty() ? QStringLiteral("the URL opener refused %1").arg(address)
                                     : QStringLiteral("the URL opener refused %1: %2").arg(address, reason));
    }
    if (!reason.isEmpty()) {
        printLine(stderr, TerminalText::forMessage(reason));
    }
    return 0;
}
