// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Which modifier keys a Wayland keyboard's keymap binds, and to which
// modifier bits: the names of the modifiers looked up in keymaps compiled by
// xkbcommon, the virtual ones through the real modifiers they stand for.
#include "seatmodifiers_p.h"

#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

using KeyMasks = SeatModifiers::KeyMasks;
Q_DECLARE_METATYPE(KeyMasks)

namespace {

// The keymap of the usual rules (evdev, pc105, us) in text form, as
// compositors send it.
QByteArray defaultKeymap()
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    QByteArray text;
    if (keymap) {
        char *string = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        text = string;
        std::free(string);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return text;
}

// A keymap with the given symbols and modifier maps, and nothing else.
QByteArray smallKeymap(const char *compat, const char *symbols)
{
    return QByteArray("xkb_keymap {\n"
                      "  xkb_keycodes { minimum = 8; maximum = 255; <LFSH> = 50; <CAPS> = 66; <LALT> = 64; };\n"
                      "  xkb_types { };\n"
                      "  xkb_compat { ") +
        compat + " };\n  xkb_symbols { " + symbols + " };\n};\n";
}

} // namespace

class SeatModifiersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyMasks_data();
    void keyMasks();
};

void SeatModifiersTest::keyMasks_data()
{
    QTest::addColumn<QByteArray>("keymap");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<KeyMasks>("expected");

    // Shift 0x01, Lock 0x02, Control 0x04, Mod1 0x08 (Alt), Mod2 0x10 (Num
    // Lock), Mod4 0x40 (Super), Mod5 0x80 (level three).
    const QByteArray usual = defaultKeymap();
    QVERIFY(!usual.isEmpty());
    QTest::newRow("usual keymap") << usual << true << KeyMasks {{Qt::Key_Shift, 0x01},   {Qt::Key_Control, 0x04},
                                                                {Qt::Key_Alt, 0x08},     {Qt::Key_Super_L, 0x40},
                                                                {Qt::Key_NumLock, 0x10}, {Qt::Key_CapsLock, 0x02}};
    // Real modifiers exist in every keymap, bound to keys or not.
    QTest::newRow("only the real modifiers")
        << smallKeymap("", "key <LFSH> { [ Shift_L ] }; modifier_map Shift { <LFSH> };") << true
        << KeyMasks {{Qt::Key_Shift, 0x01},   {Qt::Key_Control, 0x04}, {Qt::Key_Alt, 0x08},
                     {Qt::Key_Super_L, 0x40}, {Qt::Key_NumLock, 0x10}, {Qt::Key_CapsLock, 0x02}};
    QTest::newRow("not a keymap") << QByteArray("xkb_keymap { syntax error") << false << KeyMasks();
    QTest::newRow("empty") << QByteArray() << false << KeyMasks();
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe", 4) << false << KeyMasks();
}

void SeatModifiersTest::keyMasks()
{
    QFETCH(QByteArray, keymap);
    QFETCH(bool, valid);
    QFETCH(KeyMasks, expected);
    KeyMasks masks {{Qt::Key_A, 1}};
    QCOMPARE(SeatModifiers::keyMasksFromKeymap(keymap, &masks), valid);
    // Keys bound only through a virtual modifier (Meta, Hyper, AltGr,
    // Scroll Lock) are found where xkbcommon derives virtual modifiers in a
    // state, which older versions do not: they may come in addition.
    KeyMasks found;
    for (const auto &entry : qAsConst(masks)) {
        const Qt::Key key = entry.first;
        if (key != Qt::Key_Meta && key != Qt::Key_Hyper_L && key != Qt::Key_AltGr && key != Qt::Key_ScrollLock) {
            found.append(entry);
        }
        QVERIFY(entry.second != 0 && entry.second <= 0xff);
    }
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(SeatModifiersTest)
#include "seatmodifierstest.moc"
