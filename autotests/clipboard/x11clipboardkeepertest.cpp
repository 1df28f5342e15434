// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Content kept after the application that copied it exits, under a real X
// server (Xvfb): keepingowner copies and exits, the clipboard keeper takes
// the selection over, xclip reads the exact bytes and then copies over them,
// and the keeper ends. Where a clipboard manager runs (hostileselectionowner
// owning CLIPBOARD_MANAGER), the clipboard is left to it.
#include "keepingownerrun.h"
#include "peerprocess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Hex digest of 64 characters, so that a mismatch in large content is reported as two short
// strings and not as the content itself.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What one run of keepingowner printed, and the keeper it started.
QString xclipName(QClipboard::Mode mode)
{
    // Any mode but Selection gives the clipboard; the rows here use no third mode.
    return mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
}

} // namespace

// Each row runs keepingowner to its exit, then looks at what is left from outside: the server is
// asked who owns the selection, and xclip reads what that owner serves. Ownership is the state the
// helpers turn on: copyOver() waits for it to change, and that change is also what ends a keeper.
// Process ids of keepers collect in m_keepers as they start, and cleanup() works through them
// after every row.
class X11ClipboardKeeperTest : public QObject
{
    Q_OBJECT

private:
    // The test's own connection to the display the test runs on, open from initTestCase() to
    // cleanupTestCase(). ownerOf() and copyOver() ask this server, so they tell nothing of the
    // second server that authorizedServer() starts.
    xcb_connection_t *m_x = nullptr;
    QTemporaryDir m_files;
    // Process ids of the keepers started since cleanup() last cleared the list.
    QList<qint64> m_keepers;

