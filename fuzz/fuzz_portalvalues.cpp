// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Values of the desktop portal's appearance settings, of any shape another
// client on the bus can send: each key's decision must never fail hard, must
// keep to its own key, and must give a value only for the one type and range
// the key has.
#include "appearancevalues_p.h"
#include "fuzzcheck.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
using namespace SolvaneAppearance;

// The next n bytes of the input, zeros past its end.
void take(const uint8_t *&data, size_t &size, void *out, size_t n)
{
    std::memset(out, 0, n);
    const size_t count = size < n ? size : n;
    std::memcpy(out, data, count);
    data += count;
    size -= count;
}

// A value as QtDBus hands over the shapes it builds without a bus: numbers,
// text, and these wrapped in a variant, which no key accepts.
QVariant variantOf(uint8_t kind, uint32_t number, double real, const QByteArray &text)
{
    QVariant value;
    switch (kind % 6) {
    case 0:
        value = QVariant::fromValue(number);
        break;
    case 1:
        value = QVariant::fromValue(int32_t(number));
        break;
    case 2:
        value = QVariant::fromValue(real);
        break;
    case 3:
        value = QVariant::fromValue(QString::fromUtf8(text));
        break;
    case 4:
        value = QVariant::fromValue(number % 2 == 1);
        break;
    default:
        break;
    }
    if (kind & 0x80) {
        value = QVariant::fromValue(QDBusVariant(value));
    }
    return value;
}

bool sameValue(const Values &a, const Values &b, Key key)
{
    return !(differences(a, b) & key);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The colour-scheme warning would fill the output.
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t head[2];
    take(data, size, head, sizeof head);
    PortalValue value;
    value.kind = PortalValue::Kind(head[0] % 4);
    take(data, size, &value.number, sizeof value.number);
    take(data, size, value.components, sizeof value.components);
    const Key key = allKeys[head[1] % std::size(allKeys)];

    // Each key's value means something only in its own shape and range.
    const bool isUnsigned = value.kind == PortalValue::Unsigned;
    const VelColorSchemeWatcher::ColorPreference scheme = colorScheme(value);
    check((scheme == VelColorSchemeWatcher::PreferDark) == (isUnsigned && value.number == 1));
    check((scheme == VelColorSchemeWatcher::PreferLight) == (isUnsigned && value.number == 2));
    check(isUnknownColorScheme(value) == (isUnsigned && value.number > 2));
    check((contrast(value) == VelDesktopAppearance::Contrast::High) == (isUnsigned && value.number == 1));
    check((reducedMotion(value) == VelDesktopAppearance::Motion::Reduced) == (isUnsigned && value.number == 1));

    const QColor accent = accentColor(value);
    bool inRange = value.kind == PortalValue::Triple;
    for (const double component : value.components) {
        inRange = inRange && std::isfinite(component) && component >= 0 && component <= 1;
    }
    check(accent.isValid() == inRange);
    if (accent.isValid()) {
        // An opaque colour within one step of 16 bits of each component.
        check(accent.alpha() == 255);
        const double channels[3] = {accent.redF(), accent.greenF(), accent.blueF()};
        for (int i = 0; i < 3; ++i) {
            check(std::fabs(channels[i] - value.components[i]) <= 1.0 / 65535);
        }
    }

    // A value for one key leaves every other key as it was, from any state.
    Values before;
    before.colorScheme = VelColorSchemeWatcher::PreferLight;
    before.accentColor = QColor(Qt::red);
    before.contrast = VelDesktopAppearance::Contrast::High;
    before.reducedMotion = VelDesktopAppearance::Motion::Reduced;
    const Values after = withValue(before, key, value);
    for (const Key other : allKeys) {
        if (other != key) {
            check(sameValue(before, after, other));
        }
    }
    check(!differences(withValue(after, key, value), after));

    // What QtDBus builds from a signal without a structure is never an
    // accent colour, and is a number only where it is an unsigned one.
    uint8_t kind;
    uint32_t number;
    double real;
    take(data, size, &kind, sizeof kind);
    take(data, size, &number, sizeof number);
    take(data, size, &real, sizeof real);
    const QVariant variant = variantOf(kind, number, real, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const PortalValue unpacked = unpack(variant);
    check(unpacked.kind != PortalValue::Triple);
    check((unpacked.kind == PortalValue::Unsigned) == (variant.userType() == QMetaType::UInt));
    if (unpacked.kind == PortalValue::Unsigned) {
        check(unpacked.number == number);
    }
    check((unpacked.kind == PortalValue::Missing) == !variant.isValid());

    // Names: only the four, exactly.
    Key named;
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    if (keyNamed(name, &named)) {
        check(keyName(named) == name);
    }
    return 0;
}
