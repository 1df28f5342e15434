// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef REFERENCECOLORFORMULAS_H
#define REFERENCECOLORFORMULAS_H

#include <QColor>

// A plain copy of the library's colour formulas, kept as they were before any
// optimisation, so that tests can check the library's optimised code against
// it result for result. Do not optimise anything here.
namespace Reference {

// Channel values as the toolkit's double accessors (those of Qt 5) report
// them: the 16-bit channel over 65535 in double, and for extended-range
// colours the stored value itself.
qreal redF(const QColor &color);
qreal greenF(const QColor &color);
qreal blueF(const QColor &color);
qreal alphaF(const QColor &color);

// A colour as the toolkit's double fromRgbF (that of Qt 5) builds it: values in
// [0, 1] rounded to 16 bits as qRound(x * 65535) with qRound(d) = int(d + 0.5),
// everything else left to the toolkit.
QColor fromRgbF(qreal r, qreal g, qreal b, qreal a);

qreal normalize(qreal a);

struct HCY
{
    explicit HCY(const QColor &color);
    HCY(qreal h_, qreal c_, qreal y_, qreal a_) : h(h_), c(c_), y(y_), a(a_) { }
    QColor qColor() const;

    qreal h;
    qreal c;
    qreal y;
    qreal a;

    static qreal hue(const QColor &color);
    static qreal chroma(const QColor &color);
    static qreal luma(const QColor &color);
};

qreal hue(const QColor &color);
qreal chroma(const QColor &color);
qreal luma(const QColor &color);
void getHcy(const QColor &color, qreal *h, qreal *c, qreal *y, qreal *a);
QColor hcyColor(qreal h, qreal c, qreal y, qreal a);
qreal contrastRatio(const QColor &c1, const QColor &c2);
QColor lighten(const QColor &color, qreal ky, qreal kc);
QColor darken(const QColor &color, qreal ky, qreal kc);
QColor shade(const QColor &color, qreal ky, qreal kc);
QColor tint(const QColor &base, const QColor &color, qreal amount);
QColor mix(const QColor &c1, const QColor &c2, qreal bias);

} // namespace Reference

#endif
