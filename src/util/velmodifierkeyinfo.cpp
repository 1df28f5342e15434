#include "velmodifierkeyinfo.h"

#include "solvane_debug_p.h"
#include "velmodifierkeyinfoprovider_p.h"
#include "velmodifierkeyinfoprovider_wayland.h"
#include "velmodifierkeyinfoprovider_xcb.h"

#include <QGuiApplication>

static VelModifierKeyInfoProvider *createProvider()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        return new VelModifierKeyInfoProviderWayland;
    }
    if (platform == QLatin1String("xcb")) {
        return new VelModifierKeyInfoProviderXcb;
    }
    qCWarning(SOLVANE_LOG) << "No modifierkeyinfo backend for platform" << platform;
    return new VelModifierKeyInfoProvider;
}

VelModifierKeyInfo::VelModifierKeyInfo(QObject *parent) : QObject(parent), p(createProvider())
{
    connect(p.data(), &VelModifierKeyInfoProvider::keyPressed, this, &VelModifierKeyInfo::keyPressed);
    connect(p.data(), &VelModifierKeyInfoProvider::keyLatched, this, &VelModifierKeyInfo::keyLatched);
    connect(p.data(), &VelModifierKeyInfoProvider::keyLocked, this, &VelModifierKeyInfo::keyLocked);
    connect(p.data(), &VelModifierKeyInfoProvider::buttonPressed, this, &VelModifierKeyInfo::buttonPressed);
    connect(p.data(), &VelModifierKeyInfoProvider::keyAdded, this, &VelModifierKeyInfo::keyAdded);
    connect(p.data(), &VelModifierKeyInfoProvider::keyRemoved, this, &VelModifierKeyInfo::keyRemoved);
}

VelModifierKeyInfo::~VelModifierKeyInfo() = default;

bool VelModifierKeyInfo::knowsKey(Qt::Key key) const
{
    return p->knowsKey(key);
}

const QList<Qt::Key> VelModifierKeyInfo::knownKeys() const
{
    return p->knownKeys();
}

bool VelModifierKeyInfo::isKeyPressed(Qt::Key key) const
{
    return p->isKeyPressed(key);
}

bool VelModifierKeyInfo::isKeyLatched(Qt::Key key) const
{
    return p->isKeyLatched(key);
}

bool VelModifierKeyInfo::setKeyLatched(Qt::Key key, bool latched)
{
    return p->setKeyLatched(key, latched);
}

bool VelModifierKeyInfo::isKeyLocked(Qt::Key key) const
{
    return p->isKeyLocked(key);
}

bool VelModifierKeyInfo::setKeyLocked(Qt::Key key, bool locked)
{
    return p->setKeyLocked(key, locked);
}

bool VelModifierKeyInfo::isButtonPressed(Qt::MouseButton button) const
{
    return p->isButtonPressed(button);
}
