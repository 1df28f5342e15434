// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "messagerecorder.h"
#include "scopedsetting.h"
#include "testportalprocess.h"
#include "velcolorschemewatcher_xdg_p.h"

#include <VelDesktopAppearance>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The namespace that setting() gives to a setting. A row that needs another one, such as "other
// namespace" in changes_data(), has to build its Setting by hand.
const QString appearance = QStringLiteral("org.freedesktop.appearance");

using W = VelColorSchemeWatcher;
using A = VelDesktopAppearance;

// The four values at one moment.
struct Values
{
    // The defaults are the state with nothing set, so a plain Values() is what startValues(),
    // slowPortal() and noPortal() expect of an object that has no answer yet.
    W::ColorPreference colorScheme = W::NoPreference;
    // An invalid colour stands for no accent; black would be a real one.
    QColor accent;
    A::Contrast contrast = A::Contrast::NoPreference;
    A::Motion motion = A::Motion::NoPreference;

    // QCOMPARE needs this operator. QColor compares the colour model and the 16-bit components, so
    // the expected colours are built with fromRgbF() from the same doubles the portal sends; a
    // colour rounded to 8 bits could differ.
    bool operator==(const Values &other) const
    {
        return colorScheme == other.colorScheme && accent == other.accent && contrast == other.contrast &&
            motion == other.motion;
    }
};

// The braces fill Values by position, so this order has to follow the order of its members.
Values valuesOf(const VelDesktopAppearance &object)
{
    return {object.colorScheme(), object.accentColor(), object.contrast(), object.reducedMotion()};
}

// The portal's accent colour and the colour it stands for.
const QStringList allSet = {QStringLiteral("--accent"), QStringLiteral("ddd:0.2,0.4,0.6"), QStringLiteral("--contrast"),
                            QStringLiteral("uint:1"),   QStringLiteral("--motion"),        QStringLiteral("uint:1")};
// Must state the same three numbers as --accent in allSet. In 8 bits they are 51, 102 and 153,
// that is #336699, the text used in the row "accent as text".
const QColor accent = QColor::fromRgbF(0.2, 0.4, 0.6);
// The dark scheme does not come from allSet: it is the "uint:1" that the tests pass to
// TestPortal::start() as the first argument. All four values differ from the defaults in Values,
// so one that gets lost shows up in a comparison.
const Values allValues = {W::PreferDark, accent, A::Contrast::High, A::Motion::Reduced};

// allSet with the value of one option replaced.
QStringList allSetBut(const QString &option, const QString &value)
{
    // A copy, since allSet is shared by all tests.
    QStringList options = allSet;
    // Names and values alternate in the list: "--contrast" is at index 2, so its value at index 3
    // is replaced. The option has to be one of allSet; for an unknown one indexOf() gives -1 and
    // the name at index 0 would be overwritten.
    options[options.indexOf(option) + 1] = value;
    return options;
}

// A structure of doubles as a value of a signal.
QVariant doubles(std::initializer_list<double> numbers)
{
    // A default-constructed QDBusArgument is open for writing. The numbers streamed in decide the
    // D-Bus type: three give (ddd), the form of an accent colour, and two give (dd), which the
    // tests use as a malformed one.
    QDBusArgument structure;
    structure.beginStructure();
    for (const double number : numbers) {
        structure << number;
    }
    structure.endStructure();
    return QVariant::fromValue(structure);
}

Setting setting(const QString &key, const QVariant &value)
{
    return {appearance, key, value};
}
} // namespace

namespace QTest {
// QCOMPARE picks up this specialisation to print both sides when two Values differ. It has to be
// declared before the first comparison of Values.
template<>
char *toString(const Values &values)
{
    // Qt Test frees the text with delete[], hence the copy by qstrdup(). An invalid colour is
    // spelled out because its name() would be #000000, the same as black. Since name() has 8 bits
    // a channel, two colours that compare unequal can still print alike.
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)")
                       .arg(int(values.colorScheme))
                       .arg(values.accent.isValid() ? values.accent.name() : QStringLiteral("invalid"))
                       .arg(int(values.contrast))
                       .arg(int(values.motion))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// QFETCH and addColumn() carry these types in the data tables, which needs them declared as
// metatypes ahead of the class that uses them.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(QList<Setting>)

using StartupWait =
    ScopedSetting<int, &VelColorSchemeWatcherXDG::startupWait, &VelColorSchemeWatcherXDG::setStartupWait, 100>;

// The tests share one pattern: start a private TestPortal, create the object, attach record(), let
// the portal send something, call fence(), then compare the recorded signals and the values. The
// fixture itself holds just the two counters, fed by bus connections made once in initTestCase().
class VelDesktopAppearanceTest : public QObject
{
    Q_OBJECT

private:
    // Asks the bus itself who owns the name, so the answer does not depend on what a TestPortal
    // object believes about its process.
    static bool portalOnBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(portalService); }

