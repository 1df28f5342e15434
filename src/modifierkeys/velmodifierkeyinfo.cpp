// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "velmodifierkeyinfo.h"

#include "perapplication_p.h"
#include "solvane_debug_p.h"
#include "solvane_platform_p.h"
#include "velmodifierkeyinfoprovider_p.h"
#include "velmodifierkeyinfoprovider_wayland_p.h"
#include "velmodifierkeyinfoprovider_xcb_p.h"

#include <QGuiApplication>
#include <QPointer>

// The platform providers are shared: one per application object, used by
// every info object alive. The X11 provider reads the server's keymap on
// every mapping change, the Wayland one binds globals of its own; neither
// cost should grow with the number of objects. Each info object connects
// to the provider's signals, so each still gets all of them, in the same
// order. The provider goes with the last info object; one made for an
// earlier application object is not handed out again.
template<typename Provider>
static VelModifierKeyInfoProvider *sharedProvider()
{
    static SolvanePlatform::PerApplication<Provider> shared;
    return shared.get([] {
        return new Provider;
    });
}

namespace {
enum StateBit : quint8 {
    PressedBit = 0x1,
    LatchedBit = 0x2,
    LockedBit = 0x4,
};

// The keys with a property of their own, and the notifier of each.
using Notifier = void (VelModifierKeyInfo::*)();
struct KeyProperty
{
    Qt::Key key;
    Notifier notifier;
};
const KeyProperty keyProperties[] = {
    {Qt::Key_Shift, &VelModifierKeyInfo::shiftChanged},       {Qt::Key_Control, &VelModifierKeyInfo::controlChanged},
    {Qt::Key_Alt, &VelModifierKeyInfo::altChanged},           {Qt::Key_Meta, &VelModifierKeyInfo::metaChanged},
    {Qt::Key_CapsLock, &VelModifierKeyInfo::capsLockChanged}, {Qt::Key_NumLock, &VelModifierKeyInfo::numLockChanged},
};

Notifier notifierOf(Qt::Key key)
{
    for (const KeyProperty &property : keyProperties) {
        if (property.key == key) {
            return property.notifier;
        }
    }
    return nullptr;
}
} // namespace

VelModifierKeyState::VelModifierKeyState() : m_flags(0) { }

VelModifierKeyState::VelModifierKeyState(bool pressed, bool latched, bool locked)
    : m_flags(quint8((pressed ? PressedBit : 0) | (latched ? LatchedBit : 0) | (locked ? LockedBit : 0)))
{ }

bool VelModifierKeyState::isPressed() const
{
    return m_flags & PressedBit;
}

bool VelModifierKeyState::isLatched() const
{
    return m_flags & LatchedBit;
}

bool VelModifierKeyState::isLocked() const
{
    return m_flags & LockedBit;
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
    // The provider says once per change that a key's state changed; the
    // properties' notifiers follow that, not the signals of single bits, of
    // which one change can bring several.
    connect(p.data(), &VelModifierKeyInfoProvider::keyStateChanged, this, [this](Qt::Key key) {
        if (const Notifier notifier = notifierOf(key)) {
            Q_EMIT(this->*notifier)();
        }
    });
    connect(p.data(), &VelModifierKeyInfoProvider::buttonPressed, this, &VelModifierKeyInfo::pressedButtonsChanged);
    connect(p.data(), &VelModifierKeyInfoProvider::keyAdded, this, &VelModifierKeyInfo::knownKeysChanged);
    connect(p.data(), &VelModifierKeyInfoProvider::keyRemoved, this, &VelModifierKeyInfo::knownKeysChanged);
}

VelModifierKeyInfo::~VelModifierKeyInfo() = default;

bool VelModifierKeyInfo::knowsKey(Qt::Key key) const
{
    return p->knowsKey(key);
}

// The return type was const QList<Qt::Key> before; the symbol is the same
// (a return type is not part of a function's name) and so is the way the
// value is returned.
QList<Qt::Key> VelModifierKeyInfo::knownKeys() const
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

VelModifierKeyState VelModifierKeyInfo::keyState(Qt::Key key) const
{
    return VelModifierKeyState(p->isKeyPressed(key), p->isKeyLatched(key), p->isKeyLocked(key));
}

VelModifierKeyState VelModifierKeyInfo::shift() const
{
    return keyState(Qt::Key_Shift);
}

VelModifierKeyState VelModifierKeyInfo::control() const
{
    return keyState(Qt::Key_Control);
}

VelModifierKeyState VelModifierKeyInfo::alt() const
{
    return keyState(Qt::Key_Alt);
}

VelModifierKeyState VelModifierKeyInfo::meta() const
{
    return keyState(Qt::Key_Meta);
}

VelModifierKeyState VelModifierKeyInfo::capsLock() const
{
    return keyState(Qt::Key_CapsLock);
}

VelModifierKeyState VelModifierKeyInfo::numLock() const
{
    return keyState(Qt::Key_NumLock);
}

Qt::MouseButtons VelModifierKeyInfo::pressedButtons() const
{
    return p->pressedButtons();
}
