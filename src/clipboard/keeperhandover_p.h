// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEEPERHANDOVER_P_H
#define KEEPERHANDOVER_P_H

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QString>

// What an application hands the clipboard keeper when it exits: one
// selection's content as the bytes of each type it is offered as, in a
// sealed memory file. The keeper takes the file as outside input: decode()
// checks every length against the bytes there are and refuses anything
// but one exact, complete record.
//
// Layout (integers little-endian, unsigned):
//   8 bytes  magic "SlvKeep\n"
//   u32      format version (formatVersion)
//   u32      selection: 0 the clipboard, 1 the primary selection
//   u32      number of types, 1 .. maximumTypes
//   then per type:
//   u32      length of the type's name, 1 .. maximumTypeLength
//   name     printable ASCII (0x20 .. 0x7e), each name once
//   u32      length of the bytes
//   bytes    the bytes served for that type
// and nothing after the last type. The bytes of all types together are at
// most maximumContentBytes.
namespace SolvaneClipboard::KeeperHandOver {

constexpr quint32 formatVersion = 1;
// The most a keeper holds of one selection: 64 MiB.
constexpr qint64 maximumContentBytes = qint64(64) << 20;
constexpr int maximumTypes = 256;
constexpr int maximumTypeLength = 255;

struct TypedBytes
{
    QString type;
    QByteArray bytes;
};

struct Content
{
    QClipboard::Mode mode = QClipboard::Clipboard;
    QList<TypedBytes> types;
};

// The bytes of all types together.
qint64 contentBytes(const QList<TypedBytes> &types);
// Whether content can be handed over: a carried selection, 1 ..
// maximumTypes types of valid, distinct names, and at most
// maximumContentBytes. The reason in *error when not.
bool isValid(const Content &content, QString *error);
// The record of content, which must be valid.
QByteArray encode(const Content &content);
// The content of a record, or false with the reason in *error (content
// is then left as it was). Pure: it looks at nothing but bytes.
bool decode(const QByteArray &bytes, Content *content, QString *error);

} // namespace SolvaneClipboard::KeeperHandOver

#endif
