// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_BENCHUTIL_H
#define SOLVANE_BENCHUTIL_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Small helpers shared by the benchmark programs. Every program prints its
// results as rows "SOLVANE-BENCH|workload|ours|peer|unit|ratio|goal|verdict",
// which ./run bench gathers into one table.
namespace Bench {

// Keeps the optimiser from dropping a computed value.
template<typename T>
inline void keep(const T &value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

// Best of at least `repeats` runs of `work`, in nanoseconds, repeating short
// work until a quarter of a second has passed. The minimum is the figure
// least disturbed by the rest of the machine.
template<typename Work>
double bestNs(Work &&work, int repeats = 5)
{
    std::vector<double> runs;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < repeats || (total.elapsed() < 250 && i < 1000); ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.push_back(double(timer.nsecsElapsed()));
    }
    return *std::min_element(runs.begin(), runs.end());
}

enum class Goal {
    AtMost, // ours / peer must not exceed the bound (times, counts)
    AtLeast, // ours / peer must reach the bound (throughputs, speed-ups)
};

inline void row(const QString &workload, double ours, double peer, const char *unit, Goal goal, double bound)
{
    const double ratio = peer != 0 ? ours / peer : 0;
    const bool met = goal == Goal::AtMost ? ratio <= bound : ratio >= bound;
    std::printf("SOLVANE-BENCH|%s|%.4g|%.4g|%s|%.3f|%s %.2f|%s\n", qPrintable(workload), ours, peer, unit, ratio,
                goal == Goal::AtMost ? "<=" : ">=", bound, met ? "met" : "MISSED");
    std::fflush(stdout);
}

// The longest time the event loop went without running a 1 ms timer, from
// start() to stop(): how long the thread was kept from anything else.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
            ++m_ticks;
        });
    }
    void start()
    {
        m_longest = 0;
        m_ticks = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 ticks() const { return m_ticks; }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    qint64 m_ticks = 0;
};

} // namespace Bench

#endif
