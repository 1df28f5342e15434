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

#include <memory>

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

    // 50 copies 20 ms apart, made while a 20 MiB content is still being
    // read: every one is recorded, in order, with its own bytes, and so is
    // the large one. The copies begin once the program has asked for the
    // large content: one made before would take its place unread, which is
    // the compositor's doing, not the program's. The blocking mimeData() path runs the same burst first;
    // what it records depends on timing, so its count is only printed.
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
        runBurst(history, burst, intervalMs, QStringLiteral(DATACONTROLPEER));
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
