// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The provider base: state table, queries, and the change signals emitted
// by the key-state writer for exactly the changed bits, in the order pressed,
// latched, locked.
#include "velmodifierkeyinfoprovider_p.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using States = VelModifierKeyInfoProvider::ModifierStates;

namespace {

// Exposes the protected update to the test, as a platform provider uses it.
class TestProvider : public VelModifierKeyInfoProvider
{
public:
    using VelModifierKeyInfoProvider::Holder;
    using VelModifierKeyInfoProvider::setKnownKeys;
    using VelModifierKeyInfoProvider::updateButtonStates;
    using VelModifierKeyInfoProvider::updateKeyStates;
};

// Collects every change signal as "<signal> <key> <value>", in order.
class SignalLog : public QObject
{
public:
    // The lambdas use the log as context object, so the connections end with it. Qt calls
    // receivers in connection order, so a log built before a test connects its own handlers has
    // recorded a signal by the time those handlers run; overtakenChangeDropped() and
    // oneStateSignalPerChange() depend on that.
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
        // keyAdded and keyRemoved carry no state, so a constant true fills the third field and the
        // entry ends in 1.
        connect(provider, &VelModifierKeyInfoProvider::keyAdded, this, [this](Qt::Key key) {
            add("added", key, true);
        });
        connect(provider, &VelModifierKeyInfoProvider::keyRemoved, this, [this](Qt::Key key) {
            add("removed", key, true);
        });
        // Neither button nor state is recorded. The marker is there so that a button signal during
        // a key update makes the comparison of entries fail.
        connect(provider, &VelModifierKeyInfoProvider::buttonPressed, this, [this](Qt::MouseButton, bool) {
            entries << QStringLiteral("button");
        });
    }
    QStringList entries;

private:
    // Writes the key in hexadecimal and the state as 1 or 0: Shift pressed becomes "pressed
    // 1000020 1". The format has to stay identical to the one in entry(), because tests compare
    // the two as strings.
    void add(const char *name, Qt::Key key, bool state)
    {
        entries << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(int(key), 0, 16).arg(state);
    }
};

// Builds the expected counterpart of a SignalLog entry. It is a free function so that data rows
// can use it without a provider or a log.
QString entry(const char *name, Qt::Key key, bool state)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(int(key), 0, 16).arg(state);
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class VelModifierKeyInfoProviderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
    void keyStateUpdates_data();
    void keyStateUpdates();
    void receiverSeesNewState();
    void keysAreIndependent();
    void storedBeforeAnyEmission_data();
    void storedBeforeAnyEmission();
    void overtakenChangeDropped();
    void oneStateSignalPerChange();
    void deletedByReceiver_data();
    void deletedByReceiver();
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
    // With no known key, both setters have to refuse by returning false, and the last check shows
    // that these attempts leave the key list empty too.
    QVERIFY(!provider.setKeyLatched(Qt::Key_Shift, true));
    QVERIFY(!provider.setKeyLocked(Qt::Key_CapsLock, true));
    // Queries never make a key known.
    QVERIFY(provider.knownKeys().isEmpty());
}

void VelModifierKeyInfoProviderTest::keyStateUpdates_data()
{
    QTest::addColumn<QList<int>>("updates");
    QTest::addColumn<QStringList>("expected");
    // keyStateChanged() counts changes, not bits.
    QTest::addColumn<int>("changes");

    const int nothing = VelModifierKeyInfoProvider::Nothing;
    const int pressed = VelModifierKeyInfoProvider::Pressed;
    const int latched = VelModifierKeyInfoProvider::Latched;
    const int locked = VelModifierKeyInfoProvider::Locked;
    const Qt::Key k = Qt::Key_Shift;

    // No bit differs from the initial state, so neither a bit signal nor keyStateChanged is
    // expected. The update still makes the key known, which the checks at the end of
    // keyStateUpdates() confirm for this row as well.
    QTest::newRow("unknown key to nothing") << QList<int> {nothing} << QStringList() << 0;
    QTest::newRow("pressed and locked") << QList<int> {pressed | locked}
                                        << QStringList {entry("pressed", k, true), entry("locked", k, true)} << 1;
    // Going from pressed and locked to locked alone differs in the pressed bit, so the second
    // update adds one entry and does not repeat "locked".
    QTest::newRow("then released") << QList<int> {pressed | locked, locked}
                                   << QStringList {entry("pressed", k, true), entry("locked", k, true),
                                                   entry("pressed", k, false)}
                                   << 2;
    // The second and third updates equal the stored state and must stay silent, hence one entry
    // and one change for three updates.
    QTest::newRow("repeated state") << QList<int> {latched, latched, latched} << QStringList {entry("latched", k, true)}
                                    << 1;
    QTest::newRow("all three at once") << QList<int> {pressed | latched | locked}
                                       << QStringList {entry("pressed", k, true), entry("latched", k, true),
                                                       entry("locked", k, true)}
                                       << 1;
    QTest::newRow("all three off at once")
        << QList<int> {pressed | latched | locked, nothing}
        << QStringList {entry("pressed", k, true),  entry("latched", k, true),  entry("locked", k, true),
                        entry("pressed", k, false), entry("latched", k, false), entry("locked", k, false)}
        << 2;
    // The order goes by bit and not by direction: latched turning on is reported before locked
    // turning off.
    QTest::newRow("locked to latched") << QList<int> {locked, latched}
                                       << QStringList {entry("locked", k, true), entry("latched", k, true),
                                                       entry("locked", k, false)}
                                       << 2;
}

