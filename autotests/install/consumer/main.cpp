// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Both spellings of the public header must work for applications.
#include <SolvaneVersion>
#include <VelColorUtils>
#include <solvane_version.h>
#include <velcolorutils.h>

#include <QColor>
#include <QtGlobal>

#include <cmath>
#include <cstdio>
#include <cstring>

// Uses the installed headers and library the way an application would, and reports whether they
// work together. The version macros are compared at compile time, so a wrong order or packing
// stops the build. At run time main passes each result to check, which prints a failure and counts
// it but lets the rest run. The exit status depends on that count.
static_assert(SOLVANE_VERSION_CHECK(0, 1, 0) < SOLVANE_VERSION_CHECK(0, 1, 1), "patch numbers count");
// 255 is the largest part tried: it must not carry into the number before it.
static_assert(SOLVANE_VERSION_CHECK(0, 1, 255) < SOLVANE_VERSION_CHECK(0, 2, 0), "minor numbers outweigh patch");
static_assert(SOLVANE_VERSION_CHECK(0, 255, 255) < SOLVANE_VERSION_CHECK(1, 0, 0), "major numbers outweigh minor");
static_assert(SOLVANE_VERSION ==
                  SOLVANE_VERSION_CHECK(SOLVANE_VERSION_MAJOR, SOLVANE_VERSION_MINOR, SOLVANE_VERSION_PATCH),
              "SOLVANE_VERSION packs the three numbers");

static int failures = 0;

static void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "consumer: FAILED %s\n", what);
        ++failures;
    }
}

int main()
{
    // The package of the Qt major the application is built with, never the other's.
    check(qVersion()[0] == char('0' + QT_VERSION_MAJOR), "runs on the Qt major it was built with");

    const QColor black(Qt::black);
    const QColor white(Qt::white);

    // White on black is (1 + 0.05) / (0 + 0.05) = 21; the tolerance allows for floating-point
    // rounding.
    check(std::fabs(VelColorUtils::contrastRatio(black, white) - 21.0) < 1e-12, "contrastRatio(black, white) == 21");
    check(VelColorUtils::mix(black, white, 0.5).isValid(), "mix gives a valid colour");
    check(VelColorUtils::lighten(QColor(128, 128, 128), 0.5, 1.0).red() > 128, "lighten makes grey lighter");

    // Three different channels and a partial alpha, so a swapped channel or a lost alpha breaks
    // the round trip.
    const QColor orange(255, 128, 0, 200);
    qreal h = 0, c = 0, y = 0, a = 0;
    VelColorUtils::getHcy(orange, &h, &c, &y, &a);
    check(VelColorUtils::hcyColor(h, c, y, a) == orange, "getHcy and hcyColor round trip");
    check(VelColorUtils::overlayColors(black, white) == white, "overlayColors paints an opaque colour");

    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d.%d.%d", SOLVANE_VERSION_MAJOR, SOLVANE_VERSION_MINOR,
                  SOLVANE_VERSION_PATCH);
    check(std::strcmp(numbers, SOLVANE_VERSION_STRING) == 0, "SOLVANE_VERSION_STRING spells the numbers");
#ifdef CONSUMER_EXPECTED_VERSION
    check(std::strcmp(SOLVANE_VERSION_STRING, CONSUMER_EXPECTED_VERSION) == 0,
          "the version header names the installed package's version");
#endif

    if (failures == 0) {
        std::printf("consumer: ok\n");
    }
    // Returns 1 rather than the count, which could wrap to 0 where exit statuses keep only eight
    // bits.
    return failures == 0 ? 0 : 1;
}
