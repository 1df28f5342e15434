// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Content kept after the application that copied it exits: keepingowner
// copies and exits, the clipboard keeper takes over, and other clients read
// the exact bytes, watch the hand-over and copy over it. Under sway (the
// wlroots protocol, with wl-clipboard as reader and later owner), and under
// the test compositor with the standard protocol (SOLVANE_TEST_DATA_CONTROL
// names the row; datacontrolpeer reads and copies there).
#include "clipboardtestdata.h"
#include "datacontroltestprotocol.h"
#include "imageencoding_p.h"
#include "keepingownerrun.h"
#include "peerprocess.h"
#include "testcompositor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString testType = QStringLiteral("application/x-solvane-test");

// What one run of keepingowner printed, and the keeper it started.
bool isRunning(qint64 pid)
{
    return pid > 0 && kill(pid_t(pid), 0) == 0;
}

} // namespace

class WaylandClipboardKeeperTest : public QObject
{
    Q_OBJECT
public:
    // protocol: the test compositor's row, or null under sway.
    WaylandClipboardKeeperTest(TestCompositor *compositor, const DataControlTestProtocol *protocol)
        : m_compositor(compositor), m_protocol(protocol)
    { }

private:
    bool underSway() const { return !m_protocol; }
    QStringList peerArguments(QClipboard::Mode mode) const
    {
        QStringList arguments = m_protocol ? m_protocol->peerArguments() : QStringList();
        if (mode == QClipboard::Selection) {
            arguments << QStringLiteral("--primary");
        }
        return arguments;
    }

    // Runs keepingowner to its end with arguments; the keeper it starts is
    // program (the one built here unless given).
    // beforeExit runs once the owner has set its content (with --wait).
    OwnerRun runOwner(const QStringList &arguments, const QString &program = QStringLiteral(CLIPBOARDKEEPER),
                      const std::function<bool()> &beforeExit = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SOLVANE_CLIPBOARD_KEEPER"), program);
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvane.debug=true"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        const OwnerRun run = runKeepingOwner(environment, arguments, beforeExit);
        if (run.keeper) {
            m_keepers.append(run.keeper);
        }
        return run;
    }

    // Another client's read of type from mode, or null when it failed.
    QByteArray paste(QClipboard::Mode mode, const QString &type)
    {
        if (underSway()) {
            QStringList arguments {QStringLiteral("-n"), QStringLiteral("-t"), type};
            if (mode == QClipboard::Selection) {
                arguments << QStringLiteral("--primary");
            }
            return PeerProcess::run(QStringLiteral("wl-paste"), arguments);
        }
        return PeerProcess::run(QStringLiteral(DATACONTROLPEER),
                                peerArguments(mode) << QStringLiteral("--paste") << type);
    }

    // Another client copies text to mode (wl-copy, or datacontrolpeer),
    // replacing what is there; it keeps serving until stopped.
    bool copyOver(QClipboard::Mode mode, const QByteArray &text)
    {
        if (underSway()) {
            QStringList arguments {QStringLiteral("--foreground")};
            if (mode == QClipboard::Selection) {
                arguments << QStringLiteral("--primary");
            }
            m_copier = PeerProcess::start(QStringLiteral("wl-copy"), arguments << QString::fromUtf8(text), {});
            return m_copier != nullptr;
        }
        return peerCopy(mode, text);
    }

    // datacontrolpeer copies text to mode, and the compositor has its
    // selection on return.
    bool peerCopy(QClipboard::Mode mode, const QByteArray &text)
    {
        m_contentFile = std::make_unique<QTemporaryFile>();
        if (!m_contentFile->open() || m_contentFile->write(text) != text.size() || !m_contentFile->flush()) {
            return false;
        }
        m_copier = PeerProcess::start(
            QStringLiteral(DATACONTROLPEER),
            peerArguments(mode) << QStringLiteral("--content") << m_contentFile->fileName() << utf8Text, {});
        return m_copier && m_copier->waitForReadyRead(20000) && m_copier->readLine() == "ready\n";
    }

