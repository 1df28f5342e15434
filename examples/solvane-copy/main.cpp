// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// solvane-copy [--primary] [--type MIME] [FILE]
//
// Copies standard input, or FILE, to the clipboard (or with --primary to
// the primary selection) as MIME (text by default), and exits at once: the
// library's clipboard keeper serves the copy from then on, until something
// else is copied. A small wl-copy on VelSystemClipboard.
#include <QByteArray>
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <VelSystemClipboard>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("solvane-copy"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Copies standard input or a file, and keeps it after exit."));
    parser.addHelpOption();
    const QCommandLineOption primary(QStringLiteral("primary"), QStringLiteral("Copy to the primary selection."));
    const QCommandLineOption type(QStringLiteral("type"), QStringLiteral("The MIME type of the content."),
                                  QStringLiteral("MIME"), QStringLiteral("text/plain;charset=utf-8"));
    parser.addOption(primary);
    parser.addOption(type);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to copy (default: standard input)."),
                                 QStringLiteral("[FILE]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        parser.showHelp(2);
    }

    QFile input;
    const bool fromFile = !parser.positionalArguments().isEmpty();
    if (fromFile) {
        input.setFileName(parser.positionalArguments().first());
    }
    if (!(fromFile ? input.open(QIODevice::ReadOnly) : input.open(stdin, QIODevice::ReadOnly))) {
        std::fprintf(stderr, "solvane-copy: cannot read %s\n",
                     fromFile ? qPrintable(input.fileName()) : "standard input");
        return 1;
    }
    const QByteArray bytes = input.readAll();

    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    const QClipboard::Mode mode = parser.isSet(primary) ? QClipboard::Selection : QClipboard::Clipboard;
    auto *mime = new QMimeData;
    const QString mimeType = parser.value(type);
    mime->setData(mimeType, bytes);
    // Text is offered under both names readers ask for, as the same bytes.
    if (mimeType.startsWith(QLatin1String("text/plain"))) {
        mime->setData(QStringLiteral("text/plain"), bytes);
        mime->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
    }
    clipboard->setMimeData(mime, mode);
    if (!clipboard->setKeepAfterExit(mode, true)) {
        std::fprintf(stderr, "solvane-copy: nothing can keep the copy after exit here\n");
        return 1;
    }
    // The keeper takes the content over as the application quits.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
