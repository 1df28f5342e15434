// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velcolorschemewatcher_xdg_p.h"

#include <VelColorSchemeWatcher>
#include <VelDesktopAppearance>

#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using Preferences = QList<VelColorSchemeWatcher::ColorPreference>;

// The watcher against the desktop's own portal: xdg-desktop-portal with its
// GTK backend, started by D-Bus activation on the test's private bus, reading
// the GSettings key org.gnome.desktop.interface color-scheme.
class VelColorSchemeWatcherPortalTest : public QObject
{
    Q_OBJECT

private:
    static bool setColorScheme(const QString &value)
    {
        QProcess gsettings;
        gsettings.setProcessChannelMode(QProcess::ForwardedChannels);
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("color-scheme"), value});
        return gsettings.waitForFinished(30000) && gsettings.exitStatus() == QProcess::NormalExit &&
            gsettings.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal")) ||
            !QFileInfo::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk"))) {
            QSKIP("xdg-desktop-portal and xdg-desktop-portal-gtk are not installed");
        }
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a private session bus");
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GTK portal needs an X server");
        // Across processes only a real GSettings backend works (dconf here).
        qunsetenv("GSETTINGS_BACKEND");
        QVERIFY(setColorScheme(QStringLiteral("prefer-dark")));
        // The portal, its backend and the document portal start by activation
        // on the first read: on a loaded machine that takes longer than the
        // constructor's own wait, and the answer would come as a change.
        VelColorSchemeWatcherXDG::setStartupWait(60000);
    }

    void followsTheDesktop()
    {
        VelColorSchemeWatcher watcher;
        QCOMPARE(watcher.systemPreference(), VelColorSchemeWatcher::PreferDark);

        Preferences seen;
        connect(&watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, [&] {
            seen.append(watcher.systemPreference());
        });

        // Each change reaches the watcher twice, once under the GNOME namespace
        // and once under org.freedesktop.appearance; only the latter counts.
        QVERIFY(setColorScheme(QStringLiteral("prefer-light")));
        QTRY_COMPARE_WITH_TIMEOUT(seen.count(), 1, 20000);
        QVERIFY(setColorScheme(QStringLiteral("default")));
        QTRY_COMPARE_WITH_TIMEOUT(seen.count(), 2, 20000);
        QVERIFY(setColorScheme(QStringLiteral("prefer-dark")));
        QTRY_COMPARE_WITH_TIMEOUT(seen.count(), 3, 20000);
        QCOMPARE(seen,
                 (Preferences {VelColorSchemeWatcher::PreferLight, VelColorSchemeWatcher::NoPreference,
                               VelColorSchemeWatcher::PreferDark}));

        // A watcher created now reads the current value.
        QVERIFY(setColorScheme(QStringLiteral("prefer-light")));
        QTRY_COMPARE_WITH_TIMEOUT(seen.count(), 4, 20000);
        VelColorSchemeWatcher later;
        QCOMPARE(later.systemPreference(), VelColorSchemeWatcher::PreferLight);
        QCOMPARE(seen.count(), 4);
    }

    // The whole appearance from the same portal. Debian 12's portal (1.16)
    // and its GTK backend answer the colour scheme only, so the accent
    // colour, contrast and motion stay not set here; the test portal of
    // veldesktopappearancetest serves those.
    void appearanceOfTheDesktop()
    {
        QVERIFY(setColorScheme(QStringLiteral("prefer-dark")));
        VelDesktopAppearance appearance(VelColorSchemeWatcher::Wait);
        QCOMPARE(appearance.colorScheme(), VelColorSchemeWatcher::PreferDark);
        QVERIFY(!appearance.accentColor().isValid());
        QCOMPARE(appearance.contrast(), VelDesktopAppearance::Contrast::NoPreference);
        QCOMPARE(appearance.reducedMotion(), VelDesktopAppearance::Motion::NoPreference);

        QSignalSpy scheme(&appearance, &VelDesktopAppearance::colorSchemeChanged);
        QSignalSpy changed(&appearance, &VelDesktopAppearance::changed);
        QVERIFY(setColorScheme(QStringLiteral("prefer-light")));
        QTRY_COMPARE_WITH_TIMEOUT(scheme.count(), 1, 20000);
        QCOMPARE(appearance.colorScheme(), VelColorSchemeWatcher::PreferLight);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(VelColorSchemeWatcherPortalTest)

#include "velcolorschemewatcherportaltest.moc"
