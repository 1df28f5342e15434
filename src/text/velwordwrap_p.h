// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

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

    // Whether the character codePoint is a space, punctuation or a symbol by
    // the toolkit's classification: a line may end after a grapheme cluster
    // that starts with such a character.
    static bool isSpacePunctOrSymbol(char32_t codePoint);

    // Width to fit; a height of 0 or more is the height available, a
    // negative height means no limit.
    QRect m_constrainingRect;
    // Index in m_text of the last code unit of every line but the last; a
    // value may repeat (an empty line). A line never ends inside a grapheme
    // cluster.
    QVector<int> m_breakPositions;
    // Width of each line, the last line included: one more than breaks.
    QVector<int> m_lineWidths;
    QRect m_boundingRect;
    // The laid-out text, without its line feeds.
    QString m_text;
    // For every line feed of the input, in order, the index in m_text of the
    // character that followed it (m_text's length for one at the end).
    QVector<int> m_lineFeeds;

    // m_text from start on, as one line: a space stands where a line feed
    // ended a line, so that the words on either side stay apart.
    QString restFrom(int start) const;
};

#endif
