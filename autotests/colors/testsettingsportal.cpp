// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A stand-in for the desktop portal's Settings interface, run as its own
// process on the test's private session bus.
//
//   testsettingsportal [--read MODE] [--hold] [--accent VALUE] [--contrast VALUE]
//                      [--motion VALUE] [--no-read-all] [--read-all-text]
//
// "Read" of color-scheme answers as the real portal does, a variant holding a
// variant holding the value, with the value MODE names: a VALUE (uint:0 by
// default); or flat:N, the unsigned N in a single variant; or "string" (the
// text "dark"), an error ("error") or an empty reply ("empty").
// A VALUE is uint:N, int:N, double:X, text:S (a string), bool:B, or a
// structure of doubles and unsigned integers: ddd:R,G,B, dd:R,G, dddd:R,G,B,A,
// ddu:R,G,N. accent-color, contrast and reduced-motion have the values the
// options give, and are missing without them: Read of a missing key answers
// the portal's "not found" error, as the real portal does.
// "ReadAll" answers with every key the portal has: color-scheme as MODE says
// (missing for an error or an empty reply), and the three others. With
// --no-read-all the portal has no ReadAll, as before the method existed; with
// --read-all-text it answers ReadAll with a text instead of a dictionary.
// With --hold, Read and ReadAll calls get no answer until the test asks for
// one. The test drives the portal through the interface
// org.solvane.test.PortalControl on the same object:
//   Emit(s namespace, s key, v value)  emits SettingChanged with these
//                                       arguments; a key of the appearance
//                                       namespace other than color-scheme
//                                       takes the value for later reads
//   ReadCount() -> u                    how many Read calls arrived
//   ReadAllCount() -> u                 how many ReadAll calls arrived
//   Answer()                            answers every call held so far
// "ready" is printed on standard output once the portal's name is owned.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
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
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

using Namespaces = QMap<QString, QVariantMap>;

// The value a VALUE of the usage above names; an invalid QVariant for none.
QVariant valueOf(const QString &spec)
{
    const int colon = spec.indexOf(QLatin1Char(':'));
    const QString type = spec.left(colon);
    const QString text = spec.mid(colon + 1);
    if (type == QLatin1String("uint")) {
        return QVariant::fromValue(text.toUInt());
    }
    if (type == QLatin1String("int")) {
        return QVariant::fromValue(text.toInt());
    }
    if (type == QLatin1String("double")) {
        return QVariant::fromValue(text.toDouble());
    }
    if (type == QLatin1String("text")) {
        return QVariant::fromValue(text);
    }
    if (type == QLatin1String("bool")) {
        return QVariant::fromValue(text == QLatin1String("true"));
    }
    if (!type.isEmpty() && type.count(QLatin1Char('d')) + type.count(QLatin1Char('u')) == type.size()) {
        const QStringList numbers = text.split(QLatin1Char(','));
        if (numbers.size() != type.size()) {
            return QVariant();
        }
        QDBusArgument structure;
        structure.beginStructure();
        for (int i = 0; i < type.size(); ++i) {
            if (type.at(i) == QLatin1Char('d')) {
                structure << numbers.at(i).toDouble();
            } else {
                structure << numbers.at(i).toUInt();
            }
        }
        structure.endStructure();
        return QVariant::fromValue(structure);
    }
    return QVariant();
}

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
    SettingsPortal(const QString &readMode, bool hold, const QVariantMap &values, bool readAll, bool readAllText)
        : m_readMode(readMode), m_hold(hold), m_values(values), m_readAll(readAll), m_readAllText(readAllText)
    { }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\">"
                              "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
                              "<method name=\"ReadAll\"><arg type=\"as\" direction=\"in\"/>"
                              "<arg type=\"a{sa{sv}}\" direction=\"out\"/></method>"
                              "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
                              "<arg type=\"v\"/></signal></interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        const bool read = message.member() == QLatin1String("Read");
        const bool readAll = message.member() == QLatin1String("ReadAll") && m_readAll;
        if (message.interface() == settingsInterface && (read || readAll)) {
            ++(read ? m_readCount : m_readAllCount);
            if (m_hold) {
                message.setDelayedReply(true);
                m_held.append(message);
            } else {
                connection.send(reply(message));
            }
            return true;
        }
        if (message.interface() == settingsInterface) {
            // As the real portal's D-Bus library answers a method it lacks
            // (QtDBus would say the whole interface is unknown).
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such method '%1'").arg(message.member())));
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("Emit")) {
            const QVariantList args = message.arguments();
            QDBusMessage signal =
                QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
            signal << args.value(0) << args.value(1) << args.value(2);
            connection.send(signal);
            if (args.value(0).toString() == appearance && args.value(1).toString() != colorScheme) {
                m_values.insert(args.value(1).toString(), args.value(2).value<QDBusVariant>().variant());
            }
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("Answer")) {
            for (const QDBusMessage &held : qAsConst(m_held)) {
                connection.send(reply(held));
            }
            m_held.clear();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("ReadCount")) {
            connection.send(message.createReply(QVariant::fromValue(m_readCount)));
            return true;
        }
        if (message.interface() == controlInterface && message.member() == QLatin1String("ReadAllCount")) {
            connection.send(message.createReply(QVariant::fromValue(m_readAllCount)));
            return true;
        }
        return false;
    }

