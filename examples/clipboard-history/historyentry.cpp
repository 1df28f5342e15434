// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "historyentry.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QStringList>

bool HistoryEntry::isImage() const
{
    return mimeType.startsWith(QLatin1String("image/"));
}

namespace EntryLine {

QString modeName(QClipboard::Mode mode)
{
    switch (mode) {
    case QClipboard::Clipboard:
        return QStringLiteral("clipboard");
    case QClipboard::Selection:
        return QStringLiteral("selection");
    case QClipboard::FindBuffer:
        break;
    }
    return QStringLiteral("findbuffer");
}

std::optional<QClipboard::Mode> parseMode(const QString &name)
{
    if (name == QLatin1String("clipboard")) {
        return QClipboard::Clipboard;
    }
    if (name == QLatin1String("selection") || name == QLatin1String("primary")) {
        return QClipboard::Selection;
    }
    return std::nullopt;
}

QString shortHash(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16));
}

namespace {

QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            // Every other control character as a code, so that one entry is
            // always one line and a terminal never sees an escape sequence.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
                out += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

QString preview(const HistoryEntry &entry, int maxCharacters)
{
    if (entry.isImage()) {
        QByteArray bytes = entry.data;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Only the header: the size without decoding the pixels.
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid()) {
            return QStringLiteral("image (unreadable)");
        }
        return QStringLiteral("image %1x%2").arg(size.width()).arg(size.height());
    }
    // Decoding a prefix is enough, however large the text: four bytes at
    // most per character, and a few more for a character cut in two.
    const QByteArray head = entry.data.left(4 * maxCharacters + 4);
    QString text = QString::fromUtf8(head);
    const bool more = text.size() > maxCharacters || head.size() < entry.data.size();
    text.truncate(maxCharacters);
    return QLatin1Char('"') + escapedText(text) + QLatin1Char('"') + (more ? QLatin1String("...") : QLatin1String(""));
}

QString describe(const char *word, const HistoryEntry &entry)
{
    // Joined, not QString::arg(): a preview holding "%1" stays as it is.
    return QStringList {QLatin1String(word), QString::number(entry.id),          modeName(entry.mode),
                        entry.mimeType,      QString::number(entry.data.size()), entry.hash,
                        preview(entry)}
        .join(QLatin1Char(' '));
}

QString failure(int id, QClipboard::Mode mode, const QString &mimeType, const QString &reason)
{
    QString oneLine = reason.isEmpty() ? QStringLiteral("unknown reason") : reason;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringList {QStringLiteral("failed"), QString::number(id), modeName(mode), mimeType, oneLine}.join(
        QLatin1Char(' '));
}

} // namespace EntryLine
