// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keeperhandover_p.h"

#include <QSet>

#include <cstring>

namespace SolvaneClipboard::KeeperHandOver {

namespace {

// Packs one selection's types and bytes into a single flat record and unpacks it again. encode()
// checks nothing, so isValid() has to accept the content first. decode() relies on no such check:
// it walks the record with a Reader and applies the same limits to what it finds. Both directions
// depend on the same magic, version, field order and name rule, so a change to one has to be
// matched in the other.
constexpr char magic[8] = {'S', 'l', 'v', 'K', 'e', 'e', 'p', '\n'};

void appendU32(QByteArray &out, quint32 value)
{
    // Shifting fixes the byte order whatever the host's is: 258 (0x0102) becomes 02 01 00 00.
    const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                           char((value >> 24) & 0xff)};
    out.append(bytes, 4);
}

bool validTypeName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > maximumTypeLength) {
        return false;
    }
    for (const char c : name) {
        // Bytes from 0x80 up are refused whether char is signed (they are negative, below 0x20) or
        // unsigned (above 0x7e), so no non-ASCII name passes.
        if (c < 0x20 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

// Reads the record front to back; every read is checked against what is
// left, so no length can point past the end.
class Reader
{
public:
    // Keeps only a pointer, so bytes must outlive the reader and stay unmodified.
    explicit Reader(const QByteArray &bytes) : m_data(bytes.constData()), m_left(bytes.size()) { }

    bool u32(quint32 *value)
    {
        if (m_left < 4) {
            return false;
        }
        // Read as unsigned, since a negative char would sign-extend and spoil the higher bytes;
        // going byte by byte also needs no alignment.
        const auto *p = reinterpret_cast<const unsigned char *>(m_data);
        *value = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        skip(4);
        return true;
    }
    // Hands out a pointer into the record, not a copy. A size of 0 succeeds even at the end, which
    // lets a type carry no bytes; size must not be negative.
    bool take(qint64 size, const char **start)
    {
        if (size > m_left) {
            return false;
        }
        *start = m_data;
        skip(size);
        return true;
    }
    bool atEnd() const { return m_left == 0; }

private:
    void skip(qint64 size)
    {
        m_data += size;
        m_left -= size;
    }

    const char *m_data;
    qint64 m_left;
};

} // namespace

qint64 contentBytes(const QList<TypedBytes> &types)
{
    qint64 total = 0;
    for (const TypedBytes &typed : types) {
        total += typed.bytes.size();
    }
    return total;
}

// Writes *error unconditionally on failure, so error must not be null.
bool isValid(const Content &content, QString *error)
{
    // encode() writes every mode but Selection as 0, so a find buffer let through here would come
    // back as the clipboard.
    if (content.mode != QClipboard::Clipboard && content.mode != QClipboard::Selection) {
        *error = QStringLiteral("no such selection");
        return false;
    }
    if (content.types.isEmpty() || content.types.size() > maximumTypes) {
        *error = QStringLiteral("%1 types, not 1 to %2").arg(content.types.size()).arg(maximumTypes);
        return false;
    }
    QSet<QString> seen;
    for (const TypedBytes &typed : content.types) {
        if (!validTypeName(typed.type.toUtf8()) || seen.contains(typed.type)) {
            *error = QStringLiteral("a type name that is empty, too long, not printable or twice");
            return false;
        }
        seen.insert(typed.type);
    }
    if (contentBytes(content.types) > maximumContentBytes) {
        *error = QStringLiteral("more than %1 bytes").arg(maximumContentBytes);
        return false;
    }
    return true;
}

QByteArray encode(const Content &content)
{
    QByteArray out;
    // 20 is the magic and three integers (8 + 3 * 4), 8 the two lengths of each type. Valid
    // content keeps the sum near 64 MiB, well within int.
    out.reserve(int(contentBytes(content.types) + 20 + qint64(8 + maximumTypeLength) * qint64(content.types.size())));
    out.append(magic, sizeof magic);
    appendU32(out, formatVersion);
    appendU32(out, content.mode == QClipboard::Selection ? 1 : 0);
    appendU32(out, quint32(content.types.size()));
    for (const TypedBytes &typed : content.types) {
        const QByteArray name = typed.type.toUtf8();
        appendU32(out, quint32(name.size()));
        out.append(name);
        appendU32(out, quint32(typed.bytes.size()));
        out.append(typed.bytes);
    }
    return out;
}

bool decode(const QByteArray &bytes, Content *content, QString *error)
{
    Reader reader(bytes);
    const char *start = nullptr;
    // A record shorter than the magic fails in take(), so memcmp never sees the null start.
    if (!reader.take(sizeof magic, &start) || std::memcmp(start, magic, sizeof magic) != 0) {
        *error = QStringLiteral("not a hand-over record");
        return false;
    }
    quint32 version = 0;
    quint32 mode = 0;
    quint32 count = 0;
    if (!reader.u32(&version) || version != formatVersion) {
        *error = QStringLiteral("a record of another format version");
        return false;
    }
    if (!reader.u32(&mode) || mode > 1) {
        *error = QStringLiteral("no such selection");
        return false;
    }
    if (!reader.u32(&count) || count == 0 || count > quint32(maximumTypes)) {
        *error = QStringLiteral("no valid number of types");
        return false;
    }
    // Filled aside and moved out only after the end check, so a failure halfway leaves the
    // caller's content alone.
    Content decoded;
    decoded.mode = mode == 1 ? QClipboard::Selection : QClipboard::Clipboard;
    QSet<QByteArray> seen;
    qint64 total = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameLength = 0;
        if (!reader.u32(&nameLength) || nameLength == 0 || nameLength > quint32(maximumTypeLength) ||
            !reader.take(nameLength, &start)) {
            *error = QStringLiteral("a type name of no valid length");
            return false;
        }
        const QByteArray name(start, int(nameLength));
        if (!validTypeName(name) || seen.contains(name)) {
            *error = QStringLiteral("a type name that is not printable, or twice");
            return false;
        }
        seen.insert(name);
        quint32 size = 0;
        // Checked against the limit before the bytes are taken, so that a
        // length never makes the total overflow or a copy grow past it.
        if (!reader.u32(&size) || total + qint64(size) > maximumContentBytes || !reader.take(size, &start)) {
            *error = QStringLiteral("bytes of no valid length");
            return false;
        }
        // Stays within maximumContentBytes, so size fits the int cast below.
        total += size;
        // The name is ASCII by now, so Latin-1 converts it exactly. The bytes are copied and do
        // not depend on the record afterwards.
        decoded.types.append({QString::fromLatin1(name), QByteArray(start, int(size))});
    }
    if (!reader.atEnd()) {
        *error = QStringLiteral("bytes after the last type");
        return false;
    }
    *content = std::move(decoded);
    return true;
}

} // namespace SolvaneClipboard::KeeperHandOver
