// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_QTCOMPAT_P_H
#define SOLVANE_QTCOMPAT_P_H

// The API differences between Qt 5 and Qt 6 the library meets outside
// native access (which lives in solvane_platform_p.h), each behind one
// name, so the code that uses them has no version branches.

#include <QColor>
#include <QKeySequence>
#include <QMetaType>
#include <QVariant>
#include <QtGlobal>

namespace SolvaneQt {

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// The type argument of QMimeData::retrieveData.
using MimeDataType = QMetaType;
#else
using MimeDataType = QVariant::Type;
#endif

// The type QColor's floating-point channels come in: float on Qt 6, qreal on
// Qt 5.
using ColorComponent = decltype(QColor().redF());

// Entry i of a key sequence as one int, key code and modifiers combined.
// Qt 6 returns a QKeyCombination, whose conversion to int is deprecated.
inline int keyAt(const QKeySequence &sequence, int i)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return sequence[uint(i)].toCombined();
#else
    return int(sequence[uint(i)]);
#endif
}

// A key code with modifiers, as one int. Qt 6's operator| of the two makes
// a QKeyCombination.
inline int combinedKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key | int(modifiers);
}

// Converts value in place to the type of the meta-type id typeId.
inline bool convertTo(QVariant &value, int typeId)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return value.convert(QMetaType(typeId));
#else
    return value.convert(typeId);
#endif
}

} // namespace SolvaneQt

#endif
