#include "velcolorschemewatcher_xdg.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>

namespace {
const QLatin1String portalService("org.freedesktop.portal.Desktop");
const QLatin1String portalPath("/org/freedesktop/portal/desktop");
const QLatin1String settingsInterface("org.freedesktop.portal.Settings");
const QLatin1String appearanceNamespace("org.freedesktop.appearance");
const QLatin1String colorSchemeKey("color-scheme");
} // namespace

VelColorSchemeWatcherXDG::VelColorSchemeWatcherXDG()
{
    // Qt 6's QtDBus connects a slot taking a QDBusVariant only once the type
    // is registered; without it the connection fails without a word.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Connected before the read, so a change between the two is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(slotSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << QString(appearanceNamespace) << QString(colorSchemeKey);
    const QDBusMessage reply = bus.call(message);
    // When the portal was not running, the read has just started it by bus
    // activation. The connection above was made while the portal's name had
    // no owner, and QtDBus then drops the portal's signals: connect again now
    // that the owner exists.
    bus.disconnect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                   SLOT(slotSettingChanged(QString, QString, QDBusVariant)));
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(slotSettingChanged(QString, QString, QDBusVariant)));

    // No bus, no portal, an error or an empty answer all leave NoPreference.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return;
    }
    // The answer is a variant holding a variant holding the value.
    const QVariant outer = qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    const uint value = qdbus_cast<QDBusVariant>(outer).variant().toUInt();
    m_preference = fdoToInternal(value);
}

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcherXDG::systemPreference() const
{
    return m_preference;
}

void VelColorSchemeWatcherXDG::slotSettingChanged(const QString &nameSpace, const QString &key,
                                                  const QDBusVariant &value)
{
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    const VelColorSchemeWatcher::ColorPreference preference = fdoToInternal(value.variant().toUInt());
    if (preference == m_preference) {
        return;
    }
    m_preference = preference;
    Q_EMIT systemPreferenceChanged();
}

VelColorSchemeWatcher::ColorPreference VelColorSchemeWatcherXDG::fdoToInternal(uint value) const
{
    switch (value) {
    case 0:
        return VelColorSchemeWatcher::NoPreference;
    case 1:
        return VelColorSchemeWatcher::PreferDark;
    case 2:
        return VelColorSchemeWatcher::PreferLight;
    default:
        qWarning() << "Unhandled org.freedesktop.appearance color-scheme value" << value;
        return VelColorSchemeWatcher::NoPreference;
    }
}
