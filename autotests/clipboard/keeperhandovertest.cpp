// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The record an exiting application hands the clipboard keeper: content
// goes through it unchanged, and every record that is not one exact,
// complete and bounded record is refused.
#include "keeperhandover_p.h"

#include <QTest>

#include <QtEndian>

namespace KeeperHandOver = SolvaneClipboard::KeeperHandOver;

// Checks encode(), decode() and isValid() against records assembled by hand here, so a mistake
// shared by the encoder and the decoder still shows. QTest runs each slot once per row of the
// _data slot with the matching name, and those rows come from two builders: record() for bytes and
// content() for the decoded form. The round trip demands exact bytes in both directions, while the
// two refusal tests demand false and a filled-in error. Content has to be a metatype for the
// tables to carry it as a column.
Q_DECLARE_METATYPE(KeeperHandOver::Content)

namespace {

// Four bytes, lowest first: u32(2) gives 02 00 00 00. The array may start uninitialized because
// qToLittleEndian() overwrites all of it.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A record written by hand, field by field, so that the tests do not take
// the layout from the code they check.
QByteArray record(quint32 mode, const QList<QPair<QByteArray, QByteArray>> &types, quint32 version = 1)
{
    // The header takes 20 bytes: 8 of magic, then version, mode and number of types at 4 each.
    // Every type follows as name length, name, data length, data. One "text/plain" holding "kept"
    // thus makes 20 + 4 + 10 + 4 + 4 = 42 bytes.
    QByteArray out = QByteArrayLiteral("SlvKeep\n") + u32(version) + u32(mode) + u32(quint32(types.size()));
    for (const auto &typed : types) {
        out += u32(quint32(typed.first.size())) + typed.first + u32(quint32(typed.second.size())) + typed.second;
    }
    return out;
}

// Checks nothing itself, so the tests can also build content that must be rejected.
KeeperHandOver::Content content(QClipboard::Mode mode, const QList<QPair<QString, QByteArray>> &types)
{
    KeeperHandOver::Content c;
    c.mode = mode;
    for (const auto &typed : types) {
        c.types.append({typed.first, typed.second});
    }
    return c;
}

} // namespace

class KeeperHandOverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<KeeperHandOver::Content>("content");
        QTest::addColumn<QByteArray>("expected");
        // The explicit length is needed: the first byte is zero, and a constructor that measures
        // the string would stop there and give an empty array.
        const QByteArray binary("\0\x01\xff\n", 4);
        QTest::newRow("text, clipboard") << content(QClipboard::Clipboard,
                                                    {{QStringLiteral("text/plain"), "kept"},
                                                     {QStringLiteral("text/plain;charset=utf-8"), "kept"}})
                                         << record(0, {{"text/plain", "kept"}, {"text/plain;charset=utf-8", "kept"}});
        // A type without data is valid: its data length is 0 and the record ends right after it.
        QTest::newRow("binary and empty bytes, primary")
            << content(QClipboard::Selection,
                       {{QStringLiteral("image/png"), binary}, {QStringLiteral("application/x-empty"), QByteArray()}})
            << record(1, {{"image/png", binary}, {"application/x-empty", QByteArray()}});
    }

    // The exact bytes of each type, in order, both ways.
    void roundTrip()
    {
        QFETCH(KeeperHandOver::Content, content);
        QFETCH(QByteArray, expected);
        QString error;
        QVERIFY(KeeperHandOver::isValid(content, &error));
        QCOMPARE(KeeperHandOver::encode(content), expected);
        KeeperHandOver::Content decoded;
        // Decodes the handwritten record rather than the output of encode(), so each direction is
        // checked on its own.
        QVERIFY2(KeeperHandOver::decode(expected, &decoded, &error), qPrintable(error));
        QCOMPARE(decoded.mode, content.mode);
        // Has to come before the loop: a failed QCOMPARE leaves the function, so at(i) never runs
        // past a shorter decoded list.
        QCOMPARE(decoded.types.size(), content.types.size());
        for (int i = 0; i < content.types.size(); ++i) {
            QCOMPARE(decoded.types.at(i).type, content.types.at(i).type);
            QCOMPARE(decoded.types.at(i).bytes, content.types.at(i).bytes);
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = record(0, {{"text/plain", "kept"}});
        QList<QPair<QByteArray, QByteArray>> tooMany;
        // The <= makes one type more than the maximum. Names differ and data is empty, so neither
        // the duplicate rule nor the size limit can be the cause of the refusal.
        for (int i = 0; i <= KeeperHandOver::maximumTypes; ++i) {
            tooMany.append({"type/" + QByteArray::number(i), QByteArray()});
        }
        // Each half fits the limit alone, but two of them exceed it, so the row that uses it fails
        // only if the sizes are added up across types.
        const QByteArray half((KeeperHandOver::maximumContentBytes / 2) + 1, 'x');
        QTest::newRow("empty") << QByteArray();
        // Differs from the real magic only in the case of the final letter; mid(8) keeps
        // everything after the magic.
        QTest::newRow("other magic") << QByteArray("SlvKeeP\n") + good.mid(8);
        QTest::newRow("other version") << record(0, {{"text/plain", "kept"}}, 2);
        QTest::newRow("no such selection") << record(2, {{"text/plain", "kept"}});
        QTest::newRow("no types") << record(0, {});
        QTest::newRow("too many types") << record(0, tooMany);
        QTest::newRow("empty type name") << record(0, {{QByteArray(), "kept"}});
        QTest::newRow("type name too long") << record(0, {{QByteArray(256, 'a'), "kept"}});
        QTest::newRow("type name not printable") << record(0, {{"text/\nplain", "kept"}});
        QTest::newRow("type twice") << record(0, {{"text/plain", "one"}, {"text/plain", "two"}});
        // The data length still says 4, but only "kep" is left.
        QTest::newRow("bytes cut short") << good.chopped(1);
        // Ends inside the mode field: 8 bytes of magic, 4 of version and 3 of the mode's 4.
        QTest::newRow("header cut short") << good.left(15);
        QTest::newRow("bytes after the last type") << good + 'x';
        // Cuts off the last data length and "kept", 8 bytes, and puts a huge length in their
        // place. The data would start at offset 38, and 38 + 0xffffffff wraps to 37 in 32 bits, so
        // a bounds check that adds in that width would accept it.
        QTest::newRow("length past the end") << good.left(good.size() - 8) + u32(0xffffffffu) + "kept";
        QTest::newRow("over 64 MiB in all") << record(0, {{"a/one", half}, {"a/two", half}});
    }

    // Refused with a reason, and the content asked for left alone.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        // Filled beforehand so that a partial write shows. Some rows go wrong only after a first
        // type has been read, so decode() may not touch its output until the whole record is
        // accepted.
        KeeperHandOver::Content decoded = content(QClipboard::Clipboard, {{QStringLiteral("left/alone"), "x"}});
        QString error;
        QVERIFY(!KeeperHandOver::decode(bytes, &decoded, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(decoded.types.size(), 1);
        QCOMPARE(decoded.types.first().type, QStringLiteral("left/alone"));
    }

    // What the application would hand over is checked by the same rules
    // before it is written.
    void invalidContent_data()
    {
        QTest::addColumn<KeeperHandOver::Content>("content");
        QTest::newRow("find buffer") << content(QClipboard::FindBuffer, {{QStringLiteral("text/plain"), "x"}});
        QTest::newRow("no types") << content(QClipboard::Clipboard, {});
        QTest::newRow("type twice") << content(QClipboard::Clipboard,
                                               {{QStringLiteral("a/b"), "1"}, {QStringLiteral("a/b"), "2"}});
        QTest::newRow("non-ASCII type") << content(QClipboard::Clipboard, {{QStringLiteral("text/plän"), "x"}});
        // One type that is a single byte over the limit, where the matching row of refused_data()
        // exceeds it only in the sum of two.
        QTest::newRow("over 64 MiB") << content(
            QClipboard::Clipboard, {{QStringLiteral("a/b"), QByteArray(KeeperHandOver::maximumContentBytes + 1, 'x')}});
    }

    void invalidContent()
    {
        QFETCH(KeeperHandOver::Content, content);
        QString error;
        QVERIFY(!KeeperHandOver::isValid(content, &error));
        QVERIFY(!error.isEmpty());
    }
};

// No GUI application is needed: QClipboard serves only for its Mode values, and no clipboard is
// opened.
QTEST_GUILESS_MAIN(KeeperHandOverTest)

#include "keeperhandovertest.moc"
