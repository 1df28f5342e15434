// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDTESTDATA_H
#define CLIPBOARDTESTDATA_H

#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <vector>

// Content and measures shared by the clipboard tests.
namespace ClipboardTestData {

// size bytes of a fixed pseudo-random sequence.
QByteArray randomBytes(int size);
QByteArray sha256(const QByteArray &bytes);
// A small image with a different colour in every pixel.
QImage testImage();
QByteArray pngBytes(const QImage &image);
// A well-formed PNG whose header announces width x height RGBA pixels, with
// image data for a single row: small, but a decoder that trusts the header
// allocates the whole image first.
QByteArray pngClaiming(quint32 width, quint32 height);

// The process's peak resident memory (VmHWM) in bytes, and a reset of it to
// the current resident size (false where the kernel does not allow it).
qint64 peakResidentBytes();
bool resetPeakResident();

// Returns once everything posted to this thread before the call has been
// delivered (false if that took over a minute): a read's answer is a posted
// call, so an answer not delivered by then was never sent.
bool deliverPosted();

// The clipboard's message for an owner of mode that, asked for type, sent
// nothing for the silence limit now in force.
QString silenceMessage(QClipboard::Mode mode, const QString &type);

// Leaves this process exactly freeDescriptors free file descriptors while
// it lives: lowers the soft RLIMIT_NOFILE to a little above the highest
// descriptor open, and fills the rest. Restores both when it goes.
class DescriptorShortage
{
public:
    explicit DescriptorShortage(int freeDescriptors);
    ~DescriptorShortage();
    DescriptorShortage(const DescriptorShortage &) = delete;
    DescriptorShortage &operator=(const DescriptorShortage &) = delete;

    // Whether the limit could be lowered and filled as asked.
    bool isValid() const { return m_valid; }

private:
    void fill(int freeDescriptors);

    std::vector<int> m_filled;
    unsigned long long m_previousLimit = 0;
    bool m_limitLowered = false;
    bool m_valid = false;
};

} // namespace ClipboardTestData

// The longest time the event loop went without running a 10 ms timer, from
// construction on: a GUI thread held by a blocking call shows as a gap of
// that call's length.
class LoopStallMeter : public QObject
{
public:
    LoopStallMeter()
    {
        m_sinceTick.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = qMax(m_longest, m_sinceTick.restart());
            ++m_ticks;
        });
        m_timer.start();
    }

    // Counts the time since the last tick too, so that a call that has held
    // the loop until now is seen.
    qint64 longestGapMs() const { return qMax(m_longest, m_sinceTick.elapsed()); }
    // The ticks so far: the loop ran while a wait went on, when some came
    // before its end.
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

#endif