    // Starts datacontrolpeer with arguments and waits until it printed
    // expected.
    std::unique_ptr<QProcess> startReader(const QStringList &arguments, const QByteArray &expected)
    {
        auto reader = std::make_unique<QProcess>();
        reader->start(QStringLiteral(DATACONTROLPEER), arguments);
        while (reader->waitForReadyRead(20000)) {
            while (reader->canReadLine()) {
                if (reader->readLine() == expected) {
                    return reader;
                }
            }
        }
        reader->kill();
        reader->waitForFinished();
        return nullptr;
    }

    TestCompositor *const m_compositor;
    const DataControlTestProtocol *const m_protocol;
    QList<qint64> m_keepers;
    std::unique_ptr<QProcess> m_copier;
    std::unique_ptr<QTemporaryFile> m_contentFile;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        qRegisterMetaType<QClipboard::Mode>();
    }

    // No keeper outlives its row: each ends once the content is replaced
    // (copyOver), or, should a row fail before that, is ended here.
    void cleanup()
    {
        std::unique_ptr<QProcess> clipboardCopier;
        if (!m_copier) {
            QVERIFY(copyOver(QClipboard::Clipboard, "cleanup"));
            clipboardCopier = std::move(m_copier);
            QVERIFY(copyOver(QClipboard::Selection, "cleanup"));
        }
        for (const qint64 keeper : qAsConst(m_keepers)) {
            const bool ended = waitForExit(keeper);
            if (!ended) {
                kill(pid_t(keeper), SIGKILL);
            }
            QVERIFY2(ended, "a keeper is left behind");
        }
        m_keepers.clear();
        PeerProcess::stop(m_copier);
        if (clipboardCopier) {
            PeerProcess::stop(clipboardCopier);
        }
    }

    void keepsExactBytes_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<bool>("eventLoop");
        QTest::newRow("clipboard, quitting") << QClipboard::Clipboard << true;
        QTest::newRow("primary, quitting") << QClipboard::Selection << true;
        QTest::newRow("clipboard, without event loop") << QClipboard::Clipboard << false;
    }

    // Text and a PNG file's bytes, and a decoded image, which is served as
    // the application's own PNG encoding: every type reads back exactly,
    // long after the application is gone, until another copy replaces it
    // and the keeper exits.
    void keepsExactBytes()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(bool, eventLoop);
        const QImage image = ClipboardTestData::testImage();
        const QByteArray png = ClipboardTestData::pngBytes(image);
        const QString pngFile = m_files.filePath(QStringLiteral("image.png"));
        QFile file(pngFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(png), png.size());
        file.close();
        const QString text = QStringLiteral("kept ☃ after exit");

        QStringList arguments {QStringLiteral("--text"), text, QStringLiteral("--data"), QStringLiteral("image/png"),
                               pngFile};
        if (mode == QClipboard::Selection) {
            arguments << QStringLiteral("--primary");
        }
        if (!eventLoop) {
            arguments << QStringLiteral("--no-loop");
        }
        const OwnerRun run = runOwner(arguments);
        QVERIFY2(run.exitedNormally, run.err.constData());
        QCOMPARE(run.out, QByteArray("keep true\n"));
        QVERIFY2(run.keeper > 0, run.err.constData());
        QVERIFY(isRunning(run.keeper));

        QCOMPARE(paste(mode, utf8Text), text.toUtf8());
        QCOMPARE(paste(mode, QStringLiteral("text/plain")), text.toUtf8());
        QCOMPARE(paste(mode, QStringLiteral("image/png")), png);

        QVERIFY(copyOver(mode, "replaced"));
        QVERIFY2(waitForExit(run.keeper), "the keeper still runs after its content was replaced");
        QCOMPARE(paste(mode, utf8Text), QByteArray("replaced"));
    }

    // An image is kept as the application served it: its own PNG encoding,
    // under the image type and as image/png.
    void keepsImageEncoding()
    {
        const QString pngFile = m_files.filePath(QStringLiteral("decoded.png"));
        const QImage image = ClipboardTestData::testImage();
        QVERIFY(image.save(pngFile, "PNG"));
        const QByteArray encoded = SolvaneClipboard::ImageEncoding::encode(QImage(pngFile), "PNG");
        QVERIFY(!encoded.isEmpty());

        const OwnerRun run = runOwner({QStringLiteral("--image"), pngFile});
        QVERIFY2(run.keeper > 0, run.err.constData());
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("image/png")), encoded);
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("application/x-qt-image")), encoded);
    }

    // A client that records every selection event sees the application's
    // content replaced by the keeper's, and never an empty selection.
    void handOverLeavesNoGap()
    {
        std::unique_ptr<QProcess> watcher =
            startReader(peerArguments(QClipboard::Clipboard) << QStringLiteral("--watch"), "ready\n");
        QVERIFY(watcher);
        const QString dataFile = m_files.filePath(QStringLiteral("watched"));
        QFile file(dataFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("watched bytes");
        file.close();

        const OwnerRun kept = runOwner({QStringLiteral("--data"), testType, dataFile});
        QVERIFY2(kept.keeper > 0, kept.err.constData());
        // The keeper's own selection, announced after the application's.
        const QByteArray offered = "selection " + testType.toUtf8() + '\n';
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += watcher->readAll(), log.count(offered) >= 2), 20000);
        PeerProcess::stop(watcher);
        const QList<QByteArray> events = log.split('\n');
        const int first = events.indexOf(offered.chopped(1));
        const int last = events.lastIndexOf(offered.chopped(1));
        QVERIFY(first < last);
        QVERIFY2(!events.mid(first, last - first).contains("selection empty"), log.constData());
        QCOMPARE(paste(QClipboard::Clipboard, testType), QByteArray("watched bytes"));
    }

    // Another client that copies while the application still runs is left
    // alone at exit: no keeper takes its selection back.
    void laterCopyIsLeftAlone()
    {
        const OwnerRun run = runOwner({QStringLiteral("--text"), QStringLiteral("earlier"), QStringLiteral("--wait")},
                                      QStringLiteral(CLIPBOARDKEEPER), [this] {
                                          return peerCopy(QClipboard::Clipboard, "later");
                                      });
        QVERIFY2(run.exitedNormally, run.err.constData());
        QCOMPARE(run.out, QByteArray("keep true\nwaiting\n"));
        QCOMPARE(run.keeper, qint64(0));
        QCOMPARE(paste(QClipboard::Clipboard, utf8Text), QByteArray("later"));
    }

    // Readers that never read, read slowly or close at once hold the keeper
    // up for nobody: a good reader gets every byte meanwhile, and the keeper
    // still serves once they are gone.
    void hostileReadersCostNothing()
    {
        const QByteArray content = ClipboardTestData::randomBytes(4 * 1024 * 1024);
        const QString dataFile = m_files.filePath(QStringLiteral("large"));
        QFile file(dataFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        const OwnerRun run = runOwner({QStringLiteral("--data"), testType, dataFile});
        QVERIFY2(run.keeper > 0, run.err.constData());

        const QStringList paste = peerArguments(QClipboard::Clipboard) << QStringLiteral("--paste") << testType;
        std::unique_ptr<QProcess> never =
            startReader(QStringList(paste) << QStringLiteral("--reader") << QStringLiteral("never"), "receiving\n");
        QVERIFY(never);
        std::unique_ptr<QProcess> slow =
            startReader(QStringList(paste) << QStringLiteral("--reader") << QStringLiteral("slow"), "receiving\n");
        QVERIFY(slow);
        QVERIFY(!PeerProcess::run(QStringLiteral(DATACONTROLPEER),
                                  QStringList(paste) << QStringLiteral("--reader") << QStringLiteral("close"))
                     .isNull());

        QCOMPARE(ClipboardTestData::sha256(this->paste(QClipboard::Clipboard, testType)),
                 ClipboardTestData::sha256(content));
        QVERIFY(isRunning(run.keeper));
        PeerProcess::stop(never);
        PeerProcess::stop(slow);
        QCOMPARE(ClipboardTestData::sha256(this->paste(QClipboard::Clipboard, testType)),
                 ClipboardTestData::sha256(content));
    }

    // Over the bound nothing is kept, with a warning; a keeper that never
    // answers is given up after the hand-over limit, and a missing one is
    // refused when the option is set. The application exits normally in
    // each case, and the content goes with it.
    void notKept_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("warning");
        const QString keeper = QStringLiteral(CLIPBOARDKEEPER);
        QTest::newRow("over 64 MiB") << QStringList {QStringLiteral("--size"), QString::number((64 << 20) + 1)}
                                     << keeper << QByteArray("keep true\n")
                                     << QByteArray("Clipboard: the content of the clipboard is larger than 64 MiB; "
                                                   "it is not kept after the application exits");
        QTest::newRow("keeper never answers")
            << QStringList {QStringLiteral("--text"), QStringLiteral("lost"), QStringLiteral("--hand-over-ms"),
                            QStringLiteral("100")}
            << QStringLiteral("HANG") << QByteArray("keep true\n")
            << QByteArray("Clipboard: the keeper did not take over the clipboard within 100 ms; its content goes "
                          "with the application");
        QTest::newRow("keeper missing") << QStringList {QStringLiteral("--text"), QStringLiteral("lost")}
                                        << m_files.filePath(QStringLiteral("no-such-keeper"))
                                        << QByteArray("keep false\n") << QByteArray();
        QTest::newRow("option off") << QStringList {QStringLiteral("--text"), QStringLiteral("lost"),
                                                    QStringLiteral("--no-keep")}
                                    << keeper << QByteArray() << QByteArray();
    }

    void notKept()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, program);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, warning);
        if (program == QLatin1String("HANG")) {
            // A keeper that starts and never says a word.
            program = m_files.filePath(QStringLiteral("hanging-keeper"));
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho $$ > " + QFile::encodeName(m_files.filePath(QStringLiteral("hanging.pid"))) +
                         "\nexec sleep 600\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const OwnerRun run = runOwner(arguments, program);
        QVERIFY2(run.exitedNormally, run.err.constData());
        QCOMPARE(run.out, out);
        QCOMPARE(run.keeper, qint64(0));
        if (!warning.isEmpty()) {
            QVERIFY2(run.err.contains(warning), run.err.constData());
        }
        QVERIFY2(!run.err.contains("Clipboard: the keeper") || !warning.isEmpty(), run.err.constData());
        // The application ends a keeper it gave up on: nothing is left behind.
        QFile hanging(m_files.filePath(QStringLiteral("hanging.pid")));
        if (hanging.open(QIODevice::ReadOnly)) {
            const qint64 pid = hanging.readAll().trimmed().toLongLong();
            QVERIFY(pid > 0);
            QVERIFY2(waitForExit(pid), "the keeper the application gave up on still runs");
            QVERIFY(hanging.remove());
        }
        // The selection went with the application.
        QVERIFY(paste(QClipboard::Clipboard, utf8Text).isNull());
    }
};

int main(int argc, char **argv)
{
    // The standard protocol's row runs against the test compositor; sway
    // (testenv --sway) is already there otherwise.
    TestCompositor compositor;
    const DataControlTestProtocol *protocol = nullptr;
    if (qEnvironmentVariableIsSet("SOLVANE_TEST_DATA_CONTROL")) {
        protocol = startDataControlTestCompositor(compositor);
        if (!protocol) {
            return 1;
        }
    }
    QGuiApplication app(argc, argv);
    WaylandClipboardKeeperTest test(&compositor, protocol);
    return QTest::qExec(&test, argc, argv);
}

#include "waylandclipboardkeepertest.moc"