private:
    QDBusMessage reply(const QDBusMessage &message) const
    {
        if (message.member() == QLatin1String("ReadAll")) {
            return readAllReply(message);
        }
        const QString nameSpace = message.arguments().value(0).toString();
        const QString key = message.arguments().value(1).toString();
        if (nameSpace == appearance && key != colorScheme) {
            if (!m_values.contains(key)) {
                return notFound(message);
            }
            const QDBusVariant inner(m_values.value(key));
            return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner))));
        }
        return readReply(message);
    }

    static QDBusMessage notFound(const QDBusMessage &message)
    {
        return message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                        QStringLiteral("Requested setting not found"));
    }

    QDBusMessage readAllReply(const QDBusMessage &message) const
    {
        if (m_readAllText) {
            return message.createReply(QVariant::fromValue(QStringLiteral("dark")));
        }
        QVariantMap values = m_values;
        if (m_readMode == QLatin1String("string")) {
            values.insert(colorScheme, QStringLiteral("dark"));
        } else if (m_readMode.startsWith(QLatin1String("flat:"))) {
            values.insert(colorScheme, QVariant::fromValue(m_readMode.mid(5).toUInt()));
        } else if (valueOf(m_readMode).isValid()) {
            values.insert(colorScheme, valueOf(m_readMode));
        }
        Namespaces namespaces;
        if (message.arguments().value(0).toStringList().contains(appearance)) {
            namespaces.insert(appearance, values);
        }
        return message.createReply(QVariant::fromValue(namespaces));
    }

    QDBusMessage readReply(const QDBusMessage &message) const
    {
        if (m_readMode == QLatin1String("error")) {
            return notFound(message);
        }
        if (m_readMode == QLatin1String("empty")) {
            return message.createReply();
        }
        if (m_readMode == QLatin1String("string")) {
            const QDBusVariant inner(QStringLiteral("dark"));
            return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner))));
        }
        if (m_readMode.startsWith(QLatin1String("flat:"))) {
            return message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_readMode.mid(5).toUInt()))));
        }
        QVariant value = valueOf(m_readMode);
        if (!value.isValid()) {
            value = QVariant::fromValue(0u);
        }
        return message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))));
    }

    QString m_readMode;
    bool m_hold;
    // The keys other than color-scheme that the portal has, with their values.
    QVariantMap m_values;
    bool m_readAll;
    bool m_readAllText;
    uint m_readCount = 0;
    uint m_readAllCount = 0;
    QList<QDBusMessage> m_held;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption readOption(QStringLiteral("read"), QStringLiteral("How Read answers."),
                                        QStringLiteral("mode"), QStringLiteral("uint:0"));
    const QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Answer Read only when asked to."));
    const QCommandLineOption accentOption(QStringLiteral("accent"), QStringLiteral("The accent-color value."),
                                          QStringLiteral("value"));
    const QCommandLineOption contrastOption(QStringLiteral("contrast"), QStringLiteral("The contrast value."),
                                            QStringLiteral("value"));
    const QCommandLineOption motionOption(QStringLiteral("motion"), QStringLiteral("The reduced-motion value."),
                                          QStringLiteral("value"));
    const QCommandLineOption noReadAllOption(QStringLiteral("no-read-all"), QStringLiteral("Lack ReadAll."));
    const QCommandLineOption readAllTextOption(QStringLiteral("read-all-text"),
                                               QStringLiteral("Answer ReadAll with a text."));
    parser.addOptions(
        {readOption, holdOption, accentOption, contrastOption, motionOption, noReadAllOption, readAllTextOption});
    parser.process(app);
    qDBusRegisterMetaType<Namespaces>();

    QVariantMap values;
    const std::pair<const QCommandLineOption &, QString> keys[] = {
        {accentOption, QStringLiteral("accent-color")},
        {contrastOption, QStringLiteral("contrast")},
        {motionOption, QStringLiteral("reduced-motion")},
    };
    for (const auto &[option, key] : keys) {
        if (parser.isSet(option)) {
            const QVariant value = valueOf(parser.value(option));
            if (!value.isValid()) {
                std::fprintf(stderr, "not a value: %s\n", qPrintable(parser.value(option)));
                return 1;
            }
            values.insert(key, value);
        }
    }

    // Stop cleanly on SIGTERM so the bus name is released at once.
    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier terminateNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminateNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);

    SettingsPortal portal(parser.value(readOption), parser.isSet(holdOption), values, !parser.isSet(noReadAllOption),
                          parser.isSet(readAllTextOption));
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
