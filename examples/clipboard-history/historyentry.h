// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef HISTORYENTRY_H
#define HISTORYENTRY_H

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <optional>

// One recorded content of the clipboard or the primary selection: the bytes
// of the one type it was recorded as.
struct HistoryEntry
{
    int id = 0;
    QClipboard::Mode mode = QClipboard::Clipboard;
    QString mimeType;
    QByteArray data;
    // EntryLine::shortHash(data), computed once.
    QString hash;

    bool isImage() const;
};

// The lines the program prints, one per event, with fields separated by
// single spaces and the free text last, so that a script (or the program's
// test) splits them without guessing:
//   entry <id> <mode> <type> <bytes> <hash> <preview>   a recorded content
//   kept <id> <mode> <type> <bytes> <hash> <preview>    the same, from "list"
//   failed <id> <mode> <type> <reason>                  a copy that was lost
//   restored <id> <mode>                                an entry put back
//   ignored <mode> neither text nor image               a content not recorded
namespace EntryLine {

QString modeName(QClipboard::Mode mode);
std::optional<QClipboard::Mode> parseMode(const QString &name);

// The first 16 hexadecimal digits of the SHA-256 of data.
QString shortHash(const QByteArray &data);

// Text as a quoted, escaped start of at most maxCharacters characters,
// followed by "..." when there is more; an image as "image WxH".
QString preview(const HistoryEntry &entry, int maxCharacters = 40);

QString describe(const char *word, const HistoryEntry &entry);
QString failure(int id, QClipboard::Mode mode, const QString &mimeType, const QString &reason);

} // namespace EntryLine

#endif
