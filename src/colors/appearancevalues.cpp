// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "appearancevalues_p.h"

#include <QDBusArgument>

#include <algorithm>

namespace SolvaneAppearance {

QString portalNamespace()
{
    return QStringLiteral("org.freedesktop.appearance");
}

QString keyName(Key key)
{
    switch (key) {
    case ColorScheme:
        return QStringLiteral("color-scheme");
    case AccentColor:
        return QStringLiteral("accent-color");
    case Contrast:
        return QStringLiteral("contrast");
    case ReducedMotion:
        return QStringLiteral("reduced-motion");
    }
    return QString();
}

bool keyNamed(const QString &name, Key *key)
{
    for (const Key each : allKeys) {
        if (name == keyName(each)) {
            *key = each;
            return true;
        }
    }
    return false;
}

static std::size_t indexOf(Key key)
{
    return std::size_t(std::find(std::begin(allKeys), std::end(allKeys), key) - std::begin(allKeys));
}

PortalValue &PortalValues::operator[](Key key)
{
    return m_values[indexOf(key)];
}

const PortalValue &PortalValues::operator[](Key key) const
{
    return m_values[indexOf(key)];
}

PortalValue unpack(const QVariant &value)
{
    PortalValue result;
    if (!value.isValid()) {
        return result;
    }
    if (value.userType() == QMetaType::UInt) {
        result.kind = PortalValue::Unsigned;
        result.number = value.toUInt();
        return result;
    }
    result.kind = PortalValue::Other;
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        return result;
    }
    // Read only what the signature promises: QDBusArgument reads past a
    // mismatch with warnings and default values.
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType ||
        argument.currentSignature() != QLatin1String("(ddd)")) {
        return result;
    }
    argument.beginStructure();
    argument >> result.components[0] >> result.components[1] >> result.components[2];
    argument.endStructure();
    result.kind = PortalValue::Triple;
    return result;
}

VelColorSchemeWatcher::ColorPreference colorScheme(const PortalValue &value)
{
    // The setting is an unsigned 32-bit integer. A value of another type
    // (the text "1", the number 1.9) is no value of it and counts as 0, as a
    // missing answer does.
    if (value.kind != PortalValue::Unsigned) {
        return VelColorSchemeWatcher::NoPreference;
    }
    switch (value.number) {
    case 1:
        return VelColorSchemeWatcher::PreferDark;
    case 2:
        return VelColorSchemeWatcher::PreferLight;
    default:
        return VelColorSchemeWatcher::NoPreference;
    }
}

bool isUnknownColorScheme(const PortalValue &value)
{
    return value.kind == PortalValue::Unsigned && value.number > 2;
}

QColor accentColor(const PortalValue &value)
{
    if (value.kind != PortalValue::Triple) {
        return QColor();
    }
    // The portal states "no accent colour" by components outside [0, 1];
    // a NaN fails both comparisons and is caught with them.
    for (const double component : value.components) {
        if (!(component >= 0.0 && component <= 1.0)) {
            return QColor();
        }
    }
    // QColor's component type: double in Qt 5, float in Qt 6.
    using Component = decltype(QColor().redF());
    return QColor::fromRgbF(Component(value.components[0]), Component(value.components[1]),
                            Component(value.components[2]));
}

// The two settings whose only preference is 1; any other number is one
// the library does not know and counts as none, as a type fault does.
static bool isOne(const PortalValue &value)
{
    return value.kind == PortalValue::Unsigned && value.number == 1;
}

VelDesktopAppearance::Contrast contrast(const PortalValue &value)
{
    return isOne(value) ? VelDesktopAppearance::Contrast::High : VelDesktopAppearance::Contrast::NoPreference;
}

VelDesktopAppearance::Motion reducedMotion(const PortalValue &value)
{
    return isOne(value) ? VelDesktopAppearance::Motion::Reduced : VelDesktopAppearance::Motion::NoPreference;
}

Values withValue(Values values, Key key, const PortalValue &value)
{
    switch (key) {
    case ColorScheme:
        values.colorScheme = colorScheme(value);
        break;
    case AccentColor:
        values.accentColor = accentColor(value);
        break;
    case Contrast:
        values.contrast = contrast(value);
        break;
    case ReducedMotion:
        values.reducedMotion = reducedMotion(value);
        break;
    }
    return values;
}

Keys differences(const Values &a, const Values &b)
{
    Keys keys;
    keys.setFlag(ColorScheme, a.colorScheme != b.colorScheme);
    keys.setFlag(AccentColor, a.accentColor != b.accentColor);
    keys.setFlag(Contrast, a.contrast != b.contrast);
    keys.setFlag(ReducedMotion, a.reducedMotion != b.reducedMotion);
    return keys;
}

} // namespace SolvaneAppearance
