// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLCOLORUTILS_P_H
#define QMLCOLORUTILS_P_H

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QtQml/qqml.h>

// Declares the singleton through which QML scripts and bindings call the library's colour
// functions. The engine builds it through create(), which needs the two engine classes as
// pointers, so declaring them is enough here. The invokables are const and share no state: a
// binding that calls one is evaluated again when something it read for the arguments changes, as
// there is no notifier here.
class QJSEngine;
class QQmlEngine;

namespace SolvaneQml {

// ColorUtils: the colour functions of VelColorUtils, under their C++ names
// and with their default arguments.
class QmlColorUtils : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorUtils)
    QML_SINGLETON
public:
    // The composition modes of overlayColors(), with QPainter's numbers.
    enum CompositionMode {
        // Each value is taken from QPainter rather than written as a number, because
        // overlayColors() casts it straight back. A mode added here needs the same form.
        SourceOver = QPainter::CompositionMode_SourceOver,
        DestinationOver = QPainter::CompositionMode_DestinationOver,
        Clear = QPainter::CompositionMode_Clear,
        Source = QPainter::CompositionMode_Source,
        Destination = QPainter::CompositionMode_Destination,
        SourceIn = QPainter::CompositionMode_SourceIn,
        DestinationIn = QPainter::CompositionMode_DestinationIn,
        SourceOut = QPainter::CompositionMode_SourceOut,
        DestinationOut = QPainter::CompositionMode_DestinationOut,
        SourceAtop = QPainter::CompositionMode_SourceAtop,
        DestinationAtop = QPainter::CompositionMode_DestinationAtop,
        Xor = QPainter::CompositionMode_Xor,
        Plus = QPainter::CompositionMode_Plus,
        Multiply = QPainter::CompositionMode_Multiply,
        Screen = QPainter::CompositionMode_Screen,
        Overlay = QPainter::CompositionMode_Overlay,
        Darken = QPainter::CompositionMode_Darken,
        Lighten = QPainter::CompositionMode_Lighten,
        ColorDodge = QPainter::CompositionMode_ColorDodge,
        ColorBurn = QPainter::CompositionMode_ColorBurn,
        HardLight = QPainter::CompositionMode_HardLight,
        SoftLight = QPainter::CompositionMode_SoftLight,
        Difference = QPainter::CompositionMode_Difference,
        Exclusion = QPainter::CompositionMode_Exclusion,
    };
    Q_ENUM(CompositionMode)

    // No default: the engine would construct a default-constructible
    // singleton itself, bypassing create().
    explicit QmlColorUtils(QObject *parent);
    static QmlColorUtils *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    Q_INVOKABLE qreal hue(const QColor &color) const;
    Q_INVOKABLE qreal chroma(const QColor &color) const;
    Q_INVOKABLE qreal luma(const QColor &color) const;
    // The defaults that count for QML are those in this header, since the definitions pass every
    // argument on. With a left out, hcyColor(h, c, y) calls the library with an alpha of 1.0.
    Q_INVOKABLE QColor hcyColor(qreal h, qreal c, qreal y, qreal a = 1.0) const;
    Q_INVOKABLE qreal contrastRatio(const QColor &c1, const QColor &c2) const;
    Q_INVOKABLE QColor lighten(const QColor &color, qreal ky = 0.5, qreal kc = 1.0) const;
    Q_INVOKABLE QColor darken(const QColor &color, qreal ky = 0.5, qreal kc = 1.0) const;
    // Unlike lighten() and darken(), this one requires ky, and kc defaults to 0.0 instead of 1.0.
    Q_INVOKABLE QColor shade(const QColor &color, qreal ky, qreal kc = 0.0) const;
    Q_INVOKABLE QColor tint(const QColor &base, const QColor &color, qreal amount) const;
    Q_INVOKABLE QColor mix(const QColor &c1, const QColor &c2, qreal bias) const;
    // The parameter type is written in full because moc records it as spelled, and the meta-object
    // system looks the enum up by that name.
    Q_INVOKABLE QColor overlayColors(const QColor &base, const QColor &paint,
                                     SolvaneQml::QmlColorUtils::CompositionMode comp = SourceOver) const;
};

} // namespace SolvaneQml

#endif
