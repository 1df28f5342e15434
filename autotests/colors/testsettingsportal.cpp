// A stand-in for the desktop portal's Settings interface, run as its own
// process on the test's private session bus.
//
//   testsettingsportal [--read uint:N | error | empty | string]
//
// "Read" answers as the real portal does (a variant holding a variant holding
// the unsigned value N, default 0), or with an error, an empty reply, or a
// string instead of a number. The test drives it through the interface
// org.solvane.test.PortalControl on the same object:
//   Emit(s namespace, s key, v value)  emits SettingChanged with these arguments
//   ReadCount() -> u                    how many Read calls were answered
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
    explicit SettingsPortal(const QString &readMode) : m_readMode(readMode) { }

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
            connection.send(readReply(message));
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
        const uint value = m_readMode.mid(5).toUInt();
        const QDBusVariant inner(QVariant::fromValue(value));
        return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner))));
    }

    QString m_readMode;
    uint m_readCount = 0;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption readOption(QStringLiteral("read"), QStringLiteral("How Read answers."),
                                        QStringLiteral("mode"), QStringLiteral("uint:0"));
    parser.addOption(readOption);
    parser.process(app);

    // Stop cleanly on SIGTERM so the bus name is released at once.
    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier terminateNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminateNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);

    SettingsPortal portal(parser.value(readOption));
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
