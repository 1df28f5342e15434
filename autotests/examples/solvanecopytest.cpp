// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// solvane-copy as its users run it, under sway: it copies standard input or
// a file with the type asked for and exits at once, and wl-paste then reads
// the exact bytes from the keeper, until wl-copy copies over it and the
// keeper ends.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Runs program to a successful end; false when it failed. Its output in
// *out and *err.
bool run(const QString &program, const QStringList &arguments, const QByteArray &input, QByteArray *out,
         QByteArray *err = nullptr)
{
    QProcess process;
    // The system environment is the base because setProcessEnvironment() replaces the whole set,
    // and the programs still need PATH and the session's display variables. The logging rule
    // switches on the debug messages that copiesAndExits() takes the keeper's process id from.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SOLVANE_CLIPBOARD_KEEPER"), QStringLiteral(CLIPBOARDKEEPER));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvane.debug=true"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    // Closing the channel gives the program end of file; one that reads standard input to its end
    // would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Also reached when the program never started or has already exited with an error. *out
        // and *err are then left as they were.
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (err) {
        *err = process.readAllStandardError();
    }
    *out = process.readAllStandardOutput();
    return true;
}

// Waits for the process, not a child of this one, to end.
bool waitForExit(qint64 pid)
{
    // waitpid() accepts only children, so a pidfd is used: it becomes readable when the process
    // terminates. ESRCH means that the process is already gone, which counts as ended; any other
    // error is a failure.
    const int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) {
        return errno == ESRCH;
    }
    pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, 20000);
    close(fd);
    // 0 is the 20 second timeout and -1 an error, so both report that no exit was seen.
    return ready == 1;
}

} // namespace

class SolvaneCopyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("pasteArguments");
        const QByteArray text = QStringLiteral("copied ☃\n").toUtf8();
        // The length is given because the content holds a zero byte: measured as a C string it
        // would end after 8 of its 10 bytes.
        const QByteArray binary("\x89PNG\r\n\x1a\n\0\xff", 10);
        QTest::newRow("standard input as text")
            << QStringList() << false << text << QStringList {QStringLiteral("-t"), QStringLiteral("text/plain")};
        QTest::newRow("file with a type") << QStringList {QStringLiteral("--type"), QStringLiteral("image/png")} << true
                                          << binary << QStringList {QStringLiteral("-t"), QStringLiteral("image/png")};
        QTest::newRow("primary selection") << QStringList {QStringLiteral("--primary")} << false << text
                                           << QStringList {QStringLiteral("--primary"), QStringLiteral("-t"),
                                                           QStringLiteral("text/plain;charset=utf-8")};
    }

    void copiesAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fromFile);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, pasteArguments);
        QTemporaryFile file;
        if (fromFile) {
            QVERIFY(file.open());
            QCOMPARE(file.write(content), content.size());
            // Another process reads the file by name, so the bytes must leave this process's
            // buffer first.
            QVERIFY(file.flush());
            arguments << file.fileName();
        }
        QByteArray out;
        QByteArray err;
        QVERIFY(run(QStringLiteral(SOLVANECOPY), arguments, fromFile ? QByteArray() : content, &out, &err));
        const QRegularExpressionMatch kept =
            QRegularExpression(QStringLiteral("Clipboard: process (\\d+) keeps the")).match(QString::fromUtf8(err));
        QVERIFY2(kept.hasMatch(), err.constData());

        // solvane-copy has exited by now, so the bytes cannot come from it. With -n wl-paste adds
        // no newline of its own, which would break the exact comparison.
        QVERIFY(run(QStringLiteral("wl-paste"), QStringList {QStringLiteral("-n")} << pasteArguments, {}, &out));
        QCOMPARE(out, content);

        // The clear must hit the selection that the keeper serves; clearing the other one would
        // leave it running.
        const bool primary = arguments.contains(QStringLiteral("--primary"));
        QStringList clear {QStringLiteral("--clear")};
        if (primary) {
            clear << QStringLiteral("--primary");
        }
        QVERIFY(run(QStringLiteral("wl-copy"), clear, {}, &out));
        QVERIFY2(waitForExit(kept.captured(1).toLongLong()), "the keeper still runs after the selection was cleared");
    }
};

QTEST_GUILESS_MAIN(SolvaneCopyTest)

#include "solvanecopytest.moc"
