// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLDESKTOPAPPEARANCE_P_H
#define QMLDESKTOPAPPEARANCE_P_H

#include <QColor>
#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;
class VelDesktopAppearance;

namespace SolvaneQml {

// DesktopAppearance: the desktop's colour scheme, accent colour, contrast and
// motion preference, from a VelDesktopAppearance of its own that never waits
// for the portal.
class QmlDesktopAppearance : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopAppearance)
    QML_SINGLETON
    // The three enums share the name NoPreference, so QML names each value
    // with its enum: DesktopAppearance.Contrast.High.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(ColorPreference colorScheme READ colorScheme NOTIFY colorSchemeChanged FINAL)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentColorChanged FINAL)
    Q_PROPERTY(Contrast contrast READ contrast NOTIFY contrastChanged FINAL)
    Q_PROPERTY(Motion reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    // The library's enums, under names QML can reach.
    enum class ColorPreference {
        NoPreference = 0,
        PreferDark = 1,
        PreferLight = 2,
    };
    Q_ENUM(ColorPreference)
    enum class Contrast {
        NoPreference = 0,
        High = 1,
    };
    Q_ENUM(Contrast)
    enum class Motion {
        NoPreference = 0,
        Reduced = 1,
    };
    Q_ENUM(Motion)

    // No default: the engine would construct a default-constructible
    // singleton itself, bypassing create().
    explicit QmlDesktopAppearance(QObject *parent);
    ~QmlDesktopAppearance() override;
    static QmlDesktopAppearance *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    ColorPreference colorScheme() const;
    QColor accentColor() const;
    Contrast contrast() const;
    Motion reducedMotion() const;

Q_SIGNALS:
    void colorSchemeChanged();
    void accentColorChanged();
    void contrastChanged();
    void reducedMotionChanged();
    void changed();

private:
    VelDesktopAppearance *m_appearance;
};

} // namespace SolvaneQml

#endif
