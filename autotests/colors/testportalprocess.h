// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TESTPORTALPROCESS_H
#define TESTPORTALPROCESS_H

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QString>
#include <QVariant>

namespace {
// Starts and stops a portal process for a test and controls it over the session bus. start() must
// succeed before the other calls can reach that portal; emitSetting(), answer() and the counters
// then block on a D-Bus call to its control interface. The destructor stops the process.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One SettingChanged the test portal is asked to emit.
struct Setting
{
    QString nameSpace;
    QString key;
    QVariant value;
};
} // namespace

// The test portal process (testsettingsportal.cpp) on the private session bus.
class TestPortal
{
public:
    ~TestPortal() { stop(); }

    // With hold, Read gets its answer only from answer(). options are
    // further options of the portal (the values of the other keys).
    bool start(const QString &readMode, bool hold = false, const QStringList &options = {})
    {
        m_process.setProgram(QStringLiteral(TEST_SETTINGS_PORTAL));
        QStringList arguments {QStringLiteral("--read"), readMode};
        if (hold) {
            arguments << QStringLiteral("--hold");
        }
        arguments << options;
        m_process.setArguments(arguments);
        // Only standard error is passed on; standard output stays readable here for the "ready"
        // line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted()) {
            return false;
        }
        // Output may arrive in pieces, so wait for a whole line; the ten seconds apply to each
        // wait, not to the total.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                return false;
            }
        }
        return m_process.readLine() == "ready\n";
    }

    void stop()
    {
        // Waiting for the exit lets the portal give up its bus name before another one is started.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished();
        }
    }

    bool emitSetting(const Setting &setting)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, portalPath, QStringLiteral("org.solvane.test.PortalControl"), QStringLiteral("Emit"));
        // The QDBusVariant wrapper makes the third argument a D-Bus variant, whatever type the
        // value has.
        call << setting.nameSpace << setting.key << QVariant::fromValue(QDBusVariant(setting.value));
        // The portal sends the signal before this reply, so on true it has already been sent.
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    bool answer()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, portalPath, QStringLiteral("org.solvane.test.PortalControl"), QStringLiteral("Answer"));
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    uint readCount() { return count(QStringLiteral("ReadCount")); }
    uint readAllCount() { return count(QStringLiteral("ReadAllCount")); }

private:
    // A failed call also gives 0, so 0 alone doesn't prove that no read arrived.
    uint count(const QString &method)
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, portalPath, QStringLiteral("org.solvane.test.PortalControl"), method);
        const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call);
        return reply.isValid() ? reply.value() : 0;
    }

    QProcess m_process;
};

#endif
