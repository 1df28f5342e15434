// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELMODIFIERKEYINFOPROVIDER_XCB_P_H
#define VELMODIFIERKEYINFOPROVIDER_XCB_P_H

#include "solvane_platform_p.h"
#include "velmodifierkeyinfoprovider_p.h"

#include <QAbstractNativeEventFilter>

// The modifier-key provider for X11. It uses the X keyboard extension on
// the toolkit's own display connection: it maps each modifier key to its
// real modifier bits, follows the extension's state and map notifications
// through an application-wide native event filter, and latches or locks
// modifiers on request.
class VelModifierKeyInfoProviderXcb : public VelModifierKeyInfoProvider, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    VelModifierKeyInfoProviderXcb();
    ~VelModifierKeyInfoProviderXcb() override;
    Q_DISABLE_COPY(VelModifierKeyInfoProviderXcb)

    VelModifierKeyInfo::StateSource stateSource(Qt::Key key) const override;
    bool setKeyLatched(Qt::Key key, bool latched) override;
    bool setKeyLocked(Qt::Key key, bool locked) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message,
                           SolvanePlatform::NativeEventResult *result) override;

    void xkbUpdateModifierMapping();
    // mods: the modifiers of the keys held down (the base state).
    void xkbModifierStateChanged(unsigned char mods, unsigned char latched_mods, unsigned char locked_mods);
    void xkbButtonStateChanged(unsigned short ptr_buttons);

private:
    int m_xkbEv = 0;
    // The core keyboard's device, -1 while unknown.
    int32_t m_xkbDevice = -1;
    bool m_xkbAvailable = false;
    QHash<Qt::Key, unsigned int> m_xkbModifiers;
    QHash<Qt::MouseButton, unsigned short> m_xkbButtons;
};

#endif
