// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The optimised colour code against a plain copy of the formulas
// (referencecolorformulas.cpp): every result must have the same bits.
#include "colorcompare.h"
#include "referencecolorformulas.h"

#include "velcolorspaces_p.h"
#include "velcolortables_p.h"
#include <VelColorUtils>

#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

using VelColorSpaces::VelHCY;

namespace {

// Runs colour functions twice, in the library and in Reference, and demands equal bits and equal
// numbers of toolkit warnings. An Input holds the arguments, a Comparison runs pairs of callables
// and keeps the first difference, and a Sweep spreads indices over threads and gathers the failure
// texts, which the tests check once the threads have joined. Warnings reach a per-thread counter
// through countWarnings, so initTestCase must install that handler first, or differing warnings
// would go unnoticed. The flag below is set by the mere presence of the environment variable and
// thins out the sweeps.
const bool underMemcheck = qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK");

// Warnings of the toolkit (fromRgbF's refusals), counted per thread so that
// each side of a comparison is charged with its own.
thread_local int warningCount = 0;

// The handler runs on the thread that issued the message, so it raises that thread's own counter
// without locking. It prints nothing, whatever the message type.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg) {
        ++warningCount;
    }
}

// Stricter than ==, which takes 0.0 and -0.0 as equal, and also usable where == is not: a NaN
// matches a NaN of the same bits.
bool sameBits(qreal a, qreal b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Seventeen significant digits identify a double, and the hexadecimal form also tells apart NaNs
// of different sign or payload. The copy into a quint64 relies on qreal being eight bytes wide.
QByteArray bits(qreal v)
{
    quint64 u;
    std::memcpy(&u, &v, sizeof u);
    return QByteArray::number(v, 'g', 17) + " [0x" + QByteArray::number(u, 16) + ']';
}

// The same spec and 16-bit channels, the same stored half floats for an
// extended-range colour, and equal by the toolkit's own comparison otherwise.
bool exactlySame(const QColor &a, const QColor &b)
{
    if (!sameColor(a, b)) {
        return false;
    }
    // The bit comparison goes through the accessors, so a channel of -0.0 differs from one of 0.0.
    if (a.spec() == QColor::ExtendedRgb) {
        return sameBits(a.redF(), b.redF()) && sameBits(a.greenF(), b.greenF()) && sameBits(a.blueF(), b.blueF()) &&
            sameBits(a.alphaF(), b.alphaF());
    }
    return a == b;
}

QByteArray describeExactly(const QColor &c)
{
    QByteArray text = describe(c);
    // Adds the accessor values that exactlySame compares for this spec, so that the message shows
    // a difference the other fields may not.
    if (c.spec() == QColor::ExtendedRgb) {
        text += " F(" + QByteArray::number(c.redF()) + ", " + QByteArray::number(c.greenF()) + ", " +
            QByteArray::number(c.blueF()) + ", " + QByteArray::number(c.alphaF()) + ")";
    }
    return text;
}

// One set of arguments for every function.
struct Input
{
    // Inputs are built by brace initialisation in the order of these fields, so moving one means
    // changing each list that fills them. Functions of one colour get c1; c2 takes part only in
    // contrastRatio, mix and tint.
    QColor c1;
    QColor c2;
    // lighten, darken and shade take both amounts, mix and tint only k1.
    qreal k1;
    qreal k2;
    // The four HCY arguments are independent of c1 and c2 and go to the HCY constructor and to
    // hcyColor, out-of-range values and NaNs included.
    qreal h;
    qreal c;
    qreal y;
    qreal a;
};

QByteArray describe(const Input &in)
{
    return "c1 " + describeExactly(in.c1) + ", c2 " + describeExactly(in.c2) + ", k1 " + bits(in.k1) + ", k2 " +
        bits(in.k2) + ", hcya " + bits(in.h) + ' ' + bits(in.c) + ' ' + bits(in.y) + ' ' + bits(in.a);
}

// Runs one function on both sides and compares results and warnings; the
// first difference is kept in *failure.
class Comparison
{
public:
    explicit Comparison(const Input &input) : m_input(input) { }

    // Takes callables rather than values, so that each side is evaluated between a reset and a
    // read of the warning counter. Both must run on the calling thread, since the counter belongs
    // to it. If ours warns once and the reference stays silent, the comparison fails even with
    // equal bits.
    template<typename Ours, typename Theirs>
    void real(const char *what, Ours ours, Theirs theirs)
    {
        warningCount = 0;
        const qreal got = ours();
        const int gotWarnings = warningCount;
        warningCount = 0;
        const qreal want = theirs();
        // At this point warningCount holds the reference's count, while ours was saved before the
        // second reset.
        if (!sameBits(got, want) || gotWarnings != warningCount) {
            fail(what,
                 bits(got) + " (" + QByteArray::number(gotWarnings) + " warnings) vs reference " + bits(want) + " (" +
                     QByteArray::number(warningCount) + ")");
        }
    }

    // Works like real(), with exactlySame deciding, so a colour of the right channels but another
    // spec is a failure too.
    template<typename Ours, typename Theirs>
    void color(const char *what, Ours ours, Theirs theirs)
    {
        warningCount = 0;
        const QColor got = ours();
        const int gotWarnings = warningCount;
        warningCount = 0;
        const QColor want = theirs();
        if (!exactlySame(got, want) || gotWarnings != warningCount) {
            fail(what,
                 describeExactly(got) + " (" + QByteArray::number(gotWarnings) + " warnings) vs reference " +
                     describeExactly(want) + " (" + QByteArray::number(warningCount) + ")");
        }
    }

    // The text doubles as the flag. A recorded failure is never empty, because fail() puts a colon
    // after the name.
    bool failed() const { return !m_failure.isEmpty(); }
    QByteArray failure() const { return m_failure; }

private:
    // Later differences are dropped, so the report names the earliest function in calling order
    // that went wrong. The comparisons after it still run.
    void fail(const char *what, const QByteArray &detail)
    {
        if (m_failure.isEmpty()) {
            m_failure = QByteArray(what) + ": " + detail + " for " + describe(m_input);
        }
    }

    // Only a reference, so the Input must outlive the Comparison; callers keep both as locals,
    // with the Input declared first.
    const Input &m_input;
    QByteArray m_failure;
};

// The HCY value of a colour, field by field, and its way back.
void compareHcyOf(Comparison &cmp, const QColor &color)
{
    // Each side converts the colour once, outside the counted calls. The field comparisons below
    // only read stored values, so they compare bits and not warnings.
    const VelHCY ours(color);
    const Reference::HCY theirs(color);
    cmp.real(
        "HCY h",
        [&] {
            return ours.h;
        },
        [&] {
            return theirs.h;
        });
    cmp.real(
        "HCY c",
        [&] {
            return ours.c;
        },
        [&] {
            return theirs.c;
        });
    cmp.real(
        "HCY y",
        [&] {
            return ours.y;
        },
        [&] {
            return theirs.y;
        });
    cmp.real(
        "HCY a",
        [&] {
            return ours.a;
        },
        [&] {
            return theirs.a;
        });
    // Each side converts back from its own fields. If a field differs, that difference has already
    // been recorded and this one is not reported.
    cmp.color(
        "round trip",
        [&] {
            return ours.qColor();
        },
        [&] {
            return theirs.qColor();
        });
}

// Chooses whether compareEverything includes tint. The channel sweeps run it on each input, the
// random test on a quarter of them.
enum class Tint { Skip, Run };

// Every colour function, on both sides.
void compareEverything(Comparison &cmp, const Input &in, Tint withTint)
{
    // Order matters for the report only: the conversion comes first, so that a fault there is
    // named before the functions that might inherit it.
    compareHcyOf(cmp, in.c1);
    // Starts from raw components instead of a colour, which reaches values no colour converts to,
    // such as a NaN or 7.25.
    cmp.color(
        "HCY qColor",
        [&] {
            return VelHCY(in.h, in.c, in.y, in.a).qColor();
        },
        [&] {
            return Reference::HCY(in.h, in.c, in.y, in.a).qColor();
        });
    cmp.real(
        "VelHCY::hue",
        [&] {
            return VelHCY::hue(in.c1);
        },
        [&] {
            return Reference::HCY::hue(in.c1);
        });
    cmp.real(
        "VelHCY::chroma",
        [&] {
            return VelHCY::chroma(in.c1);
        },
        [&] {
            return Reference::HCY::chroma(in.c1);
        });
    cmp.real(
        "VelHCY::luma",
        [&] {
            return VelHCY::luma(in.c1);
        },
        [&] {
            return Reference::HCY::luma(in.c1);
        });
    // The same three quantities again, now through the VelColorUtils entry points, which are
    // compared separately from the VelHCY ones.
    cmp.real(
        "hue",
        [&] {
            return VelColorUtils::hue(in.c1);
        },
        [&] {
            return Reference::hue(in.c1);
        });
    cmp.real(
        "chroma",
        [&] {
            return VelColorUtils::chroma(in.c1);
        },
        [&] {
            return Reference::chroma(in.c1);
        });
    cmp.real(
        "luma",
        [&] {
            return VelColorUtils::luma(in.c1);
        },
        [&] {
            return Reference::luma(in.c1);
        });

    // The values come back through pointers, so both calls are made up front and the loop compares
    // the stored results. Warnings raised by the calls themselves do not enter the comparison.
    qreal ours[4];
    qreal theirs[4];
    VelColorUtils::getHcy(in.c1, &ours[0], &ours[1], &ours[2], &ours[3]);
    Reference::getHcy(in.c1, &theirs[0], &theirs[1], &theirs[2], &theirs[3]);
    for (int i = 0; i < 4; ++i) {
        cmp.real(
            "getHcy",
            [&] {
                return ours[i];
            },
            [&] {
                return theirs[i];
            });
    }

    cmp.color(
        "hcyColor",
        [&] {
            return VelColorUtils::hcyColor(in.h, in.c, in.y, in.a);
        },
        [&] {
            return Reference::hcyColor(in.h, in.c, in.y, in.a);
        });
    cmp.real(
        "contrastRatio",
        [&] {
            return VelColorUtils::contrastRatio(in.c1, in.c2);
        },
        [&] {
            return Reference::contrastRatio(in.c1, in.c2);
        });
    cmp.color(
        "lighten",
        [&] {
            return VelColorUtils::lighten(in.c1, in.k1, in.k2);
        },
        [&] {
            return Reference::lighten(in.c1, in.k1, in.k2);
        });
    cmp.color(
        "darken",
        [&] {
            return VelColorUtils::darken(in.c1, in.k1, in.k2);
        },
        [&] {
            return Reference::darken(in.c1, in.k1, in.k2);
        });
    cmp.color(
        "shade",
        [&] {
            return VelColorUtils::shade(in.c1, in.k1, in.k2);
        },
        [&] {
            return Reference::shade(in.c1, in.k1, in.k2);
        });
    cmp.color(
        "mix",
        [&] {
            return VelColorUtils::mix(in.c1, in.c2, in.k1);
        },
        [&] {
            return Reference::mix(in.c1, in.c2, in.k1);
        });
    // Skipping tint saves time without changing the input, so the other functions see the same
    // arguments either way.
    if (withTint == Tint::Run) {
        cmp.color(
            "tint",
            [&] {
                return VelColorUtils::tint(in.c1, in.c2, in.k1);
            },
            [&] {
                return Reference::tint(in.c1, in.c2, in.k1);
            });
    }
}

// Runs body(i) for i in [0, count) on all cores; counts the indices whose
// body reports a failure and keeps the first report.
class Sweep
{
public:
    // The body is called from several threads at once, so it may only read what it shares with
    // other calls and must keep the rest local. It reports by returning text, with an empty result
    // meaning success, and the caller does the QTest checks afterwards on its own thread.
    void run(long count, const std::function<QByteArray(long)> &body)
    {
        // Hands out each index once. Each thread stops at its first index past the end, so with 4
        // threads and a count of 1024 the counter finishes at 1028.
        std::atomic<long> next {0};
        std::vector<std::thread> threads;
        // At least one thread must exist, or no index would be checked.
        const int threadCount = qMax(1, QThread::idealThreadCount());
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&] {
                for (long i = next++; i < count; i = next++) {
                    const QByteArray failure = body(i);
                    // Counts failed and passed indices alike, so after one run checked() equals
                    // the count, and the tests can assert that nothing was left out.
                    ++m_checked;
                    if (!failure.isEmpty()) {
                        // m_failures and m_first change together under the lock. First means first
                        // to get here, not lowest index, so the reported input can vary between
                        // runs.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        if (m_failures++ == 0) {
                            m_first = failure;
                        }
                    }
                }
            });
        }
        // The threads use locals of this function and the caller's body by reference, so they must
        // end before it returns. Joining also makes their writes visible to the getters below,
        // which take no lock.
        for (std::thread &thread : threads) {
            thread.join();
        }
    }

    long checked() const { return m_checked; }
    long failures() const { return m_failures; }
    QByteArray report() const
    {
        return QByteArray::number(qlonglong(m_failures)) + " inputs differ, first: " + m_first;
    }