void VelModifierKeyInfoProviderTest::keyStateUpdates()
{
    QFETCH(QList<int>, updates);
    QFETCH(QStringList, expected);
    QFETCH(int, changes);

    TestProvider provider;
    // The log has to exist before the first update, since signals emitted earlier would be lost to
    // it.
    SignalLog log(&provider);
    QList<Qt::Key> stateChanged;
    connect(&provider, &VelModifierKeyInfoProvider::keyStateChanged, this, [&stateChanged](Qt::Key key) {
        stateChanged << key;
    });
    for (int update : qAsConst(updates)) {
        // Each element is a separate update of the same key, so it is compared with the state the
        // previous one left. The rows carry the flags as plain integers, turned back into States
        // here.
        provider.updateKeyStates({{Qt::Key_Shift, States(update)}});
    }
    QCOMPARE(log.entries, expected);
    QCOMPARE(stateChanged.size(), changes);
    // Together with the size check this proves that no key other than Shift was reported.
    QCOMPARE(stateChanged.count(Qt::Key_Shift), changes);

    // The key is known now, without keyAdded, and the queries follow the
    // last state.
    QVERIFY(provider.knowsKey(Qt::Key_Shift));
    QCOMPARE(provider.knownKeys(), QList<Qt::Key> {Qt::Key_Shift});
    // Needs at least one update in each row, because last() must not be called on an empty list.
    const States last(updates.last());
    QCOMPARE(provider.isKeyPressed(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Pressed));
    QCOMPARE(provider.isKeyLatched(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Latched));
    QCOMPARE(provider.isKeyLocked(Qt::Key_Shift), bool(last & VelModifierKeyInfoProvider::Locked));
}

void VelModifierKeyInfoProviderTest::receiverSeesNewState()
{
    TestProvider provider;
    // Gets three values per keyPressed signal, so the comparison below also proves that the signal
    // came exactly once.
    QList<bool> seen;
    // The first signal of the update already finds all bits stored.
    connect(&provider, &VelModifierKeyInfoProvider::keyPressed, this, [&] {
        seen << provider.isKeyPressed(Qt::Key_Alt) << provider.isKeyLatched(Qt::Key_Alt)
             << provider.isKeyLocked(Qt::Key_Alt);
    });
    provider.updateKeyStates({{Qt::Key_Alt, VelModifierKeyInfoProvider::Pressed | VelModifierKeyInfoProvider::Locked}});
    QCOMPARE(seen, (QList<bool> {true, false, true}));
}

void VelModifierKeyInfoProviderTest::keysAreIndependent()
{
    TestProvider provider;
    SignalLog log(&provider);
    provider.updateKeyStates({{Qt::Key_CapsLock, VelModifierKeyInfoProvider::Locked}});
    provider.updateKeyStates({{Qt::Key_NumLock, VelModifierKeyInfoProvider::Locked}});
    // Only Caps Lock is listed, and Num Lock must keep its state: an update changes the keys it
    // names and leaves the others alone.
    provider.updateKeyStates({{Qt::Key_CapsLock, VelModifierKeyInfoProvider::Nothing}});
    QCOMPARE(log.entries,
             (QStringList {entry("locked", Qt::Key_CapsLock, true), entry("locked", Qt::Key_NumLock, true),
                           entry("locked", Qt::Key_CapsLock, false)}));
    QVERIFY(provider.isKeyLocked(Qt::Key_NumLock));
    QVERIFY(!provider.isKeyLocked(Qt::Key_CapsLock));
    // Caps Lock is back to nothing but still counts as known; an update to Nothing does not remove
    // a key.
    QCOMPARE(provider.knownKeys().size(), 2);
}

