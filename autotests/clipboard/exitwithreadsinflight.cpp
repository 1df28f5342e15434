// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An application that quits while its clipboard reads are still running:
//   exitwithreadsinflight clipboard|primary STAGE COUNT
// starts a read of "text/plain" with the application object as its context
// and a second one with a context that outlives the application, then quits
// once the reads, both together, have reached COUNT of STAGE, as the
// library's debug lines tell: "type-lists" (the owner's lists of types),
// "announcements" (of content sent in chunks), "chunk-bytes" (the bytes of
// the chunks); with a COUNT of 0, at once, before any answer. Run under
// QT_FATAL_WARNINGS=1, so that a warning on the way out ends it with
// SIGABRT; the debug lines themselves stay quiet. Exits with 0 when it left
// with both reads in flight, with 3 when a read ended first (the run proved
// nothing), with 2 when it could not start them.
#include "clipboardbackendaccess.h"
#include "clipboardtimeouts_p.h"
#include "qtclipboard_p.h"
#include "velsystemclipboard.h"
#include "x11selectionreader_p.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char **argv)
{
    // Made before the application and destroyed after it: only the
    // clipboard's end cancels the read it is the context of.
    QObject outlivingContext;
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    static const QHash<QString, QString> stages {
        {QStringLiteral("type-lists"), QStringLiteral("^Clipboard: the owner of the .* offers \\d+ types$")},
        {QStringLiteral("announcements"), QStringLiteral("^Clipboard: the owner of the .* sends .* in chunks")},
        {QStringLiteral("chunk-bytes"), QStringLiteral("^Clipboard: the owner of the .* sent a chunk of (\\d+) bytes")},
    };
    if (arguments.size() != 4 || !stages.contains(arguments.at(2))) {
        std::fprintf(stderr,
                     "usage: exitwithreadsinflight clipboard|primary type-lists|announcements|chunk-bytes COUNT\n");
        return 2;
    }
    const QClipboard::Mode mode =
        arguments.at(1) == QLatin1String("primary") ? QClipboard::Selection : QClipboard::Clipboard;
    // What the handler below counts, and up to where.
    static QRegularExpression stage;
    static qint64 reached = 0;
    static qint64 count = 0;
    static QtMessageHandler previous = nullptr;
    stage.setPattern(stages.value(arguments.at(2)));
    count = arguments.at(3).toLongLong();

    // A busy machine must not make the owners look silent: a warning of
    // that would end the run as well.
    SolvaneClipboard::ClipboardTimeouts timeouts = SolvaneClipboard::clipboardTimeouts();
    timeouts.ownerSilenceMs = 600000;
    SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    auto *backend = backendOf<SolvaneClipboard::QtClipboard>(clipboard);
    if (!backend || !backend->selectionReader()) {
        std::fprintf(stderr, "no X11 clipboard reader\n");
        return 2;
    }
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type != QtDebugMsg) {
            previous(type, context, message);
            return;
        }
        const QRegularExpressionMatch match = stage.match(message);
        if (!match.hasMatch() || reached >= count) {
            return;
        }
        reached += match.lastCapturedIndex() > 0 ? match.captured(1).toLongLong() : 1;
        if (reached >= count) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    });
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.debug=true"));
    bool ended = false;
    const auto callback = [&ended](const VelClipboardReadResult &) {
        ended = true;
        QCoreApplication::quit();
    };
    clipboard->read(mode, QStringLiteral("text/plain"), &app, callback);
    clipboard->read(mode, QStringLiteral("text/plain"), &outlivingContext, callback);
    if (count == 0) {
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    app.exec();
    if (ended) {
        std::printf("a read ended before the exit\n");
        return 3;
    }
    return 0;
}
