// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A process that loads the library only after its application object exists
// gets the help: handler registered at load time. The test links Qt only and
// loads the library itself.
#include "stubprograms.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

#include <dlfcn.h>

class VelUrlHandlerLateLoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registersWhenLoaded();

private:
    StubPrograms m_stubs;
};

void VelUrlHandlerLateLoadTest::registersWhenLoaded()
{
    QVERIFY(m_stubs.add(QStringLiteral("lectorn")));
    m_stubs.setPath({QStringLiteral("lectorn")});
    QCoreApplication::setApplicationName(QStringLiteral("lateapp"));
    const QUrl handbook(QStringLiteral("help:/"));

    // Nothing handles help: yet; the offscreen platform's opener declines.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support QPlatformServices::openUrl() for 'help:/'.");
    QVERIFY(!QDesktopServices::openUrl(handbook));
    QVERIFY(!m_stubs.hasRun(QStringLiteral("lectorn")));

    // Deliberately never unloaded: the handler lives as long as the library.
    QVERIFY2(dlopen(SOLVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL), dlerror());

    QVERIFY(QDesktopServices::openUrl(handbook));
    QVERIFY(m_stubs.waitForRun(QStringLiteral("lectorn")));
    QCOMPARE(m_stubs.runs(QStringLiteral("lectorn")), QList<QStringList> {{QStringLiteral("help:lateapp")}});
}

QTEST_MAIN(VelUrlHandlerLateLoadTest)

#include "velurlhandlerlateloadtest.moc"
