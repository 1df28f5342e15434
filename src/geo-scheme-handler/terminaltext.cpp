// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "terminaltext.h"

namespace TerminalText {

bool actsOnTerminal(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
        return true;
    }
    switch (u) {
    case 0x061c: // Arabic letter mark
    case 0x200e: // left-to-right mark
    case 0x200f: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        break;
    }
    // Embeddings, overrides and their pop; isolates and their pop.
    return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

QString forMessage(QString text)
{
    for (QChar &c : text) {
        if (actsOnTerminal(c)) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

QString forAddress(const QString &address)
{
    QString printed;
    printed.reserve(address.size());
    for (const QChar c : address) {
        if (!actsOnTerminal(c)) {
            printed += c;
            continue;
        }
        // All of them lie in the Basic Multilingual Plane: one QChar each.
        const QByteArray utf8 = QString(c).toUtf8().toPercentEncoding();
        printed += QString::fromLatin1(utf8);
    }
    return printed;
}

} // namespace TerminalText