    // Waits for the server's reply. The zero for only_if_exists makes the server create an unknown
    // name, so XCB_ATOM_NONE comes back only when the request failed.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        // xcb hands replies over allocated with malloc, so they go back with free; a null reply is
        // fine here too.
        std::free(reply);
        return result;
    }

    // XCB_NONE stands for a selection nobody owns and for a query that got no reply.
    xcb_window_t ownerOf(QClipboard::Mode mode)
    {
        // PRIMARY is one of the atoms predefined by the protocol; CLIPBOARD is not and has to be
        // looked up by name.
        const xcb_atom_t selection = mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : atom("CLIPBOARD");
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, selection), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return result;
    }

    // Runs keepingowner to its end with arguments; beforeExit runs once it
    // has set its content (with --wait).
    // environment, when given, replaces this process's.
    OwnerRun runOwner(const QStringList &arguments, const std::function<bool()> &beforeExit = {},
                      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        // Set after the caller's variables are in place, so these three win over whatever
        // environment was passed in.
        environment.insert(QStringLiteral("SOLVANE_CLIPBOARD_KEEPER"), QStringLiteral(CLIPBOARDKEEPER));
        // Debug output of the library goes to run.err, where keeperOnlyWhereNeeded() looks for a
        // message and failing checks print it.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvane.debug=true"));
        // Without this the toolkit could choose another platform from the session's variables, and
        // the content would never reach the X server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const OwnerRun run = runKeepingOwner(environment, arguments, beforeExit);
        // Zero means that no keeper started. The id is noted before the caller checks anything, so
        // a row that fails on its next line still has its keeper ended by cleanup().
        if (run.keeper) {
            m_keepers.append(run.keeper);
        }
        return run;
    }

    // xclip copying text to mode, once the server says it owns it; it
    // serves until stopped.
    std::unique_ptr<QProcess> copyOver(QClipboard::Mode mode, const QByteArray &text)
    {
        // Taken before xclip starts: afterwards the old owner could no longer be told from the new
        // one.
        const xcb_window_t before = ownerOf(mode);
        auto xclip = PeerProcess::start(QStringLiteral("xclip"),
                                        {QStringLiteral("-i"), QStringLiteral("-selection"), xclipName(mode)}, text);
        if (!xclip ||
            !QTest::qWaitFor(
                [&] {
                    // Two conditions, because ownership may pass through nobody. If window A owned
                    // the selection and exits, the server answers XCB_NONE for a while; only a
                    // window that is neither A nor XCB_NONE is the new copy.
                    const xcb_window_t now = ownerOf(mode);
                    return now != before && now != XCB_NONE;
                },
                20000)) {
            return nullptr;
        }
        return xclip;
    }

    // Puts an owner on the CLIPBOARD_MANAGER selection, which is how a running clipboard manager
    // is recognised under X11. Returns once the process has reported that it is ready, or null if
    // it does not within ten seconds; the caller ends it.
    std::unique_ptr<QProcess> startManager()
    {
        auto manager = std::make_unique<QProcess>();
        // Error output goes straight to the test's own, so the pipe read below carries standard
        // output alone.
        manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager->start(QStringLiteral(HOSTILESELECTIONOWNER),
                       {QStringLiteral("refuse"), QStringLiteral("CLIPBOARD_MANAGER")});
        if (!manager->waitForReadyRead(10000) || !manager->readAll().startsWith("ready")) {
            return nullptr;
        }
        return manager;
    }

    // Returns the full path, or an empty string when opening fails or fewer bytes were written
    // than given. An existing file of that name is replaced, as happens with large.png in every
    // row of keepsAfterExit().
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return QString();
        }
        // The file closes as the function returns, which writes out buffered bytes before another
        // process is given the path.
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QVERIFY(m_files.isValid());
        m_x = xcb_connect(nullptr, nullptr);
        // xcb_connect() does not return null on failure but a connection in an error state, so
        // this is the check that counts.
        QVERIFY(!xcb_connection_has_error(m_x));
    }

    void cleanupTestCase() { xcb_disconnect(m_x); }

    // No keeper outlives its row: each ends once another client copies,
    // or, should a row fail before that, is ended here.
    void cleanup()
    {
        for (const qint64 keeper : std::as_const(m_keepers)) {
            // The first look does not wait: most keepers have ended within their row. The row
            // "manager, primary" passes without copying over its keeper, so that one is regularly
            // ended by the copies below.
            const bool ended = waitForExit(keeper, 0) || [&] {
                // The list does not say which selection a keeper holds, so both are copied over.
                auto clipboard = copyOver(QClipboard::Clipboard, "cleanup");
                auto primary = copyOver(QClipboard::Selection, "cleanup");
                const bool gone = waitForExit(keeper);
                PeerProcess::stop(clipboard);
                PeerProcess::stop(primary);
                return gone;
            }();
            if (!ended) {
                // Comes before the check, since a failing QVERIFY2 returns from the function at
                // once and would leave the process running.
                kill(pid_t(keeper), SIGKILL);
            }
            QVERIFY2(ended, "a keeper is left behind");
        }
        m_keepers.clear();
    }

    // xclip reads each type's bytes from the keeper after the application
    // is gone, large content by INCR; another copy ends the keeper.
    void keepsAfterExit_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("content"); // text, png or image
        QTest::addColumn<QString>("target"); // xclip -t; empty: UTF8_STRING

        QTest::newRow("text, clipboard") << QClipboard::Clipboard << QStringLiteral("text") << QString();
        QTest::newRow("text, primary") << QClipboard::Selection << QStringLiteral("text") << QString();
        QTest::newRow("text by its MIME name")
            << QClipboard::Clipboard << QStringLiteral("text") << QStringLiteral("text/plain;charset=utf-8");
        // Its own bytes, larger than a chunk: INCR.
        QTest::newRow("large png, clipboard")
            << QClipboard::Clipboard << QStringLiteral("png") << QStringLiteral("image/png");
        QTest::newRow("large png, primary")
            << QClipboard::Selection << QStringLiteral("png") << QStringLiteral("image/png");
        // An image object: the keeper holds its PNG encoding.
        QTest::newRow("image") << QClipboard::Clipboard << QStringLiteral("image") << QStringLiteral("image/png");
    }

    void keepsAfterExit()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, content);
        QFETCH(QString, target);
        // Characters of two and three bytes in UTF-8, so a wrong encoding anywhere on the way
        // shows in the comparison.
        const QString text = QStringLiteral("kept: Grüße ☃");
        QImage image(800, 600, QImage::Format_ARGB32);
        // Noise hardly compresses: 800 x 600 pixels with three random bytes each keep the PNG at
        // about 1.4 MB. The fixed seed gives the same image in every run.
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Opaque pixels keep their exact colours even through a premultiplied format,
                // which the pixel comparison of the image row relies on.
                line[x] = random.generate() | 0xff000000u;
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString pngFile = writeFile(QStringLiteral("large.png"), png);
        QVERIFY(!pngFile.isEmpty());

        QStringList arguments;
        if (mode == QClipboard::Selection) {
            arguments << QStringLiteral("--primary");
        }
        if (content == QLatin1String("text")) {
            arguments << QStringLiteral("--text") << text;
        } else if (content == QLatin1String("png")) {
            arguments << QStringLiteral("--data") << QStringLiteral("image/png") << pngFile;
        } else {
            arguments << QStringLiteral("--image") << pngFile;
        }
        const OwnerRun run = runOwner(arguments);
        QVERIFY2(run.exitedNormally, run.err.constData());
        QCOMPARE(run.out, QByteArray("keep true\n"));
        QVERIFY2(run.keeper > 0, run.err.constData());

        QStringList xclipArguments {QStringLiteral("-o"), QStringLiteral("-selection"), xclipName(mode)};
        if (!target.isEmpty()) {
            xclipArguments << QStringLiteral("-t") << target;
        }
        // keepingowner has already exited when runOwner() returns, so these bytes can come only
        // from the keeper.
        const QByteArray read = PeerProcess::run(QStringLiteral("xclip"), xclipArguments);
        if (content == QLatin1String("text")) {
            QCOMPARE(QString::fromUtf8(read), text);
        } else if (content == QLatin1String("png")) {
            // Content given as PNG bytes has to come back byte for byte. The image row below
            // compares pixels instead, as encoding the same image again may give other bytes.
            QCOMPARE(sha256(read), sha256(png));
        } else {
            // Decoding may choose another pixel format, and images of different formats compare
            // unequal; hence the conversion.
            QCOMPARE(QImage::fromData(read, "PNG").convertToFormat(QImage::Format_ARGB32), image);
        }

        auto xclip = copyOver(mode, "copied over");
        QVERIFY(xclip);
        QVERIFY2(waitForExit(run.keeper), "the keeper still runs after another client copied");
        // Read once the keeper is gone: its end must leave the new owner's content in place.
        QCOMPARE(PeerProcess::run(QStringLiteral("xclip"),
                                  {QStringLiteral("-o"), QStringLiteral("-selection"), xclipName(mode)}),
                 QByteArray("copied over"));
        PeerProcess::stop(xclip);
    }

    // Where a clipboard manager runs, the toolkit hands the clipboard to it
    // at exit and no keeper starts; the primary selection, which managers
    // do not keep, still gets one. With the option off, nothing is kept.
    void keeperOnlyWhereNeeded_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("keeperStarts");
        QTest::newRow("manager, clipboard") << QClipboard::Clipboard << true << true << false;
        QTest::newRow("manager, primary") << QClipboard::Selection << true << true << true;
        // Runs without a manager, so that only --no-keep can be the reason that no keeper starts.
        QTest::newRow("option off") << QClipboard::Clipboard << false << false << false;
    }

    void keeperOnlyWhereNeeded()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(bool, manager);
        QFETCH(bool, keep);
        QFETCH(bool, keeperStarts);
        std::unique_ptr<QProcess> managerProcess;
        if (manager) {
            // Has to be ready before keepingowner runs, or the application would find no manager.
            managerProcess = startManager();
            QVERIFY(managerProcess);
        }
        QStringList arguments {QStringLiteral("--text"), QStringLiteral("kept?")};
        if (mode == QClipboard::Selection) {
            arguments << QStringLiteral("--primary");
        }
        if (!keep) {
            arguments << QStringLiteral("--no-keep");
        }
        const OwnerRun run = runOwner(arguments);
        QVERIFY2(run.exitedNormally, run.err.constData());
        // With --no-keep the program prints nothing at all, not a "keep false".
        QCOMPARE(run.out, keep ? QByteArray("keep true\n") : QByteArray());
        QCOMPARE(run.keeper > 0, keeperStarts);
        if (keeperStarts) {
            QCOMPARE(PeerProcess::run(QStringLiteral("xclip"),
                                      {QStringLiteral("-o"), QStringLiteral("-selection"), xclipName(mode)}),
                     QByteArray("kept?"));
        } else {
            // Nobody holds the content: the application's window went with
            // it, and no keeper took it.
            QCOMPARE(ownerOf(mode), xcb_window_t(XCB_NONE));
        }
        if (manager && !keeperStarts) {
            // Tells a clipboard left to the manager from one that simply was not kept: in both
            // cases no keeper starts and nobody owns the selection.
            QVERIFY2(run.err.contains("Clipboard: the clipboard manager keeps the clipboard after the application "
                                      "exits"),
                     run.err.constData());
        }
        // After an earlier failure this is not reached; the QProcess destructor then kills the
        // manager.
        if (managerProcess) {
            managerProcess->kill();
            managerProcess->waitForFinished();
        }
    }

    // Another client copies while the application still runs, before it
    // has seen the loss: the keeper does not take the selection back.
    void copyMeanwhileIsNotTakenBack_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void copyMeanwhileIsNotTakenBack()
    {
        QFETCH(QClipboard::Mode, mode);
        QStringList arguments {QStringLiteral("--text"), QStringLiteral("overtaken"), QStringLiteral("--wait")};
        if (mode == QClipboard::Selection) {
            arguments << QStringLiteral("--primary");
        }
        // Declared outside the callback so that xclip outlives runOwner() and still serves the
        // read at the end.
        std::unique_ptr<QProcess> xclip;
        const OwnerRun run = runOwner(arguments, [&] {
            xclip = copyOver(mode, "copied meanwhile");
            return xclip != nullptr;
        });
        QVERIFY2(run.exitedNormally, run.err.constData());
        QCOMPARE(run.out, QByteArray("keep true\nwaiting\n"));
        // The application had lost the selection by the time it exited, so no keeper is started at
        // all.
        QCOMPARE(run.keeper, 0);
        QCOMPARE(PeerProcess::run(QStringLiteral("xclip"),
                                  {QStringLiteral("-o"), QStringLiteral("-selection"), xclipName(mode)}),
                 QByteArray("copied meanwhile"));
        PeerProcess::stop(xclip);
    }

    // An X server that asks for a cookie: the keeper finds the one the
    // application used, from XAUTHORITY or from HOME without it, and ends
    // when the server goes away.
    void authorizedServer_data()
    {
        QTest::addColumn<bool>("inHome");
        QTest::newRow("XAUTHORITY") << false;
        QTest::newRow("HOME") << true;
    }

    void authorizedServer()
    {
        QFETCH(bool, inHome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Two 64-bit numbers, each padded to 16 hex digits, make a key of 128 bits. Without the
        // padding a small number such as 0xab would give two digits and a key of the wrong length.
        const QByteArray cookie =
            QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0') +
            QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
        // The server takes every cookie of its file, whatever display it
        // names.
        const QString serverCookies = dir.filePath(QStringLiteral("server"));
        // The display number is not known yet, as the server picks it at its start, so the entry
        // names :0. xauth prints nothing on success, hence the check for null and not for empty.
        QVERIFY(!PeerProcess::run(QStringLiteral("xauth"),
                                  {QStringLiteral("-q"), QStringLiteral("-f"), serverCookies, QStringLiteral("add"),
                                   QStringLiteral(":0"), QStringLiteral("."), QString::fromLatin1(cookie)})
                     .isNull());
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server writes its display number to descriptor 3, which the shell joins to the pipe
        // read below. With exec the server takes the shell's place, so terminate() reaches it and
        // not a shell in between; the file name arrives as $0 and needs no quoting. -noreset keeps
        // the server from resetting when its last client leaves.
        server.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec Xvfb -displayfd 3 -auth \"$0\" -screen 0 64x64x24 "
                                     "-nolisten tcp -noreset 3>&1"),
                      serverCookies});
        QVERIFY(server.waitForStarted());
        // The number is written once the server accepts connections; a line of "1" becomes display
        // ":1".
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        // Stops the server when a check below returns early. On the normal path it has ended by
        // then, and this does nothing more.
        const auto stopServer = qScopeGuard([&server] {
            server.terminate();
            server.waitForFinished();
        });
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("home")));
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString clientCookies =
            inHome ? home + QStringLiteral("/.Xauthority") : dir.filePath(QStringLiteral("client"));
        // Clients look a cookie up by display, so this entry needs the real one.
        QVERIFY(!PeerProcess::run(QStringLiteral("xauth"),
                                  {QStringLiteral("-q"), QStringLiteral("-f"), clientCookies, QStringLiteral("add"),
                                   display, QStringLiteral("."), QString::fromLatin1(cookie)})
                     .isNull());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), home);
        // An inherited XAUTHORITY would take precedence over HOME. With it removed, each row has
        // the cookie in exactly one of the two places.
        environment.remove(QStringLiteral("XAUTHORITY"));
        if (!inHome) {
            environment.insert(QStringLiteral("XAUTHORITY"), clientCookies);
        }
        // Null stands for a timeout or an exit code other than zero. The helper exists because
        // xclip has to run with the environment of the second server.
        const auto xclipOut = [&](const QProcessEnvironment &with) {
            QProcess xclip;
            xclip.setProcessEnvironment(with);
            xclip.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            xclip.start(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
            return xclip.waitForFinished(20000) && xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
        };
        // The server does ask: without the cookie nobody gets in.
        QProcessEnvironment without = environment;
        // Both places where a client looks for its cookie now name a path that was never created.
        without.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("nowhere")));
        without.insert(QStringLiteral("XAUTHORITY"), dir.filePath(QStringLiteral("nowhere")));
        QVERIFY(xclipOut(without).isNull());

        const OwnerRun run = runOwner({QStringLiteral("--text"), QStringLiteral("behind a cookie")}, {}, environment);
        QVERIFY2(run.exitedNormally, run.err.constData());
        QVERIFY2(run.keeper > 0, run.err.constData());
        QCOMPARE(xclipOut(environment), QByteArray("behind a cookie"));
        // Here no other client copies: losing the connection is the only thing that can end this
        // keeper.
        server.terminate();
        QVERIFY(server.waitForFinished());
        QVERIFY2(waitForExit(run.keeper), "the keeper still runs after its X server went away");
    }
};

// Only a QCoreApplication: the test process has no toolkit clipboard of its own that could take
// part in the selections it watches.
QTEST_GUILESS_MAIN(X11ClipboardKeeperTest)

#include "x11clipboardkeepertest.moc"
