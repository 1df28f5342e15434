#ifndef VELWORDWRAP_P_H
#define VELWORDWRAP_P_H

#include <QRect>
#include <QSharedData>
#include <QString>
#include <QVector>

#include "velwordwrap.h"

// The layout of one VelWordWrap, filled once by formatText() and never
// changed afterwards, so copies may share it.
class VelWordWrapPrivate : public QSharedData
{
public:
    static const VelWordWrapPrivate *get(const VelWordWrap &wrap) { return wrap.d.data(); }

    // Width to fit; a height of 0 or more is the height available, a
    // negative height means no limit.
    QRect m_constrainingRect;
    // Index in m_text of the last character of every line but the last; a
    // value may repeat (an empty line).
    QVector<int> m_breakPositions;
    // Width of each line, the last line included: one more than breaks.
    QVector<int> m_lineWidths;
    QRect m_boundingRect;
    // The laid-out text, without the line feeds the layout consumed.
    QString m_text;
};

#endif