private:
    // Atomic because it is raised outside the lock, unlike m_failures. None of the members is
    // reset by run(), so each test starts with a fresh Sweep.
    std::atomic<long> m_checked {0};
    std::mutex m_mutex;
    long m_failures = 0;
    QByteArray m_first;
};

// Real arguments of every kind the functions must take like the reference.
qreal specialReal(std::mt19937_64 &rng)
{
    // Covers both zeros, the neighbours of 0 and 1, subnormal and huge values, infinities and NaNs
    // of both signs. The sixths are where the sectors of a hue circle meet, and 0.5 / 65535 lies
    // halfway between channels 0 and 1, followed by the value just below it.
    static const qreal values[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   std::nextafter(1.0, 0.0),
                                   std::nextafter(1.0, 2.0),
                                   std::nextafter(0.0, 1.0),
                                   -std::nextafter(0.0, 1.0),
                                   std::numeric_limits<qreal>::denorm_min() * 12345,
                                   std::numeric_limits<qreal>::min(),
                                   std::numeric_limits<qreal>::quiet_NaN(),
                                   -std::numeric_limits<qreal>::quiet_NaN(),
                                   std::numeric_limits<qreal>::infinity(),
                                   -std::numeric_limits<qreal>::infinity(),
                                   std::numeric_limits<qreal>::max(),
                                   1e300,
                                   -1e-300,
                                   1.0 / 6.0,
                                   1.0 / 3.0,
                                   2.0 / 3.0,
                                   5.0 / 6.0,
                                   -1.0 / 6.0,
                                   0.5 / 65535.0,
                                   std::nextafter(0.5 / 65535.0, 0.0),
                                   7.25,
                                   -3.5};
    // The count comes from the array itself, so a new entry is drawn without further change.
    return values[rng() % (sizeof values / sizeof values[0])];
}

