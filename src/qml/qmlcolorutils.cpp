// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlcolorutils_p.h"

#include "qmlguithread_p.h"

#include <velcolorutils.h>

#include <QJSEngine>

namespace SolvaneQml {

// Offers the library's colour functions to QML through one engine-wide object that holds no data.
// The engine obtains it from create(); after that each invokable passes its arguments unchanged to
// the VelColorUtils function of the same name and returns the result. No range is checked here, so
// what the library makes of an odd value reaches QML as it is.
QmlColorUtils::QmlColorUtils(QObject *parent) : QObject(parent) { }

QmlColorUtils *QmlColorUtils::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    if (!onGuiThread(jsEngine, "ColorUtils")) {
        // Null leaves QML without the singleton; onGuiThread() has already logged the reason.
        return nullptr;
    }
    // Created without a parent because the engine takes ownership of what create() returns.
    return new QmlColorUtils(nullptr);
}

qreal QmlColorUtils::hue(const QColor &color) const
{
    return VelColorUtils::hue(color);
}

qreal QmlColorUtils::chroma(const QColor &color) const
{
    return VelColorUtils::chroma(color);
}

qreal QmlColorUtils::luma(const QColor &color) const
{
    return VelColorUtils::luma(color);
}

QColor QmlColorUtils::hcyColor(qreal h, qreal c, qreal y, qreal a) const
{
    return VelColorUtils::hcyColor(h, c, y, a);
}

qreal QmlColorUtils::contrastRatio(const QColor &c1, const QColor &c2) const
{
    return VelColorUtils::contrastRatio(c1, c2);
}

QColor QmlColorUtils::lighten(const QColor &color, qreal ky, qreal kc) const
{
    return VelColorUtils::lighten(color, ky, kc);
}

QColor QmlColorUtils::darken(const QColor &color, qreal ky, qreal kc) const
{
    return VelColorUtils::darken(color, ky, kc);
}

QColor QmlColorUtils::shade(const QColor &color, qreal ky, qreal kc) const
{
    return VelColorUtils::shade(color, ky, kc);
}

QColor QmlColorUtils::tint(const QColor &base, const QColor &color, qreal amount) const
{
    return VelColorUtils::tint(base, color, amount);
}

QColor QmlColorUtils::mix(const QColor &c1, const QColor &c2, qreal bias) const
{
    return VelColorUtils::mix(c1, c2, bias);
}

QColor QmlColorUtils::overlayColors(const QColor &base, const QColor &paint, CompositionMode comp) const
{
    // The cast keeps the number, which the header takes from QPainter: Multiply arrives as
    // CompositionMode_Multiply.
    return VelColorUtils::overlayColors(base, paint, static_cast<QPainter::CompositionMode>(comp));
}

} // namespace SolvaneQml
