// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef HISTORYSCENARIO_H
#define HISTORYSCENARIO_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Drives the clipboard-history example from outside, as its user would:
// the program runs as a process of its own under a compositor, wl-copy makes
// the copies, and its lines on standard output say what it recorded. Shared
// by the program's test and the benchmark that counts its captures.
namespace HistoryScenario {

// One line of the program's output, split into its fields.
struct Line
{
    QString word; // entry, kept, failed, restored, listed, error, ready
    int id = 0;
    QString mode;
    QString mimeType;
    qint64 size = -1;
    QString hash;
    QString rest; // the preview of an entry, the reason of a failure
    qint64 atMs = 0; // when it arrived, since the process started

    static Line parse(const QString &text, qint64 atMs);
};

// The first 16 hexadecimal digits of the SHA-256 of bytes, as the program
// prints them.
QString shortHash(const QByteArray &bytes);

// Runs the event loop until done() holds or ms milliseconds have passed;
// returns done().
bool waitUntil(const std::function<bool()> &done, int ms);

// The program, running, with every line it printed so far.
class HistoryProcess : public QObject
{
    Q_OBJECT
public:
    explicit HistoryProcess(const QString &program);
    ~HistoryProcess() override;

    // Starts it with arguments and waits for its "ready" line.
    bool start(const QStringList &arguments, int ms = 10000);
    void send(const QString &command);
    // Sends quit and waits for the exit; kills it when it does not end.
    bool quit();

    const QList<Line> &lines() const { return m_lines; }
    // Milliseconds since start(), the clock of Line::atMs.
    qint64 now() const { return m_clock.elapsed(); }
    QList<Line> linesOf(const QString &word) const;
    // Waits until a line satisfying pred arrives after the first `from` lines.
    bool waitForLine(const std::function<bool(const Line &)> &pred, int ms = 10000, int from = 0);
    QString errorOutput() const { return QString::fromUtf8(m_errors); }

private:
    void readLines();

    QString m_program;
    QProcess m_process;
    QByteArray m_partial;
    QByteArray m_errors;
    QList<Line> m_lines;
    QElapsedTimer m_clock;
};

// Runs wl-copy with arguments and input to its end. wl-copy returns once the
// compositor has its selection (it then serves from a process of its own).
bool wlCopy(const QStringList &arguments, const QByteArray &input = QByteArray(), int ms = 10000);
// wl-paste's output for arguments, or a null array when it fails.
QByteArray wlPaste(const QStringList &arguments, int ms = 10000);

// The copies burst: one large content, then `copies` distinct texts, each
// `intervalMs` after the one before is set, the first as soon as the large
// content is, while the program is still reading it.
struct Burst
{
    QByteArray large;
    QList<QByteArray> texts;
    qint64 firstCopyAtMs = -1; // on the program's clock
    qint64 lastCopyAtMs = -1;
    bool copied = false; // every wl-copy succeeded
};
Burst makeBurst(int largeSize, int copies);
// Makes the copies of burst against a running program. With largeOwner (the
// test's datacontrolpeer), the large content is served by it instead of
// wl-copy, and the copies begin once the program has asked it for the
// content: a copy made before that request reached the compositor would
// replace the large content unread, however fast the program, and on a busy
// machine it often does.
//
// With Pacing::AfterEachAnswer, a copy is also made only once the program has
// answered the one before (an entry or a failure), so that the verdict on a
// program that reads without blocking does not depend on the machine's load.
// With Pacing::Interval the copies keep their pace whatever the program does,
// which shows what a program that blocks misses.
enum class Pacing { Interval, AfterEachAnswer };
void runBurst(HistoryProcess &history, Burst &burst, int intervalMs, const QString &largeOwner = QString(),
              Pacing pacing = Pacing::Interval);

// What the program recorded of a burst, read from its entry lines in order.
struct Captured
{
    bool largeRecorded = false; // the large content, first, whole
    qint64 largeDoneAtMs = -1;
    // 1-based numbers of the texts recorded with their exact bytes, in the
    // order of the entries.
    QList<int> texts;
    int failures = 0;
    QStringList failureLines; // "<id> <type> <reason>" of each

    int wrong = 0; // entries that match no copy (empty or mixed-up text)
    bool inOrder() const;
    // How many of the texts were recorded, each counted once.
    int distinctTexts() const;
    QString describe() const;
};
Captured captured(const HistoryProcess &history, const Burst &burst);

} // namespace HistoryScenario

#endif
