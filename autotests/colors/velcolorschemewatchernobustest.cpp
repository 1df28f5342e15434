// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include <VelColorSchemeWatcher>

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

// A watcher in a process whose session bus cannot be reached.
class VelColorSchemeWatcherNoBusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray tmp = qgetenv("SOLVANE_TEST_TMPDIR");
        QVERIFY(!tmp.isEmpty());
        // Must come before the first use of sessionBus(): Qt opens that shared connection once and
        // keeps it for the process, so an address set later would have no effect on the watcher.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + tmp + "/no-bus-here");
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }

    void noBus()
    {
        VelColorSchemeWatcher watcher;
        QSignalSpy spy(&watcher, &VelColorSchemeWatcher::systemPreferenceChanged);
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::NoPreference);
        // Delivers whatever the constructor may have left queued, so that a change signal arriving
        // late is counted too.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(VelColorSchemeWatcherNoBusTest)

#include "velcolorschemewatchernobustest.moc"