qreal randomReal(std::mt19937_64 &rng)
{
    std::uniform_real_distribution<qreal> unit(0.0, 1.0);
    // Four of the eight outcomes fall to the default, so half the values are ordinary ones in [0,
    // 1) and each special kind gets an eighth.
    switch (rng() % 8) {
    case 0:
        return specialReal(rng);
    case 1:
        return std::uniform_real_distribution<qreal>(-2.0, 3.0)(rng);
    // The targets 2.0 and -1.0 lie outside the channel range, so nextafter moves one step up or
    // down for each channel. For 0 that gives the smallest positive or negative subnormal, and for
    // 65535 a value just above or below 1.
    case 2:
        // A 16-bit channel value, or its neighbours.
        return std::nextafter(int(rng() % 65536) / 65535.0, rng() % 2 ? 2.0 : -1.0);
    case 3:
        // Halfway between two 16-bit channels, where the rounding decides.
        return (int(rng() % 65535) + 0.5) / 65535.0;
    default:
        return unit(rng);
    }
}

QColor randomColor(std::mt19937_64 &rng)
{
    std::uniform_real_distribution<qreal> unit(0.0, 1.0);
    const auto byte = [&] {
        return int(rng() % 256);
    };
    const auto word = [&] {
        return ushort(rng() % 65536);
    };
    // Twelve outcomes weight the kinds: three for opaque 8-bit colours, two for 16-bit ones with
    // alpha, and one for each other kind.
    switch (rng() % 12) {
    case 0:
    case 1:
    case 2:
        return QColor(byte(), byte(), byte());
    case 3:
        return QColor(byte(), byte(), byte(), byte());
    case 4:
    case 5:
        // Channels drawn over the full 16 bits are mostly not multiples of 257, which 8-bit
        // colours always are. They therefore reach values a table of 256 entries cannot hold.
        return QColor::fromRgba64(word(), word(), word(), word());
    case 6:
        // Without the fourth argument the colour is opaque.
        return QColor::fromRgba64(word(), word(), word());
    case 7:
        // This and the next two keep their own spec, so the functions meet colours that are not
        // stored as RGB.
        return QColor::fromHsvF(unit(rng), unit(rng), unit(rng), unit(rng));
    case 8:
        return QColor::fromHslF(unit(rng), unit(rng), unit(rng), unit(rng));
    case 9:
        return QColor::fromCmykF(unit(rng), unit(rng), unit(rng), unit(rng), unit(rng));
    case 10: {
        // Extended range: a channel outside [0, 1].
        std::uniform_real_distribution<qreal> wide(-0.5, 1.5);
        // Half the time blue is 2.0, which forces the extended spec. Otherwise each of the three
        // channels is inside [0, 1] with a chance of one half, so about one in eight of those is
        // an ordinary RGB colour. Alpha stays in range because fromRgbF refuses others.
        return QColor::fromRgbF(wide(rng), wide(rng), rng() % 2 ? wide(rng) : 2.0, unit(rng));
    }
    // An invalid colour must be treated alike on both sides as well.
    default:
        return QColor();
    }
}

} // namespace

