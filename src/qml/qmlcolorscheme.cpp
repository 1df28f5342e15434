// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlcolorscheme_p.h"

#include "qmlguithread_p.h"

#include <velcolorschemewatcher.h>

#include <QJSEngine>

namespace SolvaneQml {

static_assert(int(QmlColorScheme::NoPreference) == int(VelColorSchemeWatcher::NoPreference));
static_assert(int(QmlColorScheme::PreferDark) == int(VelColorSchemeWatcher::PreferDark));
static_assert(int(QmlColorScheme::PreferLight) == int(VelColorSchemeWatcher::PreferLight));

QmlColorScheme::QmlColorScheme(QObject *parent)
    : QObject(parent)
      // The engine creates a singleton inside the first binding that reads it,
      // while the interface runs: the portal's answer comes as a change.
      ,
      m_watcher(new VelColorSchemeWatcher(VelColorSchemeWatcher::DontWait, this))
{
    connect(m_watcher, &VelColorSchemeWatcher::systemPreferenceChanged, this, &QmlColorScheme::systemPreferenceChanged);
}

QmlColorScheme::~QmlColorScheme() = default;

QmlColorScheme *QmlColorScheme::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    if (!onGuiThread(jsEngine, "ColorScheme")) {
        return nullptr;
    }
    return new QmlColorScheme(nullptr);
}

QmlColorScheme::ColorPreference QmlColorScheme::systemPreference() const
{
    return static_cast<ColorPreference>(m_watcher->systemPreference());
}

bool QmlColorScheme::prefersDark() const
{
    return systemPreference() == PreferDark;
}

} // namespace SolvaneQml
