// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "palettefile_p.h"

namespace PaletteFile {

QString decodeLine(QByteArray line)
{
    // A NUL is no text and would end the line for the decoders; dropping it
    // keeps the rest of the line.
    line.replace('\0', QByteArray());
    // Valid UTF-8 is what decodes and encodes back to the very same bytes.
    // Anything else, typically a palette written by an older tool in Latin-1,
    // is read byte for byte, which loses nothing and writes back as the same
    // characters.
    QString utf8 = QString::fromUtf8(line);
    if (utf8.toUtf8() == line) {
        return utf8;
    }
    return QString::fromLatin1(line);
}

QByteArray encodeText(QString text)
{
    text.remove(QChar(0));
    return text.toUtf8();
}

} // namespace PaletteFile
