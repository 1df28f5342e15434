// The provider base: state table, queries, and the change signals emitted
// by stateUpdated for exactly the changed bits, in the order pressed,
// latched, locked.
#include "velmodifierkeyinfoprovider_p.h"

#include <QSignalSpy>
#include <QTest>

using States = VelModifierKeyInfoProvider::ModifierStates;

namespace {

// Exposes the protected update to the test, as a platform provider uses it.
class TestProvider : public VelModifierKeyInfoProvider
{
public:
    using VelModifierKeyInfoProvider::stateUpdated;
};

// Collects every change signal as "<signal> <key> <value>", in order.
class SignalLog : public QObject
{
public:
    // Each connection uses this log as its context object, so it ends when the log is destroyed.
    // The tests stay in one thread, so the lambdas run directly inside stateUpdated and the
    // entries are complete when it returns, with no event loop needed.
    explicit SignalLog(VelModifierKeyInfoProvider *provider)
    {
        connect(provider, &VelModifierKeyInfoProvider::keyPressed, this, [this](Qt::Key key, bool state) {
            add("pressed", key, state);
        });
        connect(provider, &VelModifierKeyInfoProvider::keyLatched, this, [this](Qt::Key key, bool state) {
            add("latched", key, state);
        });
        connect(provider, &VelModifierKeyInfoProvider::keyLocked, this, [this](Qt::Key key, bool state) {
            add("locked", key, state);
        });
        connect(provider, &VelModifierKeyInfoProvider::keyAdded, this, [this](Qt::Key key) {
            // keyAdded and keyRemoved carry no state, so a fixed true fills the third field.
            // Recording them at all makes an unexpected one show up as an extra entry in the
            // comparison.
            add("added", key, true);
        });
        connect(provider, &VelModifierKeyInfoProvider::keyRemoved, this, [this](Qt::Key key) {
            add("removed", key, true);
        });
        // The arguments are dropped because no expected list contains a button entry: a single
        // emission is enough to break the comparison.
        connect(provider, &VelModifierKeyInfoProvider::buttonPressed, this, [this](Qt::MouseButton, bool) {
            entries << QStringLiteral("button");
        });
    }
    QStringList entries;

private:
    void add(const char *name, Qt::Key key, bool state)
    {
        // The key is written in hexadecimal and the bool as 1 or 0, so pressing Qt::Key_Shift
        // (0x01000020) gives "pressed 1000020 1".
        entries << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(int(key), 0, 16).arg(state);
    }
};

// Builds the expected text for the data rows. The format must stay identical to the one in
// SignalLog::add, or every comparison with a non-empty list fails.
QString entry(const char *name, Qt::Key key, bool state)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(int(key), 0, 16).arg(state);
}

} // namespace

class VelModifierKeyInfoProviderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
    void stateUpdated_data();
    void stateUpdated();
    void receiverSeesNewState();
    void keysAreIndependent();
};

