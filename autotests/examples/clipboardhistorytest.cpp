// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The clipboard-history example under headless sway, driven from outside
// with wl-copy and wl-paste, as its user would: what it records, in which
// order, what it reports as lost, and what it puts back.
#include "historyscenario.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <memory>
#include <vector>

using namespace HistoryScenario;

namespace {

const QString s_utf8Text = QStringLiteral("text/plain;charset=utf-8");

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(x * 9, y * 5, (x + y) % 256, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool isEntry(const Line &line)
{
    return line.word == QLatin1String("entry") || line.word == QLatin1String("failed");
}

// The numbers of a "stats" line by name: changes, entries, failed, ignored,
// pending.
QHash<QString, int> statsOf(const Line &line)
{
    QHash<QString, int> numbers;
    const QStringList words = line.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < words.size(); i += 2) {
        numbers.insert(words.at(i), words.at(i + 1).toInt());
    }
    return numbers;
}

// Asks history for its stats and waits for the answer; empty when none came.
QHash<QString, int> askStats(HistoryProcess &history)
{
    const int from = int(history.lines().size());
    history.send(QStringLiteral("stats"));
    const auto isStats = [](const Line &line) {
        return line.word == QLatin1String("stats");
    };
    if (!history.waitForLine(isStats, 10000, from)) {
        return {};
    }
    for (int i = from; i < history.lines().size(); ++i) {
        if (isStats(history.lines().at(i))) {
            return statsOf(history.lines().at(i));
        }
    }
    return {};
}

// The program's last lines, for a failure's message.
QString lastLines(const HistoryProcess &history, int count)
{
    QStringList out;
    const QList<Line> &lines = history.lines();
    for (int i = std::max(0, int(lines.size()) - count); i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        out.append(
            QStringLiteral("%1 %2 %3 %4 %5").arg(line.word).arg(line.id).arg(line.mode, line.mimeType, line.rest));
    }
    return out.join(QStringLiteral("; "));
}

// A datacontrolpeer owning the clipboard with silent text, once the
// compositor has its selection; null when it did not get there.
std::unique_ptr<QProcess> startSilentOwner(const QStringList &arguments)
{
    auto peer = std::make_unique<QProcess>();
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(QStringLiteral(DATACONTROLPEER),
                QStringList {QStringLiteral("--behaviour"), QStringLiteral("silent")} + arguments +
                    QStringList {s_utf8Text});
    // "ready" comes once the compositor has the selection; a "send" line
    // for each request, which may come first.
    const bool ready = waitUntil(
        [&] {
            while (peer->canReadLine()) {
                if (peer->readLine().startsWith("ready")) {
                    return true;
                }
            }
            return peer->state() == QProcess::NotRunning;
        },
        30000);
    if (!ready || peer->state() == QProcess::NotRunning) {
        return nullptr;
    }
    return peer;
}

} // namespace

class ClipboardHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each program starts on empty selections: content left by the
        // test before would be recorded first.
        QVERIFY(wlCopy({QStringLiteral("--clear")}));
        QVERIFY(wlCopy({QStringLiteral("--clear"), QStringLiteral("--primary")}));
    }

    void records_data()
    {
        QTest::addColumn<QStringList>("copyArguments");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("preview");

        QTest::newRow("text") << QStringList() << QByteArray("hello, history\n") << QStringLiteral("clipboard")
                              << s_utf8Text << QStringLiteral("\"hello, history\\n\"");
        QTest::newRow("primary selection")
            << QStringList {QStringLiteral("--primary")} << QByteArray("selected") << QStringLiteral("selection")
            << s_utf8Text << QStringLiteral("\"selected\"");
        // A real empty copy is an entry of no bytes, not a failure.
        QTest::newRow("empty text") << QStringList() << QByteArray("") << QStringLiteral("clipboard") << s_utf8Text
                                    << QStringLiteral("\"\"");
        // One entry is one line, whatever the text holds.
        QTest::newRow("control characters")
            << QStringList {QStringLiteral("-t"), QStringLiteral("text/plain")} << QByteArray("a\tb\x1b[31m\"c\\")
            << QStringLiteral("clipboard") << s_utf8Text << QStringLiteral("\"a\\tb\\x1b[31m\\\"c\\\\\"");
        QTest::newRow("long text") << QStringList() << QByteArray(100000, 'x') << QStringLiteral("clipboard")
                                   << s_utf8Text
                                   << QString(QLatin1Char('"') + QString(40, QLatin1Char('x')) +
                                              QStringLiteral("\"..."));
        QTest::newRow("image") << QStringList {QStringLiteral("-t"), QStringLiteral("image/png")} << pngBytes(37, 23)
                               << QStringLiteral("clipboard") << QStringLiteral("image/png")
                               << QStringLiteral("image 37x23");
    }

    // Each kind of content comes out as one entry with its exact bytes.
    void records()
    {
        QFETCH(QStringList, copyArguments);
        QFETCH(QByteArray, content);
        QFETCH(QString, mode);
        QFETCH(QString, mimeType);
        QFETCH(QString, preview);

        HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
        QVERIFY(history.start({}));
        QVERIFY(wlCopy(copyArguments, content));
        QVERIFY(history.waitForLine(isEntry));
        const Line line = history.lines().last();
        QCOMPARE(line.word, QStringLiteral("entry"));
        QCOMPARE(line.id, 1);
        QCOMPARE(line.mode, mode);
        QCOMPARE(line.mimeType, mimeType);
        QCOMPARE(line.size, qint64(content.size()));
        QCOMPARE(line.hash, shortHash(content));
        QCOMPARE(line.rest, preview);
        QVERIFY(history.quit());
    }

    // An owner that never writes, and content over the read limit: each copy
    // is reported as failed, and the next copy is recorded as usual.
    void reportsLostCopies_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("peerBehaviour");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("over the limit") << QStringList {QStringLiteral("--max-size"), QStringLiteral("1000")}
                                        << QString() << QByteArray(5000, 'l');
        QTest::newRow("silent owner") << QStringList() << QStringLiteral("silent") << QByteArray("never sent");
    }

    void reportsLostCopies()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, peerBehaviour);
        QFETCH(QByteArray, content);

        HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
        QVERIFY(history.start(arguments));
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (peerBehaviour.isEmpty()) {
            QVERIFY(wlCopy({}, content));
        } else {
            peer.start(QStringLiteral(DATACONTROLPEER), {QStringLiteral("--behaviour"), peerBehaviour, s_utf8Text});
            // It prints "ready" once the compositor has its selection, and a
            // line for each request, which may come first.
            QVERIFY(waitUntil(
                [&] {
                    return peer.canReadLine() && peer.readLine().startsWith("ready");
                },
                10000));
        }
        QVERIFY(history.waitForLine(isEntry, 15000));
        const Line lost = history.lines().last();
        QCOMPARE(lost.word, QStringLiteral("failed"));
        QCOMPARE(lost.id, 1);
        QCOMPARE(lost.mode, QStringLiteral("clipboard"));
        QVERIFY2(!lost.rest.isEmpty(), "a failure says why");

        const int before = int(history.lines().size());
        QVERIFY(wlCopy({}, QByteArray("after the loss")));
        QVERIFY(history.waitForLine(isEntry, 15000, before));
        const Line next = history.lines().last();
        QCOMPARE(next.word, QStringLiteral("entry"));
        QCOMPARE(next.id, 2);
        QCOMPARE(next.hash, shortHash("after the loss"));
        peer.terminate();
        peer.waitForFinished();
        QVERIFY(history.quit());
    }

    // Copies from owners that never write, many of them at once, also while
    // the program has few descriptors to spare: every change the program
    // sees comes out as exactly one entry or failure, the failures say why,
    // and the connection to the compositor lives through it (a lost
    // connection would lose the changes made meanwhile without a word).
    void accountsForEveryCopy_data()
    {
        QTest::addColumn<int>("descriptorLimit"); // 0: the process's own
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("oneOwnerEach");

        // One owner sets its selection again and again, as fast as the
        // compositor takes it: most reads find their content replaced.
        QTest::newRow("flood") << 0 << 300 << false;
        QTest::newRow("flood, few descriptors") << 64 << 300 << false;
        // An owner of its own for each copy, the next copy once the program
        // has seen the one before and started its read: every read waits
        // for its owner, until the descriptors run out.
        QTest::newRow("one owner each, few descriptors") << 32 << 30 << true;
    }

    void accountsForEveryCopy()
    {
        QFETCH(int, descriptorLimit);
        QFETCH(int, copies);
        QFETCH(bool, oneOwnerEach);

        QStringList arguments {QStringLiteral(CLIPBOARD_HISTORY), QStringLiteral("--entries"),
                               QString::number(copies + 1)};
        if (descriptorLimit > 0) {
            arguments =
                QStringList {QStringLiteral("--nofile=%1").arg(descriptorLimit), QStringLiteral("--")} + arguments;
        }
        HistoryProcess history(descriptorLimit > 0 ? QStringLiteral("prlimit") : arguments.takeFirst());
        QVERIFY(history.start(arguments));

        std::vector<std::unique_ptr<QProcess>> owners;
        if (oneOwnerEach) {
            for (int copy = 1; copy <= copies; ++copy) {
                owners.push_back(startSilentOwner({}));
                QVERIFY(owners.back());
                // The program has seen this copy, and asked for its text,
                // before the next one replaces it. The compositor tells it
                // after the owner's "ready": ask until it has.
                int seen = 0;
                QVERIFY(waitUntil(
                    [&] {
                        seen = askStats(history).value(QStringLiteral("changes"), -1);
                        return seen != copy - 1;
                    },
                    10000));
                QCOMPARE(seen, copy);
            }
        } else {
            owners.push_back(startSilentOwner({QStringLiteral("--copies"), QString::number(copies)}));
            QVERIFY(owners.back());
        }

        // Each copy's line, in the order of the changes, the last one's id
        // the number of copies. Then, its descriptors back, the program
        // records the next copy as usual.
        QVERIFY2(history.waitForLine(
                     [&](const Line &line) {
                         return isEntry(line) && line.id == copies;
                     },
                     60000),
                 qPrintable(lastLines(history, 8)));
        const QByteArray last("after the silent copies");
        const int before = int(history.lines().size());
        QVERIFY(wlCopy({}, last));
        QVERIFY2(history.waitForLine(isEntry, 10000, before), qPrintable(lastLines(history, 8)));
        QCOMPARE(history.lines().last().word, QStringLiteral("entry"));
        QCOMPARE(history.lines().last().id, copies + 1);
        QCOMPARE(history.lines().last().hash, shortHash(last));
        const QHash<QString, int> stats = askStats(history);

        int entries = 0;
        QMap<QString, int> reasons;
        for (const Line &line : history.lines()) {
            if (line.word == QLatin1String("entry")) {
                ++entries;
            } else if (line.word == QLatin1String("failed")) {
                ++reasons[line.rest];
            }
        }
        QStringList summary;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
            summary.append(QStringLiteral("%1 x \"%2\"").arg(it.value()).arg(it.key()));
        }
        int failures = 0;
        for (const int n : qAsConst(reasons)) {
            failures += n;
        }
        qInfo("copies made %d, seen %d, recorded %d, failed %d: %s", copies + 1, stats.value(QStringLiteral("changes")),
              entries, failures, qPrintable(summary.join(QStringLiteral(", "))));

        // Every copy was seen, none is still pending, and each came out once.
        QCOMPARE(stats.value(QStringLiteral("changes")), copies + 1);
        QCOMPARE(stats.value(QStringLiteral("pending"), -1), 0);
        QCOMPARE(stats.value(QStringLiteral("ignored"), -1), 0);
        QCOMPARE(stats.value(QStringLiteral("entries")), entries);
        QCOMPARE(stats.value(QStringLiteral("failed")), failures);
        // The silent owners sent nothing: only the last copy is an entry.
        QCOMPARE(entries, 1);
        QCOMPARE(failures, copies);
        QCOMPARE(history.lines().last().word, QStringLiteral("stats"));
        QVERIFY2(!reasons.contains(QString()), "a failure says why");
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
            QVERIFY2(!it.key().contains(QLatin1String("connection")), qPrintable(summary.join(QStringLiteral(", "))));
        }
        // The program ran out of descriptors, and said so. (In a flood,
        // whether reads still hold theirs when the next ones start depends
        // on how fast the compositor replaces the content.)
        if (oneOwnerEach) {
            QVERIFY2(reasons.contains(QStringLiteral("too many open files")),
                     qPrintable(summary.join(QStringLiteral(", "))));
        }
        for (const auto &owner : owners) {
            owner->terminate();
            owner->waitForFinished();
        }
        QVERIFY(history.quit());
    }

    // 50 copies at least 20 ms apart, made while a 20 MiB content is still
    // being read: every one is recorded, in order, with its own bytes, and so
    // is the large one. The copies begin once the program has asked for the
    // large content: one made before would take its place unread, which is
    // the compositor's doing, not the program's. For the same reason each
    // copy waits until the program has answered the one before: on a loaded
    // machine the burst slows down instead of replacing a copy before the
    // program could ask for it. The blocking mimeData() path runs the same
    // burst first at its fixed pace; what it records depends on timing, so
    // its count is only printed.
    void burstDuringLargeRead()
    {
        constexpr int largeSize = 20 * 1024 * 1024;
        constexpr int copies = 50;
        constexpr int intervalMs = 20;

        Captured blocking;
        {
            HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
            QVERIFY(history.start(
                {QStringLiteral("--blocking"), QStringLiteral("--entries"), QString::number(copies + 1)}));
            Burst burst = makeBurst(largeSize, copies);
            runBurst(history, burst, intervalMs, QStringLiteral(DATACONTROLPEER));
            QVERIFY(burst.copied);
            blocking = captured(history, burst);
            QVERIFY(history.quit());
        }
        QVERIFY(wlCopy({QStringLiteral("--clear")}));

        HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
        QVERIFY(history.start({QStringLiteral("--entries"), QString::number(copies + 1)}));
        Burst burst = makeBurst(largeSize, copies);
        runBurst(history, burst, intervalMs, QStringLiteral(DATACONTROLPEER), Pacing::AfterEachAnswer);
        QVERIFY(burst.copied);
        const Captured nonBlocking = captured(history, burst);
        qInfo("copies recorded out of %d: %d through read(), %d through the blocking mimeData()", copies,
              nonBlocking.distinctTexts(), blocking.distinctTexts());
        qInfo("read(): %s", qPrintable(nonBlocking.describe()));
        qInfo("mimeData(): %s", qPrintable(blocking.describe()));
        qInfo("read(): the large entry was printed at %lld ms, the copies ran from %lld to %lld ms",
              nonBlocking.largeDoneAtMs, burst.firstCopyAtMs, burst.lastCopyAtMs);

        QVERIFY2(nonBlocking.largeRecorded, qPrintable(nonBlocking.describe()));
        QCOMPARE(nonBlocking.failures, 0);
        QCOMPARE(nonBlocking.wrong, 0);
        QCOMPARE(int(nonBlocking.texts.size()), copies);
        QVERIFY2(nonBlocking.inOrder(), qPrintable(nonBlocking.describe()));
        QVERIFY(history.quit());
    }

    // restore puts a kept entry back, byte for byte, in either mode, without
    // recording it again; entries past the capacity are gone.
    void restores()
    {
        HistoryProcess history(QStringLiteral(CLIPBOARD_HISTORY));
        QVERIFY(history.start({QStringLiteral("--entries"), QStringLiteral("3")}));
        const QByteArray image = pngBytes(16, 9);
        const QByteArray third("third\n");
        const QStringList png {QStringLiteral("-t"), QStringLiteral("image/png")};
        const QList<QPair<QStringList, QByteArray>> copies {{{}, "first"}, {png, image}, {{}, third}, {{}, "fourth"}};
        for (const auto &copy : copies) {
            const int before = int(history.lines().size());
            QVERIFY(wlCopy(copy.first, copy.second));
            QVERIFY(history.waitForLine(isEntry, 10000, before));
            QCOMPARE(history.lines().last().word, QStringLiteral("entry"));
            QCOMPARE(history.lines().last().hash, shortHash(copy.second));
        }

        int before = int(history.lines().size());
        history.send(QStringLiteral("list"));
        QVERIFY(history.waitForLine(
            [](const Line &line) {
                return line.word == QLatin1String("listed");
            },
            10000, before));
        QList<int> kept;
        for (int i = before; i < history.lines().size(); ++i) {
            if (history.lines().at(i).word == QLatin1String("kept")) {
                kept.append(history.lines().at(i).id);
            }
        }
        QCOMPARE(kept, (QList<int> {2, 3, 4}));
        QCOMPARE(history.lines().last().rest, QStringLiteral("3"));

        const auto restore = [&](const QString &command) {
            const int from = int(history.lines().size());
            history.send(command);
            history.waitForLine(
                [](const Line &line) {
                    return line.word == QLatin1String("restored") || line.word == QLatin1String("error");
                },
                10000, from);
            return history.lines().last();
        };
        QCOMPARE(restore(QStringLiteral("restore 1")).word, QStringLiteral("error"));
        QCOMPARE(restore(QStringLiteral("restore x")).word, QStringLiteral("error"));

        Line done = restore(QStringLiteral("restore 2"));
        QCOMPARE(done.word, QStringLiteral("restored"));
        QCOMPARE(done.id, 2);
        QCOMPARE(wlPaste({QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("image/png")}), image);

        done = restore(QStringLiteral("restore 3 selection"));
        QCOMPARE(done.word, QStringLiteral("restored"));
        QCOMPARE(done.mode, QStringLiteral("selection"));
        QCOMPARE(wlPaste({QStringLiteral("-n"), QStringLiteral("--primary")}), third);
        // The clipboard still holds what was restored into it before.
        QCOMPARE(wlPaste({QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("image/png")}), image);

        // Recording goes on, and the restored contents were no new entries.
        before = int(history.lines().size());
        QVERIFY(wlCopy({}, QByteArray("fifth")));
        QVERIFY(history.waitForLine(isEntry, 10000, before));
        QCOMPARE(history.lines().last().word, QStringLiteral("entry"));
        QCOMPARE(history.lines().last().id, 5);
        QCOMPARE(history.lines().last().hash, shortHash("fifth"));
        int entries = 0;
        for (const Line &line : history.lines()) {
            entries += isEntry(line) ? 1 : 0;
        }
        QCOMPARE(entries, 5);
        QVERIFY(history.quit());
    }
};

QTEST_GUILESS_MAIN(ClipboardHistoryTest)

#include "clipboardhistorytest.moc"
