// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "historyscenario.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>

namespace HistoryScenario {

namespace {

// The first `count` space-separated fields of text, and the rest (which may
// hold spaces) as the last element.
QStringList fields(const QString &text, int count)
{
    // With count 2, "restored 3 selection" gives "restored", "3" and "selection". The list has
    // count + 1 elements only if there were enough spaces, which callers check by its size; it has
    // at least one element even for empty text.
    QStringList out;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int space = text.indexOf(QLatin1Char(' '), start);
        if (space < 0) {
            out.append(text.mid(start));
            return out;
        }
        out.append(text.mid(start, space - start));
        start = space + 1;
    }
    out.append(text.mid(start));
    return out;
}

// Runs process to its end with the event loop running, so that the
// program's lines keep arriving with their true times meanwhile.
bool finish(QProcess &process, int ms)
{
    if (!process.waitForStarted(ms)) {
        return false;
    }
    waitUntil(
        [&] {
            return process.state() == QProcess::NotRunning;
        },
        ms);
    // Out of time: the process is ended and reaped here, so that the caller's QProcess is not
    // destroyed while it runs.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// The first word decides how many fields are split off before the free text. "entry 4 clipboard
// image/png 120 abc image 16x9" gives id 4, size 120, hash "abc" and rest "image 16x9".
Line Line::parse(const QString &text, qint64 atMs)
{
    Line line;
    line.atMs = atMs;
    const QStringList head = fields(text, 1);
    line.word = head.first();
    QStringList f;
    if (line.word == QLatin1String("entry") || line.word == QLatin1String("kept")) {
        f = fields(text, 6);
        if (f.size() == 7) {
            line.size = f.at(4).toLongLong();
            line.hash = f.at(5);
            line.rest = f.at(6);
        }
    } else if (line.word == QLatin1String("failed")) {
        f = fields(text, 4);
        if (f.size() == 5) {
            line.rest = f.at(4);
        }
    } else if (line.word == QLatin1String("restored")) {
        f = fields(text, 2);
    } else {
        // Other words carry no id or mode; what follows goes to rest whole, so "listed 3" has rest
        // "3".
        line.rest = head.value(1);
        return line;
    }
    // value() gives an empty string for a missing field and toInt() gives 0 for what is no number,
    // so a short line leaves these empty or 0 instead of failing.
    line.id = f.value(1).toInt();
    line.mode = f.value(2);
    line.mimeType = f.value(3);
    return line;
}

// The first 16 hex digits, which stand for 8 bytes of the digest. The program's hash field is
// compared with this as text, so length and lower case must agree.
QString shortHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // done() runs once per turn: it may consume what it checks.
    while (true) {
        // Tested before the time limit, so a condition that already holds succeeds even with ms 0,
        // and the last turn's events still count.
        if (done()) {
            return true;
        }
        if (timer.elapsed() > ms) {
            return false;
        }
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from taking a whole processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

HistoryProcess::HistoryProcess(const QString &program) : m_program(program)
{
    // The library's warnings go to the test's own output, where a failure
    // shows them.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &HistoryProcess::readLines);
}

HistoryProcess::~HistoryProcess()
{
    // Reached with the program still running when a test returns early on a failed check, before
    // its quit().
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool HistoryProcess::start(const QStringList &arguments, int ms)
{
    // Started before the program, so the times of its lines include its startup.
    m_clock.start();
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(ms)) {
        return false;
    }
    return waitForLine(
        [](const Line &line) {
            return line.word == QLatin1String("ready");
        },
        ms);
}

void HistoryProcess::send(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
}

bool HistoryProcess::quit()
{
    send(QStringLiteral("quit"));
    const bool ended = waitUntil(
        [this] {
            return m_process.state() == QProcess::NotRunning;
        },
        10000);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }
    // Picks up output not yet read when the program ended, so that lines() is complete after
    // quit().
    readLines();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QList<Line> HistoryProcess::linesOf(const QString &word) const
{
    QList<Line> out;
    for (const Line &line : m_lines) {
        if (line.word == word) {
            out.append(line);
        }
    }
    return out;
}

// Gives pred each line from index from onwards once, and stops at the first match. Passing the
// number of lines seen so far limits the search to new ones: with 3 lines in and from 3, the
// fourth is the first one tested.
bool HistoryProcess::waitForLine(const std::function<bool(const Line &)> &pred, int ms, int from)
{
    int checked = from;
    bool found = false;
    waitUntil(
        [&] {
            for (; checked < m_lines.size() && !found; ++checked) {
                found = pred(m_lines.at(checked));
            }
            // A program that has ended prints nothing more.
            return found || m_process.state() == QProcess::NotRunning;
        },
        ms);
    return found;
}

// Output comes in pieces that need not end at a line. After "a\nb", "a" becomes a Line and "b"
// stays in m_partial until its newline arrives. Decoding whole lines also keeps a UTF-8 character
// split between two reads intact.
void HistoryProcess::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    int start = 0;
    for (int end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
        m_lines.append(Line::parse(QString::fromUtf8(m_partial.mid(start, end - start)), m_clock.elapsed()));
        start = end + 1;
    }
    m_partial.remove(0, start);
}

bool wlCopy(const QStringList &arguments, const QByteArray &input, int ms)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // From a file, as a user's shell would give it, so that wl-copy reads at
    // its own pace.
    QTemporaryFile file;
    // wl-copy opens the file by name, so bytes still in this object's buffer would be missing
    // without the flush.
    if (!file.open() || file.write(input) != input.size() || !file.flush()) {
        return false;
    }
    process.setStandardInputFile(file.fileName());
    // wl-copy leaves a process behind to serve the selection, and that process would hold a pipe
    // open after the command has ended.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("wl-copy"), arguments);
    return finish(process, ms);
}

QByteArray wlPaste(const QStringList &arguments, int ms)
{
    QTemporaryFile output;
    if (!output.open()) {
        return QByteArray();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(output.fileName());
    process.start(QStringLiteral("wl-paste"), arguments);
    if (!finish(process, ms)) {
        return QByteArray();
    }
    const QByteArray bytes = output.readAll();
    // Null is kept for failure, so a successful paste of nothing becomes empty but not null.
    return bytes.isNull() ? QByteArray("") : bytes;
}

Burst makeBurst(int largeSize, int copies)
{
    Burst burst;
    // The fixed seed gives equal bytes for equal arguments, so two runs can be compared. The texts
    // draw from the generator after the large content, so their suffixes change with largeSize.
    QRandomGenerator generator(1618);
    // Letters, so that it is text in every sense, and unlike any of the copies.
    burst.large.resize(largeSize);
    for (char &c : burst.large) {
        c = char('a' + generator.bounded(26));
    }
    for (int i = 1; i <= copies; ++i) {
        burst.texts.append(QByteArrayLiteral("copy ") + QByteArray::number(i) + " of " + QByteArray::number(copies) +
                           ' ' + QByteArray::number(generator.generate(), 16));
    }
    return burst;
}

void runBurst(HistoryProcess &history, Burst &burst, int intervalMs, const QString &largeOwner, Pacing pacing)
{
    QProcess owner;
    QTemporaryFile largeFile;
    if (largeOwner.isEmpty()) {
        burst.copied = wlCopy({}, burst.large);
    } else {
        burst.copied = largeFile.open() && largeFile.write(burst.large) == burst.large.size() && largeFile.flush();
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(largeOwner,
                    {QStringLiteral("--content"), largeFile.fileName(), QStringLiteral("text/plain;charset=utf-8"),
                     QStringLiteral("text/plain")});
        // It prints "ready" once the compositor has the selection and
        // "send TYPE" when the program asks for it, in either order.
        const bool asked = waitUntil(
            [&owner] {
                while (owner.canReadLine()) {
                    if (owner.readLine().startsWith("send ")) {
                        return true;
                    }
                }
                return false;
            },
            60000);
        burst.copied = burst.copied && asked;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 previousSet = -1;
    int linesBeforePrevious = 0;
    for (int i = 0; i < burst.texts.size(); ++i) {
        // As a shell loop of wl-copy and sleep makes them: each copy
        // intervalMs after the one before is set; the first at once, while
        // the large content's read has just started.
        if (i > 0) {
            waitUntil(
                [&] {
                    return clock.elapsed() >= previousSet + intervalMs;
                },
                intervalMs * 2);
            if (pacing == Pacing::AfterEachAnswer) {
                // The copy before stays the selection until the program has
                // answered it, with its entry or a failure: a loaded machine
                // then slows the burst down rather than replacing copies that
                // the program had no chance yet to ask for.
                const QString previous = shortHash(burst.texts.at(i - 1));
                history.waitForLine(
                    [&](const Line &line) {
                        return (line.word == QLatin1String("entry") && line.hash == previous) ||
                            line.word == QLatin1String("failed");
                    },
                    60000, linesBeforePrevious);
            }
        } else {
            burst.firstCopyAtMs = history.now();
        }
        linesBeforePrevious = int(history.lines().size());
        burst.copied = wlCopy({QStringLiteral("--"), QString::fromUtf8(burst.texts.at(i))}) && burst.copied;
        previousSet = clock.elapsed();
    }
    burst.lastCopyAtMs = history.now();
    // Every entry is out once the last copy is: the program prints them in
    // the order of the changes.
    const QString last = shortHash(burst.texts.last());
    history.waitForLine(
        [&](const Line &line) {
            return line.word == QLatin1String("entry") && line.hash == last;
        },
        60000);
    if (owner.state() != QProcess::NotRunning) {
        owner.terminate();
        owner.waitForFinished();
    }
}

// Copies are numbered from 1, so 1 3 fails at the 3. Copies lost at the end do not show here: 1 2
// out of three passes, so the count must be checked as well.
bool Captured::inOrder() const
{
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i) != i + 1) {
            return false;
        }
    }
    return true;
}