// QTest calls the slots in the order declared here, between initTestCase and cleanupTestCase. The
// tables and the reference are checked first, since the later comparisons build on them.
class VelColorReferenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tablesHoldTheirPowers();
    void referenceReadsAsTheToolkit();
    void referenceBuildsAsTheToolkit();
    void everyOpaque8BitColor();
    void every16BitChannel_data();
    void every16BitChannel();
    void randomInputs();

private:
    QtMessageHandler m_previousHandler = nullptr;
};

// The handler applies to the whole process, so it also receives the warnings of the threads a
// Sweep starts.
void VelColorReferenceTest::initTestCase()
{
    // The comparisons count warnings on both sides; the toolkit's own output
    // of them would only flood the log.
    m_previousHandler = qInstallMessageHandler(countWarnings);
}

// Puts back the handler that initTestCase replaced, so that later messages are printed again.
void VelColorReferenceTest::cleanupTestCase()
{
    qInstallMessageHandler(m_previousHandler);
}

void VelColorReferenceTest::tablesHoldTheirPowers()
{
    // The entries must be the run-time pow values bit for bit; the argument
    // goes through a volatile so that the compiler cannot fold the call here.
    const auto runtimePow = [](qreal x, qreal y) {
        volatile qreal argument = x;
        return std::pow(argument, y);
    };
    const qreal *gamma = VelColorSpaces::byteGammaTable();
    for (int v = 0; v < 256; ++v) {
        // Multiplying by 257 widens a byte to 16 bits: 255 * 257 is 65535, which gives exactly 1,
        // and 1 * 257 / 65535 is 1 / 255.
        const qreal want = runtimePow(v * 257 / 65535.0, 2.2);
        QVERIFY2(sameBits(gamma[v], want), QByteArray(QByteArray::number(v) + ": " + bits(gamma[v])).constData());
    }
    // The channel table fills as it is read: the first read of each entry
    // computes it, the second finds it stored.
    for (int v = 0; v < 65536; ++v) {
        const qreal want = runtimePow(v / 65535.0, 2.2);
        const qreal first = VelColorSpaces::channelGamma(quint16(v));
        const qreal second = VelColorSpaces::channelGamma(quint16(v));
        QVERIFY2(sameBits(first, want) && sameBits(second, want),
                 QByteArray(QByteArray::number(v) + ": " + bits(first) + ", " + bits(second)).constData());
    }
    // The loop below uses the literal 4096, so a table of another size must fail here before it is
    // read.
    QCOMPARE(VelColorSpaces::tintParameterCount, 4096);
    const qreal *tintMix = VelColorSpaces::tintMixTable();
    for (int k = 0; k < 4096; ++k) {
        // Dividing by a power of two is exact, so the argument carries no rounding of its own.
        // Entry 2048 is 0.5 to the power 0.3, about 0.812, and entry 0 is 0, which the range check
        // below exempts.
        const qreal want = runtimePow(k / 4096.0, 0.3);
        QVERIFY2(sameBits(tintMix[k], want), QByteArray(QByteArray::number(k) + ": " + bits(tintMix[k])).constData());
        // mix() would return one of its colours unchanged outside (0, 1).
        QVERIFY(k == 0 || (tintMix[k] > 0.0 && tintMix[k] < 1.0));
    }
}

