// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "scopedsetting.h"
#include "testportalprocess.h"
#include "velcolorschemewatcher_xdg_p.h"

#include <VelColorSchemeWatcher>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Preferences = QList<VelColorSchemeWatcher::ColorPreference>;
// QTest data columns hold values of registered metatypes only, so the list types used as columns
// are declared here and below.
Q_DECLARE_METATYPE(Preferences)

namespace {
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
// QTest::ignoreMessage compares the whole text, so this has to match the watcher's warning to the
// letter once %1 is filled in.
const QString warning = QStringLiteral("Unhandled org.freedesktop.appearance color-scheme value %1");

// The logging category of every message while one lives, each message then
// passed on to the handler before (QtTest's, which checks ignoreMessage()).
class MessageCategories
{
public:
    MessageCategories()
    {
        s_categories = &categories;
        s_previous = qInstallMessageHandler(record);
    }
    ~MessageCategories()
    {
        qInstallMessageHandler(s_previous);
        s_categories = nullptr;
    }
    Q_DISABLE_COPY(MessageCategories)

    QStringList categories;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_categories->append(QString::fromUtf8(context.category));
        s_previous(type, context, message);
    }

    static QStringList *s_categories;
    static QtMessageHandler s_previous;
};
QStringList *MessageCategories::s_categories = nullptr;
QtMessageHandler MessageCategories::s_previous = nullptr;

} // namespace
Q_DECLARE_METATYPE(QList<Setting>)

// Records the preference at every change signal of a watcher.
class Recorder
{
public:
    // The watcher is the context of the connection, so the connection ends with the watcher and
    // not with the recorder. A recorder must therefore still exist whenever its watcher emits.
    explicit Recorder(VelColorSchemeWatcher *watcher)
    {
        // The value comes from the getter during the signal, which also checks that the watcher
        // updates its state before it emits.
        QObject::connect(watcher, &VelColorSchemeWatcher::systemPreferenceChanged, watcher, [this, watcher] {
            seen.append(watcher->systemPreference());
        });
    }
    // In order of arrival. The value read by the constructor is missing here, because a recorder
    // can connect only after construction.
    Preferences seen;
};

// The constructor's wait for the portal, for one test, the previous one
// restored after: short where the portal is made to answer late.
using StartupWait =
    ScopedSetting<int, &VelColorSchemeWatcherXDG::startupWait, &VelColorSchemeWatcherXDG::setStartupWait, 100>;

// The value has to stay an unsigned integer. A plain int such as 1 would reach the watcher as a
// signed number, which counts as 0.
static Setting scheme(uint value)
{
    return {appearance, colorScheme, QVariant::fromValue(value)};
}