    // Fence signals received so far. It is not reset between tests, so fence() waits for one more
    // than it found.
    int m_fences = 0;
    // Counts SettingChanged signals from whatever sender, fences included, and is not reset
    // either; compare it with a value taken just before.
    int m_anySignals = 0;

    // Makes the portal emit a setting the object ignores and waits until the
    // test itself has received it: the object has handled everything the
    // portal sent before, answers included.
    void fence(TestPortal &portal)
    {
        // Read before the emission, so that the new fence cannot be counted in the starting value.
        const int fences = m_fences;
        // D-Bus keeps the order of messages from one sender to one receiver, which is what makes a
        // later signal proof that the earlier ones have arrived. Tests that expect nothing to
        // happen rely on this instead of on a delay.
        QVERIFY(portal.emitSetting({QStringLiteral("org.solvane.test.fence"), QStringLiteral("fence"), 0u}));
        QTRY_COMPARE(m_fences, fences + 1);
    }

    // The signals emitted by object, in order.
    static std::shared_ptr<QStringList> record(VelDesktopAppearance *object)
    {
        // Shared between the caller and the five connections, so the list stays readable after the
        // object has been deleted, whichever goes first.
        auto seen = std::make_shared<QStringList>();
        const std::pair<const char *, void (VelDesktopAppearance::*)()> notifiers[] = {
            {"colorSchemeChanged", &VelDesktopAppearance::colorSchemeChanged},
            {"accentColorChanged", &VelDesktopAppearance::accentColorChanged},
            {"contrastChanged", &VelDesktopAppearance::contrastChanged},
            {"reducedMotionChanged", &VelDesktopAppearance::reducedMotionChanged},
            {"changed", &VelDesktopAppearance::changed},
        };
        for (const auto &[name, notify] : notifiers) {
            const QString text = QString::fromLatin1(name);
            // Signals emitted inside the constructor are not recorded, because the connections are
            // made on a finished object. With a waiting constructor the list therefore starts
            // empty even though values have been set.
            connect(object, notify, object, [seen, text] {
                seen->append(text);
            });
        }
        return seen;
    }

private Q_SLOTS:
    // The parameter types have to match the SLOT() text in initTestCase(), since that connection
    // is made by signature at run time and not checked by the compiler.
    void onSettingChanged(const QString &nameSpace, const QString &, const QDBusVariant &)
    {
        // The portal's real settings come through here as well; counting them would let fence()
        // return too early.
        if (nameSpace == QLatin1String("org.solvane.test.fence")) {
            ++m_fences;
        }
    }

    void onAnySettingChanged() { ++m_anySignals; }