// The reference reads and builds colours as Qt 5's double accessors and
// fromRgbF do; where the toolkit has those, they must agree with it exactly.
static constexpr bool toolkitComputesInDouble = std::is_same<decltype(QColor().redF()), qreal>::value &&
    std::is_same<decltype(&QColor::fromRgbF), QColor (*)(qreal, qreal, qreal, qreal)>::value;

void VelColorReferenceTest::referenceReadsAsTheToolkit()
{
    // Decided at compile time from the accessor and fromRgbF types. QSKIP returns from the
    // function, so nothing below runs with a float toolkit.
    if (!toolkitComputesInDouble) {
        QSKIP("This toolkit's accessors return float; the library and the reference keep the double values");
    }
    // Between them the two colours take v through all four channels, blue running downwards as
    // 65535 - v. A step of 97 leaves 676 values.
    for (int v = 0; v < 65536; v += underMemcheck ? 97 : 1) {
        const QColor colors[] = {QColor::fromRgba64(ushort(v), 1, 65535 - v, 40000),
                                 QColor::fromRgba64(7, ushort(v), 3, ushort(v))};
        for (const QColor &color : colors) {
            QVERIFY(sameBits(Reference::redF(color), color.redF()));
            QVERIFY(sameBits(Reference::greenF(color), color.greenF()));
            QVERIFY(sameBits(Reference::blueF(color), color.blueF()));
            QVERIFY(sameBits(Reference::alphaF(color), color.alphaF()));
        }
    }
    // A fixed seed gives the same sequence on each run. These colours add the specs the loop above
    // lacks: HSV, HSL, CMYK, extended and invalid.
    std::mt19937_64 rng(20);
    for (int i = 0; i < (underMemcheck ? 2000 : 200000); ++i) {
        const QColor color = randomColor(rng);
        QVERIFY2(sameBits(Reference::redF(color), color.redF()) && sameBits(Reference::greenF(color), color.greenF()) &&
                     sameBits(Reference::blueF(color), color.blueF()) &&
                     sameBits(Reference::alphaF(color), color.alphaF()),
                 describeExactly(color).constData());
    }
}

