// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Colour arithmetic against its arithmetic floor: the power functions that the
// HCY conversions cannot avoid.
#include "benchutil.h"

#include "colors/velcolorspaces_p.h"
#include "velcolorutils.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// A fixed pseudo-random set of opaque colours, the same in every run.
QVector<QColor> fixedColors(int count)
{
    QVector<QColor> colors;
    colors.reserve(count);
    uint32_t state = 0x9e3779b9u;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        colors.append(QColor(int(state >> 24), int((state >> 16) & 0xff), int((state >> 8) & 0xff)));
    }
    return colors;
}

// The best times of two workloads run by turns, in nanoseconds. Taking turns
// lets both meet the same load on a busy machine, and short rounds give the
// minimum many chances to land in a quiet moment: at least `rounds` rounds and
// at least a second in all.
template<typename Ours, typename Peer>
std::pair<double, double> bestByTurnsNs(Ours &&ours, Peer &&peer, int rounds = 20)
{
    double bestOurs = 1e300;
    double bestPeer = 1e300;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < rounds || (total.elapsed() < 1000 && i < 1000); ++i) {
        QElapsedTimer timer;
        timer.start();
        ours();
        bestOurs = std::min(bestOurs, double(timer.nsecsElapsed()));
        timer.start();
        peer();
        bestPeer = std::min(bestPeer, double(timer.nsecsElapsed()));
    }
    return {bestOurs, bestPeer};
}

void hcyRoundTrip()
{
    const QVector<QColor> colors = fixedColors(200000);
    const auto times = bestByTurnsNs(
        [&] {
            for (const QColor &color : colors) {
                Bench::keep(VelColorSpaces::VelHCY(color).qColor());
            }
        },
        // Three pow() to linearise the channels and three to return: six per colour.
        [&] {
            for (const QColor &color : colors) {
                const double r = std::pow(color.redF(), 2.2);
                const double g = std::pow(color.greenF(), 2.2);
                const double b = std::pow(color.blueF(), 2.2);
                Bench::keep(std::pow(r, 1 / 2.2) + std::pow(g, 1 / 2.2) + std::pow(b, 1 / 2.2));
            }
        });
    Bench::row(QStringLiteral("HCY round trip, 200 000 colours (vs six pow per colour)"), times.first / 1e6,
               times.second / 1e6, "ms", Bench::Goal::AtMost, 1.0);
}

void tint()
{
    const QVector<QColor> colors = fixedColors(40000);
    const int pairs = colors.size() / 2;
    const auto times = bestByTurnsNs(
        [&] {
            for (int i = 0; i < pairs; ++i) {
                Bench::keep(VelColorUtils::tint(colors[2 * i], colors[2 * i + 1], 0.4));
            }
        },
        // Twelve search steps of ten pow() each, plus the two lumas of three each.
        [&] {
            for (int i = 0; i < pairs; ++i) {
                double x = colors[2 * i].redF() * 0.5 + 0.25;
                double sum = 0;
                for (int k = 0; k < 126; ++k) {
                    sum += std::pow(x, 2.2);
                    x += 1e-9;
                }
                Bench::keep(sum);
            }
        });
    Bench::row(QStringLiteral("tint, 20 000 colour pairs (vs 126 pow per pair)"), times.first / 1e6, times.second / 1e6,
               "ms", Bench::Goal::AtMost, 1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    hcyRoundTrip();
    tint();
    return 0;
}