// Every writer stores all its changes before the first signal: a receiver
// of that signal finds the complete new table.
void VelModifierKeyInfoProviderTest::storedBeforeAnyEmission_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("key states") << QStringLiteral("keys");
    QTest::newRow("known keys") << QStringLiteral("known");
    QTest::newRow("button states") << QStringLiteral("buttons");
}

void VelModifierKeyInfoProviderTest::storedBeforeAnyEmission()
{
    QFETCH(QString, writer);
    TestProvider provider;
    // Done before the connections are made, so this keyAdded is not recorded. It gives the "known"
    // writer a key to remove later.
    provider.setKnownKeys({Qt::Key_Hyper_L});
    QStringList seen;
    // Takes a snapshot as five digits: Alt pressed, Meta pressed, Super known, Hyper known, right
    // button pressed. "11010" thus means both keys down, Super unknown, Hyper known and the button
    // up.
    const auto look = [&] {
        seen << QStringLiteral("%1%2%3%4%5")
                    .arg(provider.isKeyPressed(Qt::Key_Alt))
                    .arg(provider.isKeyPressed(Qt::Key_Meta))
                    .arg(provider.knowsKey(Qt::Key_Super_L))
                    .arg(provider.knowsKey(Qt::Key_Hyper_L))
                    .arg(provider.isButtonPressed(Qt::RightButton));
    };
    connect(&provider, &VelModifierKeyInfoProvider::keyPressed, this, look);
    connect(&provider, &VelModifierKeyInfoProvider::keyAdded, this, look);
    connect(&provider, &VelModifierKeyInfoProvider::keyRemoved, this, look);
    connect(&provider, &VelModifierKeyInfoProvider::buttonPressed, this, look);
    const auto pressed = VelModifierKeyInfoProvider::Pressed;
    if (writer == QLatin1String("keys")) {
        // One snapshot per key. Storing and signalling Alt before Meta was stored would give
        // "10010" first.
        provider.updateKeyStates({{Qt::Key_Alt, pressed}, {Qt::Key_Meta, pressed}});
        QCOMPARE(seen, (QStringList {QStringLiteral("11010"), QStringLiteral("11010")}));
    } else if (writer == QLatin1String("known")) {
        // The list replaces the known keys, so Hyper drops out by not being named. Were it removed
        // only after the additions were signalled, the first snapshots would show "00110".
        provider.setKnownKeys({Qt::Key_Super_L, Qt::Key_Alt});
        // Super added, Alt added, Hyper removed: all seen at once.
        QCOMPARE(seen, (QStringList {QStringLiteral("00100"), QStringLiteral("00100"), QStringLiteral("00100")}));
    } else {
        // The fourth digit is 1 because Hyper is still known. Storing the left button and
        // signalling it before the right one was stored would give "00010" first.
        provider.updateButtonStates({{Qt::LeftButton, true}, {Qt::RightButton, true}});
        QCOMPARE(seen, (QStringList {QStringLiteral("00011"), QStringLiteral("00011")}));
    }
}

// A receiver that delivers a newer state from inside a handler (a nested
// event loop does that) overtakes the signals still pending: they are
// dropped, and the last signal of each key matches the table.
void VelModifierKeyInfoProviderTest::overtakenChangeDropped()
{
    TestProvider provider;
    SignalLog log(&provider);
    bool nested = false;
    connect(&provider, &VelModifierKeyInfoProvider::keyPressed, this, [&](Qt::Key, bool pressed) {
        // The nested update emits keyPressed with false and so re-enters this handler; the
        // conditions keep the nesting to a single level.
        if (pressed && !nested) {
            nested = true;
            provider.updateKeyStates({{Qt::Key_Alt, VelModifierKeyInfoProvider::Nothing},
                                      {Qt::Key_Meta, VelModifierKeyInfoProvider::Nothing}});
        }
    });
    // The outer call stores both keys and signals Alt on. The handler then releases both, which
    // signals Alt off and Meta off. Back in the outer call, the pending "Meta on" no longer
    // matches the table and is dropped, so Meta shows an off entry with no on entry before it.
    provider.updateKeyStates(
        {{Qt::Key_Alt, VelModifierKeyInfoProvider::Pressed}, {Qt::Key_Meta, VelModifierKeyInfoProvider::Pressed}});
    QVERIFY(!provider.isKeyPressed(Qt::Key_Alt));
    QVERIFY(!provider.isKeyPressed(Qt::Key_Meta));
    QCOMPARE(log.entries,
             (QStringList {entry("pressed", Qt::Key_Alt, true), entry("pressed", Qt::Key_Alt, false),
                           entry("pressed", Qt::Key_Meta, false)}));
}