void VelColorReferenceTest::referenceBuildsAsTheToolkit()
{
    if (!toolkitComputesInDouble) {
        QSKIP("This toolkit's fromRgbF rounds in float; the library and the reference keep the double rounding");
    }
    // Threaded: every refused alpha costs a formatted warning on both sides.
    const long blocks = underMemcheck ? 2 : 1024;
    Sweep sweep;
    sweep.run(blocks, [&](long block) -> QByteArray {
        // The multiplier is odd, so with 64-bit wrap-around different blocks get different seeds.
        // The added 21 keeps these sequences apart from those of randomInputs, which adds 1.
        std::mt19937_64 rng(quint64(block) * 0x9e3779b97f4a7c15ull + 21);
        for (int i = 0; i < 1024; ++i) {
            const qreal r = randomReal(rng), g = randomReal(rng), b = randomReal(rng);
            // Half the colours are opaque, so that random alphas that get refused do not crowd out
            // the rounding of the other channels.
            const qreal a = rng() % 2 ? 1.0 : randomReal(rng);
            // Here the reference takes the place of the tested side, compared with the toolkit by
            // result and by number of warnings.
            warningCount = 0;
            const QColor ours = Reference::fromRgbF(r, g, b, a);
            const int ourWarnings = warningCount;
            warningCount = 0;
            const QColor toolkit = QColor::fromRgbF(r, g, b, a);
            if (!exactlySame(ours, toolkit) || ourWarnings != warningCount) {
                return bits(r) + ' ' + bits(g) + ' ' + bits(b) + ' ' + bits(a) + ": " + describeExactly(ours) + " vs " +
                    describeExactly(toolkit);
            }
        }
        return QByteArray();
    });
    QCOMPARE(sweep.checked(), blocks);
    QVERIFY2(sweep.failures() == 0, sweep.report().constData());
}

