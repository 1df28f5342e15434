// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmldesktopappearance_p.h"

#include "qmlguithread_p.h"

#include <veldesktopappearance.h>

#include <QJSEngine>

namespace SolvaneQml {

using A = VelDesktopAppearance;
using W = VelColorSchemeWatcher;
// The header writes these values as plain numbers, and the getters below cast by number. If the
// library renumbered PreferDark from 1 to 2, the build would stop here instead of QML reading
// PreferLight.
static_assert(int(QmlDesktopAppearance::ColorPreference::NoPreference) == int(W::NoPreference));
static_assert(int(QmlDesktopAppearance::ColorPreference::PreferDark) == int(W::PreferDark));
static_assert(int(QmlDesktopAppearance::ColorPreference::PreferLight) == int(W::PreferLight));
static_assert(int(QmlDesktopAppearance::Contrast::NoPreference) == int(A::Contrast::NoPreference));
static_assert(int(QmlDesktopAppearance::Contrast::High) == int(A::Contrast::High));
static_assert(int(QmlDesktopAppearance::Motion::NoPreference) == int(A::Motion::NoPreference));
static_assert(int(QmlDesktopAppearance::Motion::Reduced) == int(A::Motion::Reduced));

QmlDesktopAppearance::QmlDesktopAppearance(QObject *parent)
    : QObject(parent)
      // Created inside the first binding that reads it, while the interface
      // runs: the portal's answers come as changes.
      ,
      m_appearance(new VelDesktopAppearance(VelColorSchemeWatcher::DontWait, this))
{
    // Signals are chained to signals, with no copy of the values in between: a binding woken by
    // one of these calls the getter, which asks m_appearance again. Without its connection a
    // property would keep the value its binding read first.
    connect(m_appearance, &A::colorSchemeChanged, this, &QmlDesktopAppearance::colorSchemeChanged);
    connect(m_appearance, &A::accentColorChanged, this, &QmlDesktopAppearance::accentColorChanged);
    connect(m_appearance, &A::contrastChanged, this, &QmlDesktopAppearance::contrastChanged);
    connect(m_appearance, &A::reducedMotionChanged, this, &QmlDesktopAppearance::reducedMotionChanged);
    // No property names this signal as its notifier; it is passed on for handlers in QML.
    connect(m_appearance, &A::changed, this, &QmlDesktopAppearance::changed);
}

// Nothing to delete by hand: m_appearance is a child of this object and goes with it.
QmlDesktopAppearance::~QmlDesktopAppearance() = default;

QmlDesktopAppearance *QmlDesktopAppearance::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    if (!onGuiThread(jsEngine, "DesktopAppearance")) {
        // The check comes before the constructor, so on a refusal no VelDesktopAppearance is
        // created either.
        return nullptr;
    }
    return new QmlDesktopAppearance(nullptr);
}

QmlDesktopAppearance::ColorPreference QmlDesktopAppearance::colorScheme() const
{
    return static_cast<ColorPreference>(m_appearance->colorScheme());
}

QColor QmlDesktopAppearance::accentColor() const
{
    return m_appearance->accentColor();
}

QmlDesktopAppearance::Contrast QmlDesktopAppearance::contrast() const
{
    return static_cast<Contrast>(m_appearance->contrast());
}

QmlDesktopAppearance::Motion QmlDesktopAppearance::reducedMotion() const
{
    // Despite the property's name this is an enum, not a bool: QML compares it with
    // DesktopAppearance.Motion.Reduced.
    return static_cast<Motion>(m_appearance->reducedMotion());
}

} // namespace SolvaneQml