void VelModifierKeyInfoProviderTest::startsEmpty()
{
    TestProvider provider;
    QVERIFY(provider.knownKeys().isEmpty());
    QVERIFY(!provider.knowsKey(Qt::Key_Shift));
    QVERIFY(!provider.isKeyPressed(Qt::Key_Shift));
    QVERIFY(!provider.isKeyLatched(Qt::Key_Shift));
    QVERIFY(!provider.isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(!provider.isButtonPressed(Qt::LeftButton));
    // Setting a state on a key that was never reported must be refused with false, and it must not
    // add the key to the table either.
    QVERIFY(!provider.setKeyLatched(Qt::Key_Shift, true));
    QVERIFY(!provider.setKeyLocked(Qt::Key_CapsLock, true));
    // Queries never make a key known.
    QVERIFY(provider.knownKeys().isEmpty());
}

void VelModifierKeyInfoProviderTest::stateUpdated_data()
{
    // The updates travel as plain ints, since QList<int> can be a test column without a metatype
    // declaration. stateUpdated() casts each one back to States.
    QTest::addColumn<QList<int>>("updates");
    QTest::addColumn<QStringList>("expected");

    const int nothing = VelModifierKeyInfoProvider::Nothing;
    const int pressed = VelModifierKeyInfoProvider::Pressed;
    const int latched = VelModifierKeyInfoProvider::Latched;
    const int locked = VelModifierKeyInfoProvider::Locked;
    const Qt::Key k = Qt::Key_Shift;

    // Going from no state to Nothing changes no bit, so no signal is expected. The key must still
    // become known, which the checks after the loop confirm for this row too.
    QTest::newRow("unknown key to nothing") << QList<int> {nothing} << QStringList();
    QTest::newRow("pressed and locked") << QList<int> {pressed | locked}
                                        << QStringList {entry("pressed", k, true), entry("locked", k, true)};
    // Between the two updates only the pressed bit differs, so the second one adds a single
    // "pressed" entry with 0. Locked is set in both and stays silent.
    QTest::newRow("then released") << QList<int> {pressed | locked, locked}
                                   << QStringList {entry("pressed", k, true), entry("locked", k, true),
                                                   entry("pressed", k, false)};
    QTest::newRow("repeated state") << QList<int> {latched, latched, latched}
                                    << QStringList {entry("latched", k, true)};
    QTest::newRow("all three at once") << QList<int> {pressed | latched | locked}
                                       << QStringList {entry("pressed", k, true), entry("latched", k, true),
                                                       entry("locked", k, true)};
    QTest::newRow("all three off at once")
        << QList<int> {pressed | latched | locked, nothing}
        << QStringList {entry("pressed", k, true),  entry("latched", k, true),  entry("locked", k, true),
                        entry("pressed", k, false), entry("latched", k, false), entry("locked", k, false)};
    // Two bits change in one update. The order follows the kind of signal and not the direction of
    // the change, so latched going on comes before locked going off.
    QTest::newRow("locked to latched") << QList<int> {locked, latched}
                                       << QStringList {entry("locked", k, true), entry("latched", k, true),
                                                       entry("locked", k, false)};
}

void VelModifierKeyInfoProviderTest::stateUpdated()
{
    QFETCH(QList<int>, updates);
    QFETCH(QStringList, expected);

    TestProvider provider;
    SignalLog log(&provider);
    for (int update : qAsConst(updates)) {
        provider.stateUpdated(Qt::Key_Shift, States(update));
    }
    // Comparing whole lists catches missing, extra and reordered signals alike.
    QCOMPARE(log.entries, expected);

    // The key is known now, without keyAdded, and the queries follow the
    // last state.
    QVERIFY(provider.knowsKey(Qt::Key_Shift));
    QCOMPARE(provider.knownKeys(), QList<Qt::Key> {Qt::Key_Shift});
    // last() needs a non-empty list, so each data row must hold at least one update.
    const States last(updates.last());
    QCOMPARE(provider.isKeyPressed(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Pressed));
    QCOMPARE(provider.isKeyLatched(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Latched));
    QCOMPARE(provider.isKeyLocked(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Locked));
}

void VelModifierKeyInfoProviderTest::receiverSeesNewState()
{
    TestProvider provider;
    QList<bool> seen;
    // The first signal of the update already finds all bits stored.
    connect(&provider, &VelModifierKeyInfoProvider::keyPressed, this, [&] {
        // Runs inside stateUpdated, during the pressed signal and before the locked one. A
        // provider that stored its bits one at a time between signals would still report Alt as
        // unlocked here.
        seen << provider.isKeyPressed(Qt::Key_Alt) << provider.isKeyLatched(Qt::Key_Alt)
             << provider.isKeyLocked(Qt::Key_Alt);
    });
    provider.stateUpdated(Qt::Key_Alt, VelModifierKeyInfoProvider::Pressed | VelModifierKeyInfoProvider::Locked);
    // Exactly three values also show that keyPressed came once, since a second emission would
    // append three more. The extra parentheses keep the commas of the braced list from splitting
    // the macro's arguments.
    QCOMPARE(seen, (QList<bool> {true, false, true}));
}

void VelModifierKeyInfoProviderTest::keysAreIndependent()
{
    TestProvider provider;
    SignalLog log(&provider);
    provider.stateUpdated(Qt::Key_CapsLock, VelModifierKeyInfoProvider::Locked);
    provider.stateUpdated(Qt::Key_NumLock, VelModifierKeyInfoProvider::Locked);
    // Clears Caps Lock while Num Lock stays locked, so state shared between keys would show in the
    // log or in the queries below.
    provider.stateUpdated(Qt::Key_CapsLock, VelModifierKeyInfoProvider::Nothing);
    QCOMPARE(log.entries,
             (QStringList {entry("locked", Qt::Key_CapsLock, true), entry("locked", Qt::Key_NumLock, true),
                           entry("locked", Qt::Key_CapsLock, false)}));
    QVERIFY(provider.isKeyLocked(Qt::Key_NumLock));
    QVERIFY(!provider.isKeyLocked(Qt::Key_CapsLock));
    // A key whose state went back to Nothing stays known, so Caps Lock still counts.
    QCOMPARE(provider.knownKeys().size(), 2);
}

// Starts the test with a QCoreApplication only, so it needs no display.
QTEST_GUILESS_MAIN(VelModifierKeyInfoProviderTest)
#include "velmodifierkeyinfoprovidertest.moc"
