// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A stand-in for the desktop portal's Settings interface, run as its own
// process on the test's private session bus.
//
//   testsettingsportal [--read MODE] [--hold]
//
// "Read" answers as the real portal does, a variant holding a variant holding
// the value, with the value MODE names: uint:N (the default, uint:0), int:N,
// double:X, text:S (a string), bool:B; or flat:N, the unsigned N in a single
// variant; or "string" (the text "dark"), an error ("error") or an empty reply
// ("empty"). With --hold, Read calls get no answer until the test asks for
// one. The test drives the portal through the interface
// org.solvane.test.PortalControl on the same object:
//   Emit(s namespace, s key, v value)  emits SettingChanged with these arguments
//   ReadCount() -> u                    how many Read calls arrived
//   Answer()                            answers every Read held so far
// "ready" is printed on standard output once the portal's name is owned.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString controlInterface = QStringLiteral("org.solvane.test.PortalControl");

int signalPipe[2];

void onTerminate(int)
{
    const char byte = 0;
    (void)::write(signalPipe[1], &byte, 1);
}
} // namespace

class SettingsPortal : public QDBusVirtualObject
{
public:
    SettingsPortal(const QString &readMode, bool hold) : m_readMode(readMode), m_hold(hold) { }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\">"
                              "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
                              "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
                              "<arg type=\"v\"/></signal></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        if (message.interface() == settingsInterface && message.member() == QLatin1String("Read")) {
            ++m_readCount;
            if (m_hold) {
                message.setDelayedReply(true);
                m_held.append(message);
            } else {
                connection.send(readReply(message));
            }
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("Emit")) {
            const QVariantList args = message.arguments();
            QDBusMessage signal =
                QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
            signal << args.value(0) << args.value(1) << args.value(2);
            connection.send(signal);
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("Answer")) {
            for (const QDBusMessage &read : qAsConst(m_held)) {
                connection.send(readReply(read));
            }
            m_held.clear();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("ReadCount")) {
            connection.send(message.createReply(QVariant::fromValue(m_readCount)));
            return true;
        }
        return false;
    }

private:
    QDBusMessage readReply(const QDBusMessage &message) const
    {
        if (m_readMode == QLatin1String("error")) {
            return message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                            QStringLiteral("Requested setting not found"));
        }
        if (m_readMode == QLatin1String("empty")) {
            return message.createReply();
        }
        if (m_readMode == QLatin1String("string")) {
            const QDBusVariant inner(QStringLiteral("dark"));
            return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner))));
        }
        const int colon = m_readMode.indexOf(QLatin1Char(':'));
        const QString type = m_readMode.left(colon);
        const QString text = m_readMode.mid(colon + 1);
        QVariant value;
        if (type == QLatin1String("int")) {
            value = QVariant::fromValue(text.toInt());
        } else if (type == QLatin1String("double")) {
            value = QVariant::fromValue(text.toDouble());
        } else if (type == QLatin1String("text")) {
            value = QVariant::fromValue(text);
        } else if (type == QLatin1String("bool")) {
            value = QVariant::fromValue(text == QLatin1String("true"));
        } else if (type == QLatin1String("flat")) {
            return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(text.toUInt()))));
        } else {
            value = QVariant::fromValue(text.toUInt());
        }
        return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))));
    }

    QString m_readMode;
    bool m_hold;
    uint m_readCount = 0;
    QList<QDBusMessage> m_held;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption readOption(QStringLiteral("read"), QStringLiteral("How Read answers."),
                                        QStringLiteral("mode"), QStringLiteral("uint:0"));
    const QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Answer Read only when asked to."));
    parser.addOption(readOption);
    parser.addOption(holdOption);
    parser.process(app);

    // Stop cleanly on SIGTERM so the bus name is released at once.
    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier terminateNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminateNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);

    SettingsPortal portal(parser.value(readOption), parser.isSet(holdOption));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(portalPath, &portal)) {
        std::fprintf(stderr, "cannot register the portal object\n");
        return 1;
    }
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "cannot own the portal name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    bus.unregisterObject(portalPath);
    return status;
}
