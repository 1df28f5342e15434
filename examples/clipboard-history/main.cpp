// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// clipboard-history: records every text and image copied to the clipboard or
// the primary selection, without a window, and puts an older one back on
// request. One line per event on standard output; commands on standard input.
#include "clipboardhistory.h"
#include "commandinput.h"

#include <VelSystemClipboard>

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Puts out one line of UTF-8. The replies to commands and the lines for the history's signals both
// come through here, while start-up errors go to stderr, so standard output holds nothing but the
// line format.
void say(const QString &line)
{
    // Flushed line by line: a script reading the output through a pipe sees
    // each event when it happens.
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char s_help[] = "commands: list | stats | restore <id> [clipboard|selection] | quit";

// Matches the first word together with the number of words, so "list all" is an unknown command,
// not a "list". A successful restore prints nothing here: its line comes from the restored()
// signal.
void runCommand(ClipboardHistory &history, const QString &line)
{
    // Runs of spaces count as one, so "restore  3 " gives two words. A blank line gives none and
    // is passed over before first() is called, which needs a non-empty list.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return;
    }
    const QString &name = words.first();
    if (name == QLatin1String("list") && words.size() == 1) {
        const QList<HistoryEntry> entries = history.entries();
        for (const HistoryEntry &entry : entries) {
            say(EntryLine::describe("kept", entry));
        }
        // Closes the list with its length, so that a script knows where it ends; an empty history
        // still answers "listed 0".
        say(QStringLiteral("listed %1").arg(entries.size()));
    } else if (name == QLatin1String("stats") && words.size() == 1) {
        // Every change seen ends as one entry, failure or ignored content;
        // those still being read are pending.
        const ClipboardHistory::Counts counts = history.counts();
        say(QStringLiteral("stats changes %1 entries %2 failed %3 ignored %4 pending %5")
                .arg(counts.changes)
                .arg(counts.recorded)
                .arg(counts.failed)
                .arg(counts.ignored)
                .arg(counts.pending));
    } else if (name == QLatin1String("restore") && (words.size() == 2 || words.size() == 3)) {
        bool isNumber = false;
        const int id = words.at(1).toInt(&isNumber);
        // Both branches become an optional: a missing mode means the clipboard, while a word
        // parseMode() does not know gives no value and ends in the usage error.
        const auto mode = words.size() == 3 ? EntryLine::parseMode(words.at(2)) : QClipboard::Clipboard;
        if (!isNumber || !mode) {
            say(QStringLiteral("error usage: restore <id> [clipboard|selection]"));
        } else if (!history.restore(id, *mode)) {
            // The id was never given to an entry, has been pushed out by newer ones, or belongs to
            // a failed read, since failures take their ids from the same counter. With two entries
            // kept and ids 1, 2 and 3 recorded, "restore 1" ends here.
            say(QStringLiteral("error no entry %1 is kept").arg(id));
        }
    } else if (name == QLatin1String("quit") && words.size() == 1) {
        // Only asks the event loop to end: commands that arrived in the same read after this one
        // still run first.
        QCoreApplication::quit();
    } else if (name == QLatin1String("help")) {
        say(QLatin1String(s_help));
    } else {
        say(QLatin1String("error unknown command; ") + QLatin1String(s_help));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("clipboard-history"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records every text and image copied to the clipboard or the primary selection, one line "
                       "per entry on standard output:\n"
                       "  entry <id> <mode> <type> <bytes> <sha256 prefix> <preview>\n"
                       "  failed <id> <mode> <type> <reason>\n"
                       "  stats changes <n> entries <n> failed <n> ignored <n> pending <n>\n"
                       "Commands on standard input: list, stats, restore <id> [clipboard|selection], quit."));
    parser.addHelpOption();
    const QCommandLineOption entriesOption({QStringLiteral("n"), QStringLiteral("entries")},
                                           QStringLiteral("Keep the last <count> entries (default 50)."),
                                           QStringLiteral("count"), QStringLiteral("50"));
    const QCommandLineOption blockingOption(
        QStringLiteral("blocking"),
        QStringLiteral("Read through the blocking mimeData() instead of read(), for comparison: copies made "
                       "while a read waits can be lost, and a failed read looks like empty text."));
    const QCommandLineOption maxSizeOption(QStringLiteral("max-size"),
                                           QStringLiteral("Fail reads of more than <bytes> bytes (default: the "
                                                          "library's limit)."),
                                           QStringLiteral("bytes"));
    parser.addOptions({entriesOption, blockingOption, maxSizeOption});
    // Ends the process itself for --help and for unknown options. It does not check values, so the
    // numbers are checked below.
    parser.process(app);

    bool valid = false;
    // "abc", "0" and "-3" are all refused with exit code 2; without the option the default "50" is
    // parsed the same way.
    const int capacity = parser.value(entriesOption).toInt(&valid);
    if (!valid || capacity < 1) {
        std::fprintf(stderr, "clipboard-history: --entries needs a positive number\n");
        return 2;
    }
    VelSystemClipboard *clipboard = VelSystemClipboard::instance();
    if (!clipboard) {
        std::fprintf(stderr, "clipboard-history: no clipboard\n");
        return 1;
    }
    if (parser.isSet(maxSizeOption)) {
        const qint64 bytes = parser.value(maxSizeOption).toLongLong(&valid);
        if (!valid || bytes < 0) {
            std::fprintf(stderr, "clipboard-history: --max-size needs a number of bytes\n");
            return 2;
        }
        // Set before the history exists, so that even its first reads come under the limit.
        clipboard->setMaximumReadSize(bytes);
    }

    // Declared after the application and before the input, so it is destroyed between them: no
    // command can reach a history that is gone.
    ClipboardHistory history(clipboard, capacity,
                             parser.isSet(blockingOption) ? ClipboardHistory::ReadMethod::Blocking
                                                          : ClipboardHistory::ReadMethod::NonBlocking);
    QObject::connect(&history, &ClipboardHistory::recorded, [](const HistoryEntry &entry) {
        say(EntryLine::describe("entry", entry));
    });
    QObject::connect(&history, &ClipboardHistory::failed,
                     [](int id, QClipboard::Mode mode, const QString &type, const QString &reason) {
                         say(EntryLine::failure(id, mode, type, reason));
                     });
    QObject::connect(&history, &ClipboardHistory::restored, [](int id, QClipboard::Mode mode) {
        say(QStringLiteral("restored %1 %2").arg(id).arg(EntryLine::modeName(mode)));
    });
    QObject::connect(&history, &ClipboardHistory::ignored, [](QClipboard::Mode mode) {
        say(QStringLiteral("ignored %1 neither text nor image").arg(EntryLine::modeName(mode)));
    });

    // Without input (at its end, or started with </dev/null) the program
    // keeps recording until it is stopped.
    CommandInput input(STDIN_FILENO);
    QObject::connect(&input, &CommandInput::command, &history, [&history](const QString &line) {
        runCommand(history, line);
    });

    // Has to follow the connections above: in blocking mode the contents are read inside this
    // call, and a small one is sent out by recorded() before it returns. An empty mode prints
    // nothing here.
    history.recordCurrent();
    say(QStringLiteral("ready %1")
            .arg(parser.isSet(blockingOption) ? QStringLiteral("blocking") : QStringLiteral("non-blocking")));
    return app.exec();
}
