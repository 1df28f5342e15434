// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef APPEARANCEVALUES_P_H
#define APPEARANCEVALUES_P_H

#include "velcolorschemewatcher.h"
#include "veldesktopappearance.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QVariant>

#include <iterator>

// What the desktop portal's org.freedesktop.appearance values mean: every
// decision about a value the portal sent lives here, in plain functions of
// plain data, so that the watchers only carry values to them and the fuzzer
// can reach every one.
namespace SolvaneAppearance {

// The keys of the namespace that Solvane follows.
enum Key {
    ColorScheme = 0x1,
    AccentColor = 0x2,
    Contrast = 0x4,
    ReducedMotion = 0x8,
};
Q_DECLARE_FLAGS(Keys, Key)

// Every key, in the order their signals are emitted.
constexpr Key allKeys[] = {ColorScheme, AccentColor, Contrast, ReducedMotion};

QString portalNamespace();
// The key's name in the namespace.
QString keyName(Key key);
// Whether name is one of the keys, and which (compared exactly: the
// portal's names are lower case).
bool keyNamed(const QString &name, Key *key);

// A value as QtDBus handed it over, taken apart: the only shapes any key
// can have are an unsigned 32-bit integer and a structure of three doubles.
struct PortalValue
{
    enum Kind {
        Missing, // no value: the portal lacks the key, or gave no answer
        Unsigned, // "u"
        Triple, // "(ddd)"
        Other, // any other type or arity
    };
    Kind kind = Missing;
    uint number = 0;
    double components[3] = {0, 0, 0};
};

// The value as it stands in an a{sv} entry or a SettingChanged signal
// (QtDBus gives a structure as a QDBusArgument). A structure of another
// signature is Other and is not read.
PortalValue unpack(const QVariant &value);

// What each key's value means. Anything that is not a value of the key's
// own type and range means "not set": no preference, or no accent colour.
VelColorSchemeWatcher::ColorPreference colorScheme(const PortalValue &value);
QColor accentColor(const PortalValue &value);
VelDesktopAppearance::Contrast contrast(const PortalValue &value);
VelDesktopAppearance::Motion reducedMotion(const PortalValue &value);
// Whether an unsigned colour-scheme value is outside the numbers the portal
// defines, which is worth a warning (a type fault is not: it is silent).
bool isUnknownColorScheme(const PortalValue &value);

struct Values
{
    VelColorSchemeWatcher::ColorPreference colorScheme = VelColorSchemeWatcher::NoPreference;
    QColor accentColor;
    VelDesktopAppearance::Contrast contrast = VelDesktopAppearance::Contrast::NoPreference;
    VelDesktopAppearance::Motion reducedMotion = VelDesktopAppearance::Motion::NoPreference;
};

// Values of several keys, as one answer brings them; Missing where it
// brought none.
struct PortalValues
{
    PortalValue &operator[](Key key);
    const PortalValue &operator[](Key key) const;

private:
    PortalValue m_values[std::size(allKeys)];
};

// values with key set from value, every other key as it was.
Values withValue(Values values, Key key, const PortalValue &value);
// The keys whose values differ between a and b.
Keys differences(const Values &a, const Values &b);

} // namespace SolvaneAppearance

Q_DECLARE_OPERATORS_FOR_FLAGS(SolvaneAppearance::Keys)

#endif