void VelColorReferenceTest::everyOpaque8BitColor()
{
    // Under Valgrind every 15th value of each channel (0 and 255 included).
    const int step = underMemcheck ? 15 : 1;
    // Gives 256 values for step 1 and 18 for step 15, that is 16777216 or 5832 colours. The step
    // must divide 255 for the last value to be 255.
    const int perChannel = 255 / step + 1;
    Sweep sweep;
    // One index stands for a pair of red and green, and the body walks through blue. With step 15,
    // index 19 is red 15 and green 15, and the last one, 323, is 255 for both.
    sweep.run(long(perChannel) * perChannel, [&](long i) -> QByteArray {
        const int r = int(i / perChannel) * step;
        const int g = int(i % perChannel) * step;
        // These comparisons use no Input, but Comparison needs one for its message. Its fields are
        // zeros and invalid colours, so the real colour is appended to the failure below.
        const Input none {};
        Comparison cmp(none);
        for (int b = 0; b < 256; b += step) {
            const QColor color(r, g, b);
            compareHcyOf(cmp, color);
            // The static luma takes the colour directly, a separate path from the y field compared
            // above.
            cmp.real(
                "luma",
                [&] {
                    return VelHCY::luma(color);
                },
                [&] {
                    return Reference::HCY::luma(color);
                });
            if (cmp.failed()) {
                return cmp.failure() + " colour " + describe(color);
            }
        }
        return QByteArray();
    });
    QCOMPARE(sweep.checked(), long(perChannel) * perChannel);
    QVERIFY2(sweep.failures() == 0, sweep.report().constData());
}

void VelColorReferenceTest::every16BitChannel_data()
{
    // The other three channels of each sweep, and the second colour of the
    // functions that take two.
    QTest::addColumn<quint64>("fixed");
    QTest::addColumn<QColor>("other");
    QTest::addColumn<qreal>("k1");
    QTest::addColumn<qreal>("k2");
    // The channels are packed into a quint64, from which each index of the sweep unpacks its own
    // copy.
    QTest::newRow("mid channels") << quint64(QRgba64::fromRgba64(0x1234, 0x8000, 0xfedc, 0xffff))
                                  << QColor(250, 200, 20) << 0.4 << 0.8;
    QTest::newRow("extremes, translucent") << quint64(QRgba64::fromRgba64(0, 0xffff, 77 * 257, 0x8001))
                                           << QColor::fromRgba64(100, 40000, 65535, 30000) << 0.7 << 0.25;
    // Multiples of 257 are widened 8-bit channels, such as 20 * 257 = 0x1414. The k2 of 1.5 lies
    // beyond 1.
    QTest::newRow("dark, against white") << quint64(QRgba64::fromRgba64(20 * 257, 25 * 257, 40 * 257, 0xffff))
                                         << QColor(Qt::white) << 0.05 << 1.5;
}