// keyStateChanged() comes once per key that changed, after the signals of
// its bits, and for a key removed while it was not Nothing.
void VelModifierKeyInfoProviderTest::oneStateSignalPerChange()
{
    TestProvider provider;
    SignalLog log(&provider);
    QStringList seen;
    connect(&provider, &VelModifierKeyInfoProvider::keyStateChanged, this, [&](Qt::Key key) {
        // Notes how many bit signals were logged before this one, which fixes the position of
        // keyStateChanged among them.
        seen << QStringLiteral("%1 after %2").arg(int(key), 0, 16).arg(log.entries.size());
    });
    provider.updateKeyStates(
        {{Qt::Key_Shift, VelModifierKeyInfoProvider::Pressed},
         {Qt::Key_Control, VelModifierKeyInfoProvider::Nothing},
         {Qt::Key_CapsLock, VelModifierKeyInfoProvider::Pressed | VelModifierKeyInfoProvider::Locked}});
    // Shift logs one entry and is reported after 1. Control does not change and is absent. Caps
    // Lock logs pressed and locked, so it is reported after 1 + 2 = 3.
    QCOMPARE(seen, (QStringList {QStringLiteral("1000020 after 1"), QStringLiteral("1000024 after 3")}));

    // Removing Caps Lock (locked) changes its state; Control was nothing and
    // stays nothing.
    seen.clear();
    log.entries.clear();
    provider.setKnownKeys({Qt::Key_Shift});
    // The two entries are the removals of Control and Caps Lock. The bits Caps Lock loses get no
    // pressed or locked signal of their own; keyStateChanged alone tells of them, after both
    // removals.
    QCOMPARE(log.entries.size(), 2);
    QCOMPARE(seen, (QStringList {QStringLiteral("1000024 after 2")}));
}

// A receiver that deletes the last object holding the provider (an info
// object deleted from its own signal) gets nothing more; the provider, held
// by the entry that feeds the writer, goes when that entry lets go.
void VelModifierKeyInfoProviderTest::deletedByReceiver_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("key states") << QStringLiteral("keys");
    QTest::newRow("known keys") << QStringLiteral("known");
    QTest::newRow("button states") << QStringLiteral("buttons");
}

void VelModifierKeyInfoProviderTest::deletedByReceiver()
{
    QFETCH(QString, writer);
    auto *provider = new TestProvider;
    // Becomes null when the provider is destroyed, which lets the test observe its lifetime
    // without holding it.
    const QPointer<VelModifierKeyInfoProvider> alive(provider);
    // Holds the provider as an info object does.
    struct Owner : QObject
    {
        explicit Owner(TestProvider *provider) : p(provider) { }
        // Released when the Owner is destroyed, so deleting the Owner gives up its hold on the
        // provider.
        const TestProvider::Holder p;
    };
    auto *owner = new Owner(provider);
    int emitted = 0;
    // Deletes the context object of its own connections, which cuts them. A second call would
    // delete the owner twice, so the test relies on nothing arriving after the first signal.
    const auto deleteOwner = [&] {
        ++emitted;
        delete owner;
    };
    connect(provider, &VelModifierKeyInfoProvider::keyPressed, owner, deleteOwner);
    connect(provider, &VelModifierKeyInfoProvider::keyLocked, owner, deleteOwner);
    connect(provider, &VelModifierKeyInfoProvider::keyAdded, owner, deleteOwner);
    connect(provider, &VelModifierKeyInfoProvider::buttonPressed, owner, deleteOwner);
    // Two bits on two keys leave further signals pending after the first one, both for the same
    // key and for the next.
    const auto all = VelModifierKeyInfoProvider::Pressed | VelModifierKeyInfoProvider::Locked;
    {
        // Has to be taken before the writer runs: once the handler has deleted the owner, this is
        // the only hold left, and it keeps the provider alive until the writer has returned.
        const TestProvider::Holder entry(provider);
        if (writer == QLatin1String("keys")) {
            provider->updateKeyStates({{Qt::Key_Alt, all}, {Qt::Key_Meta, all}});
        } else if (writer == QLatin1String("known")) {
            provider->setKnownKeys({Qt::Key_Alt, Qt::Key_Meta});
        } else {
            provider->updateButtonStates({{Qt::LeftButton, true}, {Qt::RightButton, true}});
        }
        QCOMPARE(emitted, 1);
        // Checked inside the scope, while the entry still holds the provider.
        QVERIFY(alive);
    }
    // No event loop runs in between, so the provider must be destroyed as soon as the last Holder
    // goes, not by a deferred deletion.
    QVERIFY(!alive);
}

// Runs with a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(VelModifierKeyInfoProviderTest)
#include "velmodifierkeyinfoprovidertest.moc"
