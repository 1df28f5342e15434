// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLCOLORSCHEME_P_H
#define QMLCOLORSCHEME_P_H

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;
class VelColorSchemeWatcher;

namespace SolvaneQml {

// ColorScheme: the desktop's dark or light preference, from a
// VelColorSchemeWatcher of its own that never waits for the portal.
class QmlColorScheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorScheme)
    QML_SINGLETON
    Q_PROPERTY(ColorPreference systemPreference READ systemPreference NOTIFY systemPreferenceChanged FINAL)
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY systemPreferenceChanged FINAL)
public:
    // VelColorSchemeWatcher::ColorPreference, under names QML can reach.
    enum ColorPreference {
        NoPreference = 0,
        PreferDark = 1,
        PreferLight = 2,
    };
    Q_ENUM(ColorPreference)

    // No default: the engine would construct a default-constructible
    // singleton itself, bypassing create().
    explicit QmlColorScheme(QObject *parent);
    ~QmlColorScheme() override;
    static QmlColorScheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    ColorPreference systemPreference() const;
    bool prefersDark() const;

Q_SIGNALS:
    void systemPreferenceChanged();

private:
    VelColorSchemeWatcher *m_watcher;
};

} // namespace SolvaneQml

#endif