    void initTestCase()
    {
        qRegisterMetaType<QDBusVariant>();
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a private session bus");
        // Tied to the portal's service name, so a fence sent by some other client would not count.
        // The connection is made while no portal runs and serves all the portals that the tests
        // start one after another.
        QVERIFY(QDBusConnection::sessionBus().connect(
            portalService, portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
            QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant))));
        // The empty service name accepts any sender. signalFromAnotherSender() needs this to see
        // that its foreign signals were really delivered.
        QVERIFY(QDBusConnection::sessionBus().connect(
            QString(), portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
            this, SLOT(onAnySettingChanged())));
        // A portal already on this bus would answer in place of the test's own and make each
        // expected value depend on the desktop.
        QVERIFY(!portalOnBus());
        // However slow the machine, a portal that answers at once is answered
        // within a waiting constructor: the test of a late answer shortens it.
        VelColorSchemeWatcherXDG::setStartupWait(60000);
    }

    // Runs after each test and each data row. A stopped portal leaves the bus a little later than
    // its TestPortal object goes, and the next test must neither meet the old one nor, as in
    // noPortal(), find any at all.
    void cleanup() { QTRY_VERIFY(!portalOnBus()); }

    // What QML and bindings see: four read-only properties, each with its
    // own change signal, and the enumerations' names.
    void properties()
    {
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), false, allSet));
        VelDesktopAppearance object(W::Wait);
        const QMetaObject *meta = object.metaObject();
        // Name, signal and value are checked together, so a property wired to the signal of its
        // neighbour fails here although both exist.
        const std::tuple<const char *, void (VelDesktopAppearance::*)(), QVariant> expected[] = {
            {"colorScheme", &A::colorSchemeChanged, QVariant::fromValue(W::PreferDark)},
            {"accentColor", &A::accentColorChanged, QVariant::fromValue(accent)},
            {"contrast", &A::contrastChanged, QVariant::fromValue(A::Contrast::High)},
            {"reducedMotion", &A::reducedMotionChanged, QVariant::fromValue(A::Motion::Reduced)},
        };
        for (const auto &[name, notify, value] : expected) {
            // For an unknown name indexOfProperty() gives -1 and property() then returns an
            // invalid QMetaProperty, so the next check fails with the missing name as its message.
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            QVERIFY2(property.isValid(), name);
            QVERIFY(property.hasNotifySignal());
            QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(notify));
            QVERIFY(!property.isWritable());
            // FINAL keeps a type derived in QML from shadowing the property with one of its own.
            QVERIFY(property.isFinal());
            QCOMPARE(property.read(&object), value);
        }
        // The key names are what QML code writes, so renaming an enumerator breaks users even
        // where C++ still compiles.
        QCOMPARE(QMetaEnum::fromType<A::Contrast>().valueToKey(int(A::Contrast::High)), "High");
        QCOMPARE(QMetaEnum::fromType<A::Contrast>().valueToKey(int(A::Contrast::NoPreference)), "NoPreference");
        QCOMPARE(QMetaEnum::fromType<A::Motion>().valueToKey(int(A::Motion::Reduced)), "Reduced");
        QCOMPARE(QMetaEnum::fromType<A::Motion>().valueToKey(int(A::Motion::NoPreference)), "NoPreference");
    }

    // The values the portal states at the start, read once with one call
    // (one per key where the portal has no ReadAll): a waiting constructor
    // has them when it returns, one that does not wait gets them as changes.
    // Every fault of one key leaves it not set and the others as they are.
    void startValues_data()
    {
        // The first argument of TestPortal::start(), which states the colour scheme; the other
        // three values come from the options.
        QTest::addColumn<QString>("readMode");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<Values>("expected");
        // Read calls made for one object: 0 where ReadAll does the work, otherwise 4, one for each
        // key followed. startValues() also takes 0 to mean that the portal has ReadAll.
        QTest::addColumn<uint>("reads");
        // Warnings expected from one object; startValues() creates two and doubles the number.
        QTest::addColumn<int>("warnings");

        const QString a = QStringLiteral("--accent");
        const QString c = QStringLiteral("--contrast");
        const QString m = QStringLiteral("--motion");
        const QStringList noReadAll = {QStringLiteral("--no-read-all")};
        // The results when just one key is unusable: that value falls back to not set and the
        // other three stay, which shows that a bad key does not spoil its neighbours.
        Values noAccent = allValues;
        noAccent.accent = QColor();
        Values lowContrast = allValues;
        lowContrast.contrast = A::Contrast::NoPreference;
        Values anyMotion = allValues;
        anyMotion.motion = A::Motion::NoPreference;

        QTest::newRow("all set") << "uint:1" << allSet << allValues << 0u << 0;
        QTest::newRow("light, the rest set")
            << "uint:2" << allSet << Values {W::PreferLight, accent, A::Contrast::High, A::Motion::Reduced} << 0u << 0;
        // A number outside the known schemes counts as no preference and is reported once. The
        // next row has a value of the wrong type, which gives the same result without a warning.
        QTest::newRow("colour scheme 7") << "uint:7" << allSet
                                         << Values {W::NoPreference, accent, A::Contrast::High, A::Motion::Reduced}
                                         << 0u << 1;
        QTest::newRow("colour scheme as text")
            << "text:1" << allSet << Values {W::NoPreference, accent, A::Contrast::High, A::Motion::Reduced} << 0u << 0;
        // Debian 12's portal: the colour scheme only.
        QTest::newRow("portal without the other keys")
            << "uint:1" << QStringList() << Values {W::PreferDark, QColor(), {}, {}} << 0u << 0;
        QTest::newRow("no ReadAll") << "uint:1" << noReadAll + allSet << allValues << 4u << 0;
        // Keys the portal does not know are still asked for, so the count stays at 4 with one
        // value found.
        QTest::newRow("no ReadAll, without the other keys")
            << "uint:2" << noReadAll << Values {W::PreferLight, QColor(), {}, {}} << 4u << 0;
        // An answer of the wrong type sets nothing, the colour scheme included, and does not make
        // the object fall back to single reads: the count of reads stays 0.
        QTest::newRow("ReadAll answers a text")
            << "uint:1" << allSet + QStringList {QStringLiteral("--read-all-text")} << Values() << 0u << 0;

        // Both ends of the range 0 to 1 are valid components.
        QTest::newRow("accent at the edges")
            << "uint:1" << allSetBut(a, QStringLiteral("ddd:0,1,0"))
            << Values {W::PreferDark, QColor::fromRgbF(0, 1, 0), A::Contrast::High, A::Motion::Reduced} << 0u << 0;
        QTest::newRow("accent unset by the portal")
            << "uint:1" << allSetBut(a, QStringLiteral("ddd:-1,-1,-1")) << noAccent << 0u << 0;
        // One component just outside the range drops the whole accent. Clamping it to 1 would give
        // a valid colour and fail this row.
        QTest::newRow("accent above 1") << "uint:1" << allSetBut(a, QStringLiteral("ddd:0.5,1.0001,0.5")) << noAccent
                                        << 0u << 0;
        QTest::newRow("accent below 0") << "uint:1" << allSetBut(a, QStringLiteral("ddd:0.5,0.5,-0.0001")) << noAccent
                                        << 0u << 0;
        // Comparisons with NaN are false, so a check that merely rejects numbers below 0 or above
        // 1 would let it pass. This row holds the code to a test that NaN fails.
        QTest::newRow("accent NaN") << "uint:1" << allSetBut(a, QStringLiteral("ddd:nan,0.5,0.5")) << noAccent << 0u
                                    << 0;
        QTest::newRow("accent infinite") << "uint:1" << allSetBut(a, QStringLiteral("ddd:0.5,inf,0.5")) << noAccent
                                         << 0u << 0;
        QTest::newRow("accent of two") << "uint:1" << allSetBut(a, QStringLiteral("dd:0.5,0.5")) << noAccent << 0u << 0;
        QTest::newRow("accent of four") << "uint:1" << allSetBut(a, QStringLiteral("dddd:0.5,0.5,0.5,1")) << noAccent
                                        << 0u << 0;
        // The integer 0 would be a fine component by value; the type of each member is what rules
        // it out.
        QTest::newRow("accent with an integer")
            << "uint:1" << allSetBut(a, QStringLiteral("ddu:0.5,0.5,0")) << noAccent << 0u << 0;
        QTest::newRow("accent as a number")
            << "uint:1" << allSetBut(a, QStringLiteral("uint:1")) << noAccent << 0u << 0;
        QTest::newRow("accent as text") << "uint:1" << allSetBut(a, QStringLiteral("text:#336699")) << noAccent << 0u
                                        << 0;
        QTest::newRow("accent NaN, no ReadAll")
            << "uint:1" << noReadAll + allSetBut(a, QStringLiteral("ddd:nan,0.5,0.5")) << noAccent << 4u << 0;

        QTest::newRow("contrast 2") << "uint:1" << allSetBut(c, QStringLiteral("uint:2")) << lowContrast << 0u << 0;
        QTest::newRow("contrast 0") << "uint:1" << allSetBut(c, QStringLiteral("uint:0")) << lowContrast << 0u << 0;
        // The type counts, not just the number: a signed 1, a double 1 and true would all convert
        // to the unsigned 1 that means high contrast, yet none of them may set it.
        QTest::newRow("contrast signed 1")
            << "uint:1" << allSetBut(c, QStringLiteral("int:1")) << lowContrast << 0u << 0;
        QTest::newRow("contrast double 1")
            << "uint:1" << allSetBut(c, QStringLiteral("double:1")) << lowContrast << 0u << 0;
        QTest::newRow("contrast true") << "uint:1" << allSetBut(c, QStringLiteral("bool:true")) << lowContrast << 0u
                                       << 0;
        QTest::newRow("contrast as a structure")
            << "uint:1" << allSetBut(c, QStringLiteral("ddd:1,1,1")) << lowContrast << 0u << 0;
        QTest::newRow("reduced motion 7") << "uint:1" << allSetBut(m, QStringLiteral("uint:7")) << anyMotion << 0u << 0;
        QTest::newRow("reduced motion text 1")
            << "uint:1" << allSetBut(m, QStringLiteral("text:1")) << anyMotion << 0u << 0;
        // Repeats the type check on the path with one Read call per key, where the value reaches
        // the object in a separate answer.
        QTest::newRow("reduced motion signed 1, no ReadAll")
            << "uint:1" << noReadAll + allSetBut(m, QStringLiteral("int:1")) << anyMotion << 4u << 0;
    }

    void startValues()
    {
        QFETCH(QString, readMode);
        QFETCH(QStringList, options);
        QFETCH(Values, expected);
        QFETCH(uint, reads);
        QFETCH(int, warnings);

        TestPortal portal;
        QVERIFY(portal.start(readMode, false, options));
        const MessageRecorder messages;
        // Two objects are created below and both read the same value, so one expected warning is
        // announced twice. Qt Test also fails a test when an announced message does not come.
        for (int i = 0; i < 2 * warnings; ++i) {
            QTest::ignoreMessage(QtWarningMsg, "Unhandled org.freedesktop.appearance color-scheme value 7");
        }

        {
            VelDesktopAppearance waited(W::Wait);
            const auto seen = record(&waited);
            QCOMPARE(valuesOf(waited), expected);
            // A portal without ReadAll counts none.
            QCOMPARE(portal.readAllCount(), reads == 0 ? 1u : 0u);
            QCOMPARE(portal.readCount(), reads);
            // Nothing may follow the start values, neither a second answer nor a late signal for
            // values already held.
            fence(portal);
            QCOMPARE(*seen, QStringList());
        }

        // Without waiting: nothing is set until the answer comes, and the
        // answer's values arrive as changes, each with its own signal.
        VelDesktopAppearance object;
        // Connected before the event loop runs again, so no signal of the answer can be missed.
        const auto seen = record(&object);
        QCOMPARE(valuesOf(object), Values());
        // The portal counts over its whole life, so the first object's calls are included: 2
        // ReadAll calls, or 8 Read calls where one object makes 4.
        QTRY_COMPARE(portal.readAllCount(), reads == 0 ? 2u : 0u);
        QTRY_COMPARE(portal.readCount(), 2 * reads);
        fence(portal);
        QCOMPARE(valuesOf(object), expected);
        // A signal is due exactly where the expected value differs from the state with nothing
        // set; a key that is absent or faulty stays silent.
        QCOMPARE(seen->count(QStringLiteral("colorSchemeChanged")), expected.colorScheme != W::NoPreference ? 1 : 0);
        QCOMPARE(seen->count(QStringLiteral("accentColorChanged")), expected.accent.isValid() ? 1 : 0);
        QCOMPARE(seen->count(QStringLiteral("contrastChanged")),
                 expected.contrast != A::Contrast::NoPreference ? 1 : 0);
        QCOMPARE(seen->count(QStringLiteral("reducedMotionChanged")),
                 expected.motion != A::Motion::NoPreference ? 1 : 0);
        // One changed() for one answer, after its own signals; each key's
        // answer is one where the portal has no ReadAll.
        const int valueSignals = seen->size() - seen->count(QStringLiteral("changed"));
        QCOMPARE(seen->count(QStringLiteral("changed")), reads == 0 ? (valueSignals > 0 ? 1 : 0) : valueSignals);
        // Rows that set nothing record nothing, and constLast() must not be called on an empty
        // list.
        if (!seen->isEmpty()) {
            QCOMPARE(seen->constLast(), QStringLiteral("changed"));
        }
        QCOMPARE(messages.types().count(QtWarningMsg), 2 * warnings);
    }

    // Changes the portal signals: each value its own signal, then changed();
    // nothing for a value equal to the one held, a key not followed or
    // another namespace.
    void changes_data()
    {
        // The settings are sent in list order to an object that already holds allValues; the
        // signals column is the complete expected sequence.
        QTest::addColumn<QList<Setting>>("settings");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<Values>("expected");

        const QString accentKey = QStringLiteral("accent-color");
        const QString contrastKey = QStringLiteral("contrast");
        const QString motionKey = QStringLiteral("reduced-motion");
        const QString schemeKey = QStringLiteral("color-scheme");
        const QString accentSignals = QStringLiteral("accentColorChanged changed");
        const QColor red = QColor::fromRgbF(1, 0, 0);
        Values redValues = allValues;
        redValues.accent = red;
        Values noAccent = allValues;
        noAccent.accent = QColor();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("accent") << QList<Setting> {setting(accentKey, doubles({1, 0, 0}))}
                                << accentSignals.split(QLatin1Char(' ')) << redValues;
        // The second signal states the colour just taken over, so one pair of signals is expected
        // for two messages.
        QTest::newRow("accent twice") << QList<Setting> {setting(accentKey, doubles({1, 0, 0})),
                                                         setting(accentKey, doubles({1, 0, 0}))}
                                      << accentSignals.split(QLatin1Char(' ')) << redValues;
        QTest::newRow("accent as it is") << QList<Setting> {setting(accentKey, doubles({0.2, 0.4, 0.6}))}
                                         << QStringList() << allValues;
        QTest::newRow("accent unset") << QList<Setting> {setting(accentKey, doubles({-1, -1, -1}))}
                                      << accentSignals.split(QLatin1Char(' ')) << noAccent;
        // An unusable value is not ignored: it replaces the accent held with none, and so counts
        // as a change.
        QTest::newRow("accent NaN") << QList<Setting> {setting(accentKey, doubles({0.5, nan, 0.5}))}
                                    << accentSignals.split(QLatin1Char(' ')) << noAccent;
        QTest::newRow("accent infinite") << QList<Setting> {setting(accentKey, doubles({-inf, 0.5, 0.5}))}
                                         << accentSignals.split(QLatin1Char(' ')) << noAccent;
        QTest::newRow("accent of two") << QList<Setting> {setting(accentKey, doubles({0.5, 0.5}))}
                                       << accentSignals.split(QLatin1Char(' ')) << noAccent;
        QTest::newRow("accent as a number")
            << QList<Setting> {setting(accentKey, 1u)} << accentSignals.split(QLatin1Char(' ')) << noAccent;
        // The value 2 is out of range and clears the accent, then red sets it. Two messages give
        // two pairs of signals, which shows that changes are not merged.
        QTest::newRow("accent unset, then set")
            << QList<Setting> {setting(accentKey, doubles({2, 2, 2})), setting(accentKey, doubles({1, 0, 0}))}
            << QStringList {QStringLiteral("accentColorChanged"), QStringLiteral("changed"),
                            QStringLiteral("accentColorChanged"), QStringLiteral("changed")}
            << redValues;

        Values lowContrast = allValues;
        lowContrast.contrast = A::Contrast::NoPreference;
        QTest::newRow("contrast 0") << QList<Setting> {setting(contrastKey, 0u)}
                                    << QStringList {QStringLiteral("contrastChanged"), QStringLiteral("changed")}
                                    << lowContrast;
        QTest::newRow("contrast 1 again") << QList<Setting> {setting(contrastKey, 1u)} << QStringList() << allValues;
        QTest::newRow("contrast 2") << QList<Setting> {setting(contrastKey, 2u)}
                                    << QStringList {QStringLiteral("contrastChanged"), QStringLiteral("changed")}
                                    << lowContrast;
        // The plain 1 is a signed int and so travels as another D-Bus type than 1u in the row
        // "contrast 1 again"; it clears the contrast where 1u would leave it.
        QTest::newRow("contrast signed 1")
            << QList<Setting> {setting(contrastKey, 1)}
            << QStringList {QStringLiteral("contrastChanged"), QStringLiteral("changed")} << lowContrast;
        QTest::newRow("contrast as text")
            << QList<Setting> {setting(contrastKey, QStringLiteral("1"))}
            << QStringList {QStringLiteral("contrastChanged"), QStringLiteral("changed")} << lowContrast;

        Values anyMotion = allValues;
        anyMotion.motion = A::Motion::NoPreference;
        QTest::newRow("reduced motion 0, then 1")
            << QList<Setting> {setting(motionKey, 0u), setting(motionKey, 1u)}
            << QStringList {QStringLiteral("reducedMotionChanged"), QStringLiteral("changed"),
                            QStringLiteral("reducedMotionChanged"), QStringLiteral("changed")}
            << allValues;
        QTest::newRow("reduced motion as a double")
            << QList<Setting> {setting(motionKey, 1.0)}
            << QStringList {QStringLiteral("reducedMotionChanged"), QStringLiteral("changed")} << anyMotion;

        Values light = allValues;
        light.colorScheme = W::PreferLight;
        QTest::newRow("colour scheme") << QList<Setting> {setting(schemeKey, 2u)}
                                       << QStringList {QStringLiteral("colorSchemeChanged"), QStringLiteral("changed")}
                                       << light;
        // Keys are compared by exact case. The value would be a visible change if the key were
        // accepted, as it would in the two rows after this one.
        QTest::newRow("key of another case")
            << QList<Setting> {setting(QStringLiteral("Accent-Color"), doubles({1, 0, 0}))} << QStringList()
            << allValues;
        QTest::newRow("unknown key") << QList<Setting> {setting(QStringLiteral("accent"), doubles({1, 0, 0}))}
                                     << QStringList() << allValues;
        QTest::newRow("other namespace") << QList<Setting> {{QStringLiteral("org.gnome.desktop.interface"), contrastKey,
                                                             0u}}
                                         << QStringList() << allValues;
    }

    void changes()
    {
        QFETCH(QList<Setting>, settings);
        QFETCH(QStringList, signals);
        QFETCH(Values, expected);

        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), false, allSet));
        VelDesktopAppearance object(W::Wait);
        // The rows count signals relative to this state, so a failed start has to show here and
        // not as a puzzling difference later.
        QCOMPARE(valuesOf(object), allValues);
        const auto seen = record(&object);
        for (const Setting &each : qAsConst(settings)) {
            QVERIFY(portal.emitSetting(each));
        }
        // One fence after the last setting is enough for all of them, and it also gives an
        // unwanted extra signal the time to arrive.
        fence(portal);
        QCOMPARE(*seen, signals);
        QCOMPARE(valuesOf(object), expected);
    }

    // A change that comes before the late answer is the newer news for its
    // key; the answer still sets the other keys.
    void changeBeforeAnswer()
    {
        TestPortal portal;
        // With true as the second argument the portal holds its answer back until answer() is
        // called. That answer says contrast 0, the opposite of the change sent below, so the final
        // value tells which one won.
        QVERIFY(portal.start(QStringLiteral("uint:1"), true,
                             allSetBut(QStringLiteral("--contrast"), QStringLiteral("uint:0"))));
        VelDesktopAppearance object;
        // The call must have reached the portal first; otherwise the change could precede the
        // question and the test would not cover a change between the two.
        QTRY_COMPARE(portal.readAllCount(), 1u);
        QVERIFY(portal.emitSetting(setting(QStringLiteral("contrast"), 1u)));
        fence(portal);
        QCOMPARE(object.contrast(), A::Contrast::High);
        QVERIFY(portal.answer());
        fence(portal);
        // Contrast is still High although the answer said 0, while scheme, accent and motion come
        // from the answer: together they are allValues.
        QCOMPARE(valuesOf(object), allValues);
    }

    // A waiting constructor whose portal does not answer in time returns
    // with nothing set; the answer arrives as changes.
    void slowPortal()
    {
        // Has to be set before the object is created, as the wait happens in its constructor. It
        // stands in for the long wait of initTestCase(), with which the constructor would hold up
        // the test.
        const StartupWait wait;
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), true, allSet));
        VelDesktopAppearance object(W::Wait);
        const auto seen = record(&object);
        QCOMPARE(valuesOf(object), Values());
        QVERIFY(portal.answer());
        QTRY_COMPARE(valuesOf(object), allValues);
        fence(portal);
        // The late ReadAll answer brings four values at once and is still announced by a single
        // changed().
        QCOMPARE(seen->count(QStringLiteral("changed")), 1);
    }

    // Deleting the object from any of its signals, whether a change signal
    // or an answer brought it, ends its work there and leaves the process
    // sound.
    void deleteFromSignal_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<bool>("fromAnswer");
        // Five signals by two origins make ten rows. In the rows from an answer, several values
        // are still waiting to be announced when an early signal deletes the object.
        for (const char *name :
             {"colorSchemeChanged", "accentColorChanged", "contrastChanged", "reducedMotionChanged", "changed"}) {
            QTest::addRow("%s, from an answer", name) << QByteArray(name) << true;
            QTest::addRow("%s, from a change", name) << QByteArray(name) << false;
        }
    }

    void deleteFromSignal()
    {
        QFETCH(QByteArray, signal);
        QFETCH(bool, fromAnswer);

        TestPortal portal;
        // For an answer the portal holds it back and the object does not wait, so the values come
        // as signals after the connection below is made. For a change the object has its start
        // values first and one setting is sent later.
        QVERIFY(portal.start(QStringLiteral("uint:1"), fromAnswer, allSet));
        auto *raw = new VelDesktopAppearance(fromAnswer ? W::DontWait : W::Wait);
        // Becomes null when the object is destroyed, which proves the deletion without touching
        // the dangling raw pointer.
        const QPointer<VelDesktopAppearance> object(raw);
        // Deleted at once, inside the emission.
        const auto deleted = std::make_shared<bool>(false);
        // The flag is set before the delete, so nothing captured is used afterwards and a nested
        // call cannot delete twice. The flag is shared, which lets the test read it once the
        // connection is gone.
        const auto deleteNow = [raw, deleted] {
            if (!*deleted) {
                *deleted = true;
                delete raw;
            }
        };
        if (signal == "colorSchemeChanged") {
            connect(raw, &A::colorSchemeChanged, this, deleteNow);
        } else if (signal == "accentColorChanged") {
            connect(raw, &A::accentColorChanged, this, deleteNow);
        } else if (signal == "contrastChanged") {
            connect(raw, &A::contrastChanged, this, deleteNow);
        } else if (signal == "reducedMotionChanged") {
            connect(raw, &A::reducedMotionChanged, this, deleteNow);
        } else {
            connect(raw, &A::changed, this, deleteNow);
        }

        if (fromAnswer) {
            QTRY_COMPARE(portal.readAllCount(), 1u);
            QVERIFY(portal.answer());
        } else {
            // The row for changed() falls through to the accent colour, since a change of any
            // value brings changed() too.
            const QString key = signal == "colorSchemeChanged" ? QStringLiteral("color-scheme")
                : signal == "contrastChanged"                  ? QStringLiteral("contrast")
                : signal == "reducedMotionChanged"             ? QStringLiteral("reduced-motion")
                                                               : QStringLiteral("accent-color");
            // Red and 0 both differ from the start values, the accent of allSet and 1. An equal
            // value would emit nothing and the wait for the deletion would time out.
            const QVariant value = key == QLatin1String("accent-color") ? doubles({1, 0, 0}) : QVariant::fromValue(0u);
            QVERIFY(portal.emitSetting(setting(key, value)));
        }
        QTRY_VERIFY(*deleted);
        QVERIFY(object.isNull());
        // Lets whatever was still on its way to the deleted object be processed here, where a use
        // of it would show.
        fence(portal);

        // Another object still follows the portal.
        VelDesktopAppearance other;
        if (fromAnswer) {
            // The count is 2 because the deleted object had made the first call; this one needs an
            // answer of its own.
            QTRY_COMPARE(portal.readAllCount(), 2u);
            QVERIFY(portal.answer());
        }
        // Wait for the start values before creating the spy. Their accent colour emits the same
        // signal and could otherwise end the wait before blue has arrived.
        QTRY_COMPARE(other.colorScheme(), W::PreferDark);
        QSignalSpy changed(&other, &A::accentColorChanged);
        QVERIFY(portal.emitSetting(setting(QStringLiteral("accent-color"), doubles({0, 0, 1}))));
        QVERIFY(changed.wait());
        QCOMPARE(other.accentColor(), QColor(Qt::blue));
    }

    // Without a portal nothing is set, silently; a portal that starts later
    // is followed from then on.
    void noPortal()
    {
        QVERIFY(!portalOnBus());
        const MessageRecorder messages;
        VelDesktopAppearance object(W::Wait);
        const auto seen = record(&object);
        // The waiting constructor returns with nothing set when there is no portal to ask.
        QCOMPARE(valuesOf(object), Values());

        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), false, allSet));
        // The portal has all four values, but the list below holds the signals of this one: a
        // portal that appears later is followed for its changes and its start values are not read.
        QVERIFY(portal.emitSetting(setting(QStringLiteral("reduced-motion"), 1u)));
        fence(portal);
        QCOMPARE(*seen, (QStringList {QStringLiteral("reducedMotionChanged"), QStringLiteral("changed")}));
        QCOMPARE(object.reducedMotion(), A::Motion::Reduced);
        QCOMPARE(messages.messages(), QStringList());
    }

    // The portal's signal sent by another client is no setting of the
    // desktop, whether or not the portal runs.
    void signalFromAnotherSender_data()
    {
        QTest::addColumn<bool>("portalFirst");
        QTest::newRow("while the portal runs") << true;
        QTest::newRow("before the portal starts") << false;
    }

    void signalFromAnotherSender()
    {
        QFETCH(bool, portalFirst);
        TestPortal portal;
        if (portalFirst) {
            QVERIFY(portal.start(QStringLiteral("uint:1"), false, allSet));
        }
        VelDesktopAppearance object(W::Wait);
        // All values set if the portal runs, none if it does not; either way this is the state
        // that has to survive.
        const Values before = valuesOf(object);
        const auto seen = record(&object);

        // A connection of its own has another unique name on the bus, so its signals differ from
        // the portal's in nothing but the sender.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        QVERIFY(other.isConnected());
        const int signalsBefore = m_anySignals;
        for (const Setting &spoof :
             {setting(QStringLiteral("accent-color"), doubles({1, 0, 0})), setting(QStringLiteral("contrast"), 0u)}) {
            QDBusMessage message = QDBusMessage::createSignal(
                portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
            // The third argument of SettingChanged is a variant, so the value is wrapped once
            // more; without it the signature would differ and the signal could be dropped for that
            // reason alone.
            message << spoof.nameSpace << spoof.key << QVariant::fromValue(QDBusVariant(spoof.value));
            QVERIFY(other.send(message));
        }
        // Both signals have been delivered to this process by now. Without this check the test
        // would also pass if they had got lost.
        QTRY_COMPARE(m_anySignals, signalsBefore + 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));

        if (!portalFirst) {
            // fence() needs a running portal. Starting it this late also covers the case that its
            // appearance makes the object accept what came before.
            QVERIFY(portal.start(QStringLiteral("uint:1"), false, allSet));
        }
        fence(portal);
        QCOMPARE(*seen, QStringList());
        QCOMPARE(valuesOf(object), before);
    }
};

// The object under test needs an event loop for D-Bus but no windows, so the test runs without a
// display.
QTEST_GUILESS_MAIN(VelDesktopAppearanceTest)

#include "veldesktopappearancetest.moc"