class VelColorSchemeWatcherTest : public QObject
{
    Q_OBJECT

private:
    // Asks the bus at the moment of the call, so the answer can change as a portal starts or goes
    // away.
    static bool portalOnBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(portalService); }

    // Fence signals received from the portal's service name, and SettingChanged signals received
    // from any sender. Tests compare them with a value taken earlier, never with a fixed total.
    int m_fences = 0;
    int m_anySignals = 0;

    // Makes the portal emit a setting the watcher ignores and waits until the
    // test itself has received it. Signals of one sender arrive in order and
    // are handed to the receivers of one connection in order, so by then the
    // watcher has handled everything the portal sent before.
    void fence(TestPortal &portal)
    {
        // Taken before the emission, so that the wait below is for this fence and not for an
        // earlier one.
        const int fences = m_fences;
        QVERIFY(portal.emitSetting({QStringLiteral("org.solvane.test.fence"), QStringLiteral("fence"), 0u}));
        // The waiting runs the event loop, and that is also what lets the watcher receive its
        // signals.
        QTRY_COMPARE(m_fences, fences + 1);
    }

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &, const QDBusVariant &)
    {
        if (nameSpace == QLatin1String("org.solvane.test.fence")) {
            ++m_fences;
        }
    }

    // QtDBus lets a slot take fewer arguments than the signal carries, so this one counts signals
    // whatever their content.
    void onAnySettingChanged() { ++m_anySignals; }

    void initTestCase()
    {
        // Qt 6's QtDBus connects the QDBusVariant slot below only once the type is registered.
        qRegisterMetaType<QDBusVariant>();
        QVERIFY(QDBusConnection::sessionBus().connect(
            QString(), portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
            this, SLOT(onAnySettingChanged())));
        QVERIFY(QDBusConnection::sessionBus().connect(
            portalService, portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
            QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant))));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a private session bus");
        QVERIFY(!portalOnBus());
        qRegisterMetaType<VelColorSchemeWatcher::ColorPreference>();
        // However slow the machine, a portal that answers at once is answered
        // within the constructor: the tests of a late answer shorten it.
        VelColorSchemeWatcherXDG::setStartupWait(60000);
    }

    // Runs after each test and each data row, when the local TestPortal has been destroyed. The
    // bus may notice that a little later, and the next portal needs the name to be free.
    void cleanup() { QTRY_VERIFY(!portalOnBus()); }

    // valueToKey returns null for a value unknown to the meta-object, so this fails both for a
    // renamed enumerator and for an unregistered one.
    void preferenceNames()
    {
        const QMetaEnum e = QMetaEnum::fromType<VelColorSchemeWatcher::ColorPreference>();
        QCOMPARE(e.valueToKey(VelColorSchemeWatcher::NoPreference), "NoPreference");
        QCOMPARE(e.valueToKey(VelColorSchemeWatcher::PreferDark), "PreferDark");
        QCOMPARE(e.valueToKey(VelColorSchemeWatcher::PreferLight), "PreferLight");
    }

    // The read mode names the type and value of the portal's reply, as in "uint:1". The expected
    // list holds only changes after construction, and the warnings column counts those of the read
    // and of the signals together.
    void changes_data()
    {
        QTest::addColumn<QString>("readMode");
        QTest::addColumn<int>("initial");
        QTest::addColumn<QList<Setting>>("settings");
        QTest::addColumn<Preferences>("expected");
        QTest::addColumn<int>("warnings");

        using W = VelColorSchemeWatcher;
        const QString gnome = QStringLiteral("org.gnome.desktop.interface");

        QTest::newRow("read dark") << "uint:1" << int(W::PreferDark) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("read light") << "uint:2" << int(W::PreferLight) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("read no preference")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        // 7 is outside the known values 0 to 2, so it gives no preference and one warning.
        QTest::newRow("read 7") << "uint:7" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 1;
        QTest::newRow("dark to light") << "uint:1" << int(W::PreferDark) << QList<Setting> {scheme(2)}
                                       << Preferences {W::PreferLight} << 0;
        // The second 2 changes nothing, so light is recorded once.
        QTest::newRow("repeated value") << "uint:1" << int(W::PreferDark) << QList<Setting> {scheme(2), scheme(2)}
                                        << Preferences {W::PreferLight} << 0;
        QTest::newRow("value equal to the read one")
            << "uint:1" << int(W::PreferDark) << QList<Setting> {scheme(1)} << Preferences {} << 0;
        QTest::newRow("other key") << "uint:1" << int(W::PreferDark)
                                   << QList<Setting> {{appearance, QStringLiteral("accent-color"), 2u}}
                                   << Preferences {} << 0;
        QTest::newRow("other namespace") << "uint:1" << int(W::PreferDark) << QList<Setting> {{gnome, colorScheme, 2u}}
                                         << Preferences {} << 0;
        // Namespaces are compared with case, so the capital A makes this a foreign setting.
        QTest::newRow("namespace differing in case")
            << "uint:1" << int(W::PreferDark)
            << QList<Setting> {{QStringLiteral("org.freedesktop.Appearance"), colorScheme, 2u}} << Preferences {} << 0;
        QTest::newRow("7 while dark") << "uint:1" << int(W::PreferDark) << QList<Setting> {scheme(7)}
                                      << Preferences {W::NoPreference} << 1;
        // The preference stays as it was, so there is no change signal, yet the warning is still
        // due.
        QTest::newRow("7 without preference")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {scheme(7)} << Preferences {} << 1;
        // Six emissions give three records: 1 dark, 1 repeated, 2 light, a foreign namespace
        // ignored, 0 no preference, 0 repeated.
        QTest::newRow("sequence") << "uint:0" << int(W::NoPreference)
                                  << QList<Setting> {scheme(1), scheme(1), scheme(2), {gnome, colorScheme, 1u},
                                                     scheme(0), scheme(0)}
                                  << Preferences {W::PreferDark, W::PreferLight, W::NoPreference} << 0;
        QTest::newRow("error reply, then a change")
            << "error" << int(W::NoPreference) << QList<Setting> {scheme(2)} << Preferences {W::PreferLight} << 0;
        QTest::newRow("empty reply") << "empty" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("string reply") << "string" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;

        // Only an unsigned integer in the variant of the variant is a value of
        // the setting; anything else counts as 0, with no warning.
        QTest::newRow("read text 1") << "text:1" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("read double 1.9") << "double:1.9" << int(W::NoPreference) << QList<Setting> {} << Preferences {}
                                         << 0;
        QTest::newRow("read signed 1") << "int:1" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("read true") << "bool:true" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("read 1 in a single variant")
            << "flat:1" << int(W::NoPreference) << QList<Setting> {} << Preferences {} << 0;
        QTest::newRow("changed to text 2")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {{appearance, colorScheme, QStringLiteral("2")}}
            << Preferences {} << 0;
        QTest::newRow("changed to double 1.9")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {{appearance, colorScheme, 1.9}} << Preferences {}
            << 0;
        QTest::newRow("changed to signed 1")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {{appearance, colorScheme, 1}} << Preferences {} << 0;
        // The rows above start at 0 and cannot tell an ignored value from one that counts as 0.
        // Starting from dark, the difference shows as a change to no preference.
        QTest::newRow("text while dark counts as 0")
            << "uint:1" << int(W::PreferDark) << QList<Setting> {{appearance, colorScheme, QStringLiteral("1")}}
            << Preferences {W::NoPreference} << 0;
        // 2.0 counts as 0 and changes nothing, so only the unsigned 2 is recorded.
        QTest::newRow("double, then a real value")
            << "uint:0" << int(W::NoPreference) << QList<Setting> {{appearance, colorScheme, 2.0}, scheme(2)}
            << Preferences {W::PreferLight} << 0;
    }

    void changes()
    {
        QFETCH(QString, readMode);
        QFETCH(int, initial);
        QFETCH(QList<Setting>, settings);
        QFETCH(Preferences, expected);
        QFETCH(int, warnings);

        TestPortal portal;
        QVERIFY(portal.start(readMode));
        for (int i = 0; i < warnings; ++i) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.arg(7)));
        }
        const MessageCategories messages;

        VelColorSchemeWatcher watcher;
        Recorder recorder(&watcher);
        QCOMPARE(int(watcher.systemPreference()), initial);
        QCOMPARE(portal.readCount(), 1u);

        for (const Setting &setting : qAsConst(settings)) {
            QVERIFY(portal.emitSetting(setting));
        }
        fence(portal);
        QCOMPARE(recorder.seen, expected);
        // The watcher's warnings are the library's, in its own category.
        QStringList categories;
        for (int i = 0; i < warnings; ++i) {
            categories << QStringLiteral("solvane");
        }
        QCOMPARE(messages.categories, categories);
    }

    // A portal that does not answer costs the constructor a short wait, not
    // the bus's call timeout; its answer, when it comes, arrives as a change.
    void slowPortal()
    {
        const StartupWait wait;
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), true));

        // A Read with the bus's own call timeout (25 s), made first, is still
        // waiting when the constructor comes back: the constructor stopped at
        // its own deadline. Qt's D-Bus thread ends that call even while this
        // thread is blocked.
        QDBusMessage read = QDBusMessage::createMethodCall(
            portalService, portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        read << appearance << colorScheme;
        const QDBusPendingCall busTimeout = QDBusConnection::sessionBus().asyncCall(read);
        QTRY_COMPARE(portal.readCount(), 1u);
        VelColorSchemeWatcher watcher;
        QVERIFY(!busTimeout.isFinished());
        Recorder recorder(&watcher);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);
        QVERIFY(portal.readCount() >= 2u);

        QVERIFY(portal.answer());
        QTRY_COMPARE(recorder.seen, Preferences {VelColorSchemeWatcher::PreferDark});
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::PreferDark);
        fence(portal);
        QCOMPARE(recorder.seen, Preferences {VelColorSchemeWatcher::PreferDark});
    }

    // Created without waiting, the watcher is there while the portal still
    // holds its answer; the answer then arrives as one change, or as none
    // when it is no preference.
    void dontWait_data()
    {
        QTest::addColumn<QString>("readMode");
        QTest::addColumn<Preferences>("expected");
        QTest::newRow("dark") << "uint:1" << Preferences {VelColorSchemeWatcher::PreferDark};
        QTest::newRow("light") << "uint:2" << Preferences {VelColorSchemeWatcher::PreferLight};
        QTest::newRow("no preference") << "uint:0" << Preferences {};
    }

    void dontWait()
    {
        QFETCH(QString, readMode);
        QFETCH(Preferences, expected);
        TestPortal portal;
        QVERIFY(portal.start(readMode, true));

        // The portal answers only when the test asks it to, below. A
        // constructor that waited would come back only at its deadline (the
        // test case's, a minute), with its read timed out and asked again.
        VelColorSchemeWatcher watcher(VelColorSchemeWatcher::DontWait);
        Recorder recorder(&watcher);
        QSignalSpy changed(&watcher, &VelColorSchemeWatcher::systemPreferenceChanged);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);
        // The watcher's read reached the portal, which holds it.
        QTRY_COMPARE(portal.readCount(), 1u);
        fence(portal);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);
        QCOMPARE(changed.count(), 0);

        QVERIFY(portal.answer());
        if (!expected.isEmpty()) {
            QTRY_COMPARE(recorder.seen, expected);
        }
        fence(portal);
        QCOMPARE(recorder.seen, expected);
        QCOMPARE(changed.count(), expected.size());
        // One read, never a second one after a timeout.
        QCOMPARE(portal.readCount(), 1u);
    }

    // The property a binding follows is systemPreference(), with its signal.
    void property()
    {
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1")));
        VelColorSchemeWatcher watcher;
        const QMetaProperty property =
            watcher.metaObject()->property(watcher.metaObject()->indexOfProperty("systemPreference"));
        QVERIFY(property.isValid());
        QVERIFY(property.hasNotifySignal());
        QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(&VelColorSchemeWatcher::systemPreferenceChanged));
        QCOMPARE(property.read(&watcher).value<VelColorSchemeWatcher::ColorPreference>(),
                 VelColorSchemeWatcher::PreferDark);
        QVERIFY(!property.isWritable());

        QSignalSpy changed(&watcher, &VelColorSchemeWatcher::systemPreferenceChanged);
        QVERIFY(portal.emitSetting(scheme(2)));
        QVERIFY(changed.wait());
        QCOMPARE(property.read(&watcher).value<VelColorSchemeWatcher::ColorPreference>(),
                 VelColorSchemeWatcher::PreferLight);
    }

    // A change that the portal signals before its late answer arrives is the
    // newer news: the answer does not undo it.
    void changeBeforeLateAnswer()
    {
        const StartupWait wait;
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), true));
        VelColorSchemeWatcher watcher;
        Recorder recorder(&watcher);
        QVERIFY(portal.emitSetting(scheme(2)));
        fence(portal);
        QCOMPARE(recorder.seen, Preferences {VelColorSchemeWatcher::PreferLight});

        QVERIFY(portal.answer());
        fence(portal);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::PreferLight);
        QCOMPARE(recorder.seen, Preferences {VelColorSchemeWatcher::PreferLight});
    }

    // The late answer may come after the watcher is gone.
    void lateAnswerAfterDestruction()
    {
        const StartupWait wait;
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1"), true));
        auto watcher = std::make_unique<VelColorSchemeWatcher>();
        QSignalSpy destroyed(watcher.get(), &QObject::destroyed);
        watcher.reset();
        QCOMPARE(destroyed.count(), 1);
        QVERIFY(portal.answer());
        fence(portal);
        // Another watcher still reads the portal.
        VelColorSchemeWatcher other;
        QVERIFY(portal.answer());
        QTRY_COMPARE(other.systemPreference(), VelColorSchemeWatcher::PreferDark);
    }

    void independentWatchers()
    {
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:2")));
        VelColorSchemeWatcher first;
        // The second watcher is both a child of the first and owned by the pointer. This works
        // because the pointer is declared later and so deletes it first, which also removes it
        // from its parent.
        auto second = std::make_unique<VelColorSchemeWatcher>(&first);
        QCOMPARE(second->parent(), &first);
        // Each watcher reads for itself; the value is not shared between them.
        QCOMPARE(portal.readCount(), 2u);
        QSignalSpy firstSpy(&first, &VelColorSchemeWatcher::systemPreferenceChanged);
        QSignalSpy secondSpy(second.get(), &VelColorSchemeWatcher::systemPreferenceChanged);

        QVERIFY(portal.emitSetting(scheme(1)));
        QVERIFY(firstSpy.wait());
        // The first spy's wait may end before the second watcher has handled the same signal.
        QTRY_COMPARE(secondSpy.count(), 1);
        QCOMPARE(firstSpy.count(), 1);
        QCOMPARE(first.systemPreference(), VelColorSchemeWatcher::PreferDark);
        QCOMPARE(second->systemPreference(), VelColorSchemeWatcher::PreferDark);

        // A destroyed watcher stops listening; the other one goes on.
        second.reset();
        QVERIFY(portal.emitSetting(scheme(0)));
        QVERIFY(firstSpy.wait());
        QCOMPARE(first.systemPreference(), VelColorSchemeWatcher::NoPreference);
    }

    void noPortal()
    {
        QVERIFY(!portalOnBus());
        VelColorSchemeWatcher watcher;
        Recorder recorder(&watcher);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);

        // A portal that appears later is followed from then on.
        TestPortal portal;
        QVERIFY(portal.start(QStringLiteral("uint:1")));
        // The new portal offers 1, but its arrival alone does not make the watcher read again.
        // Only the change to 2 counts.
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);
        QVERIFY(portal.emitSetting(scheme(2)));
        fence(portal);
        QCOMPARE(recorder.seen, Preferences {VelColorSchemeWatcher::PreferLight});
    }

    void signalFromAnotherSender_data()
    {
        QTest::addColumn<bool>("portalFirst");
        QTest::newRow("while the portal runs") << true;
        // The watcher knows no owner of the portal's name yet.
        QTest::newRow("before the portal starts") << false;
    }

    void signalFromAnotherSender()
    {
        QFETCH(bool, portalFirst);
        TestPortal portal;
        if (portalFirst) {
            QVERIFY(portal.start(QStringLiteral("uint:1")));
        }
        VelColorSchemeWatcher watcher;
        Recorder recorder(&watcher);

        // The same signal sent by a client that is not the portal is not a
        // setting of the desktop.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        QVERIFY(other.isConnected());
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << appearance << colorScheme << QVariant::fromValue(QDBusVariant(2u));
        const int before = m_anySignals;
        QVERIFY(other.send(signal));
        QTRY_COMPARE(m_anySignals, before + 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));

        if (!portalFirst) {
            QVERIFY(portal.start(QStringLiteral("uint:1")));
        }
        fence(portal);
        QCOMPARE(recorder.seen, Preferences {});
    }
};

QTEST_GUILESS_MAIN(VelColorSchemeWatcherTest)

#include "velcolorschemewatchertest.moc"