int Captured::distinctTexts() const
{
    // std::unique() drops only neighbouring equals, so a sorted copy is used: 2 1 2 becomes 1 2 2
    // and counts as 2. texts keeps its order for inOrder().
    QList<int> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    return int(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

QString Captured::describe() const
{
    QStringList numbers;
    for (const int n : texts) {
        numbers.append(QString::number(n));
    }
    // Each arg() fills the lowest marker left, so the calls follow the numbers and not the places
    // in the text. The failure lines hold free text and go last, where a marker-like "%1" in them
    // is no longer replaced.
    return QStringLiteral("large content %1; texts recorded: %2 [%3]; failures %4 [%6]; entries matching no copy %5")
        .arg(largeRecorded ? QStringLiteral("recorded") : QStringLiteral("NOT recorded"))
        .arg(texts.size())
        .arg(numbers.join(QLatin1Char(' ')))
        .arg(failures)
        .arg(wrong)
        .arg(failureLines.join(QStringLiteral("; ")));
}

Captured captured(const HistoryProcess &history, const Burst &burst)
{
    QHash<QString, int> byHash;
    for (int i = 0; i < burst.texts.size(); ++i) {
        // Stored from 1, as in the text itself; the size check below subtracts 1 to get back to
        // the index.
        byHash.insert(shortHash(burst.texts.at(i)), i + 1);
    }
    const QString largeHash = shortHash(burst.large);
    Captured result;
    bool first = true;
    for (const Line &line : history.lines()) {
        if (line.word == QLatin1String("failed")) {
            ++result.failures;
            result.failureLines.append(QStringLiteral("%1 %2 %3").arg(line.id).arg(line.mimeType, line.rest));
            first = false;
            continue;
        }
        if (line.word != QLatin1String("entry")) {
            continue;
        }
        // The large content was copied first, so it counts only as the first entry or failure.
        // Later it matches no text's hash and is counted as wrong. The size is compared too, as
        // the hash is shortened.
        if (first && line.hash == largeHash && line.size == burst.large.size()) {
            result.largeRecorded = true;
            result.largeDoneAtMs = line.atMs;
        } else if (byHash.contains(line.hash) && line.size == burst.texts.at(byHash.value(line.hash) - 1).size()) {
            result.texts.append(byHash.value(line.hash));
        } else {
            ++result.wrong;
        }
        first = false;
    }
    return result;
}

} // namespace HistoryScenario