void VelColorReferenceTest::every16BitChannel()
{
    QFETCH(quint64, fixed);
    QFETCH(QColor, other);
    QFETCH(qreal, k1);
    QFETCH(qreal, k2);

    // Each of the four channels takes every 16-bit value in turn (under
    // Valgrind a sample) while the others stay fixed; the swept colour is the
    // first and then the second argument, and v / 65535 each HCY argument.
    const int step = underMemcheck ? 257 * 5 + 2 : 1;
    const long values = 65535 / step + 1;
    Sweep sweep;
    // The index holds the channel in its quotient and the value in its remainder. At step 1, index
    // 131077 is 2 * 65536 + 5, so blue and the third HCY argument are swept and stand at 5.
    sweep.run(4 * values, [&](long i) -> QByteArray {
        const int position = int(i / values);
        const ushort v = ushort((i % values) * step);
        QRgba64 channels = QRgba64::fromRgba64(fixed);
        // Defaults for the three HCY arguments not being swept.
        qreal hcya[4] = {0.3, 0.7, 0.45, 1.0};
        switch (position) {
        case 0:
            channels.setRed(v);
            break;
        case 1:
            channels.setGreen(v);
            break;
        case 2:
            channels.setBlue(v);
            break;
        default:
            channels.setAlpha(v);
            break;
        }
        // The same position picks the HCY argument, running from 0 to exactly 1 at v = 65535.
        hcya[position] = v / 65535.0;
        const QColor swept = QColor::fromRgba64(channels);
        // Two inputs are needed because the functions of one colour read only c1, and those of two
        // colours must see the swept one on either side.
        const Input first {swept, other, k1, k2, hcya[0], hcya[1], hcya[2], hcya[3]};
        const Input second {other, swept, k1, k2, hcya[0], hcya[1], hcya[2], hcya[3]};
        Comparison cmp1(first);
        compareEverything(cmp1, first, Tint::Run);
        if (cmp1.failed()) {
            return cmp1.failure();
        }
        Comparison cmp2(second);
        compareEverything(cmp2, second, Tint::Run);
        // Empty when nothing differed, which the Sweep takes as success.
        return cmp2.failure();
    });
    QCOMPARE(sweep.checked(), 4 * values);
    QVERIFY2(sweep.failures() == 0, sweep.report().constData());
}

void VelColorReferenceTest::randomInputs()
{
    // Blocks of inputs from generators seeded by the block number, so a
    // failure reproduces whatever the number of threads. Every function on
    // every input; tint, the costly one, on every fourth.
    const long blocks = underMemcheck ? 4 : 2048;
    const int perBlock = 1024;
    Sweep sweep;
    sweep.run(blocks, [&](long block) -> QByteArray {
        std::mt19937_64 rng(quint64(block) * 0x9e3779b97f4a7c15ull + 1);
        for (int i = 0; i < perBlock; ++i) {
            // A braced list is evaluated from left to right, so the fields draw from the generator
            // in a fixed order. Alpha is 1 for three inputs in four.
            const Input in {randomColor(rng), randomColor(rng), randomReal(rng), randomReal(rng),
                            randomReal(rng),  randomReal(rng),  randomReal(rng), rng() % 4 ? 1.0 : randomReal(rng)};
            Comparison cmp(in);
            compareEverything(cmp, in, i % 4 == 0 ? Tint::Run : Tint::Skip);
            if (cmp.failed()) {
                // Block and position lead back to the input: seed the generator from the block
                // number and draw up to that position.
                return "block " + QByteArray::number(qlonglong(block)) + " input " + QByteArray::number(i) + ": " +
                    cmp.failure();
            }
        }
        return QByteArray();
    });
    QCOMPARE(sweep.checked(), blocks);
    QVERIFY2(sweep.failures() == 0, sweep.report().constData());
}

// QColor works without a window system, so a core application is enough.
QTEST_GUILESS_MAIN(VelColorReferenceTest)

#include "velcolorreferencetest.moc"
