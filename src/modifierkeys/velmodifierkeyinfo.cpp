// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfo.h"

#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "velmodifierkeyinfoprovider_p.h"
#include "velmodifierkeyinfoprovider_wayland.h"
#include "velmodifierkeyinfoprovider_xcb.h"

#include <QGuiApplication>
#include <QPointer>

// The platform providers are shared: one per application object, used by
// every info object alive. The X11 provider fetches the whole keyboard
// description on every mapping change, the Wayland one binds globals of its
// own; neither cost should grow with the number of objects. Each info
// object connects to the provider's signals, so each still gets all of
// them, in the same order. The provider goes with the last info object.
template<typename Provider>
static VelModifierKeyInfoProvider *sharedProvider()
{
    static QPointer<Provider> shared;
    // A provider made for an earlier application object is bound to its
    // connection to the window system, which is gone.
    static QPointer<QCoreApplication> sharedFor;
    if (!shared || !sharedFor || sharedFor != QCoreApplication::instance()) {
        shared = new Provider;
        sharedFor = QCoreApplication::instance();
    }
    return shared.data();
}

static VelModifierKeyInfoProvider *createProvider()
{
    const QString platform = QGuiApplication::platformName();
    switch (SolvanePlatform::kindOf(platform)) {
    case SolvanePlatform::Kind::Wayland:
        return sharedProvider<VelModifierKeyInfoProviderWayland>();
    case SolvanePlatform::Kind::X11:
        return sharedProvider<VelModifierKeyInfoProviderXcb>();
    case SolvanePlatform::Kind::Other:
        break;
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
    connect(p.data(), &VelModifierKeyInfoProvider::stateSourceChanged, this, &VelModifierKeyInfo::stateSourceChanged);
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

VelModifierKeyInfo::StateSource VelModifierKeyInfo::stateSource(Qt::Key key) const
{
    return p->stateSource(key);
}
