// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Which modifier keys a Wayland keyboard's keymap binds, and to which
// modifier bits, in keymaps compiled by xkbcommon: the real modifiers by
// name, Meta, Hyper and AltGr through the keys that produce their keysyms,
// as the keymaps compositors send bind them.
#include "seatmodifiers_p.h"

#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

using KeyMasks = SeatModifiers::KeyMasks;
Q_DECLARE_METATYPE(KeyMasks)

namespace {

// The keymap of the usual rules (evdev, pc105) for layout, in text form, as
// compositors send it.
QByteArray namedKeymap(const char *layout)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names {"evdev", "pc105", layout, nullptr, nullptr};
    xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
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
    return QByteArray(
               "xkb_keymap {\n"
               "  xkb_keycodes { minimum = 8; maximum = 255; <LFSH> = 50; <CAPS> = 66; <LALT> = 64; <RALT> = 108; };\n"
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

    // Shift 0x01, Lock 0x02, Control 0x04, Mod1 0x08 (Alt, Meta), Mod2 0x10
    // (Num Lock), Mod3 0x20, Mod4 0x40 (Super, Hyper), Mod5 0x80 (level
    // three): the keys the X server finds in the same keymaps.
    const KeyMasks usual {{Qt::Key_Shift, 0x01}, {Qt::Key_Control, 0x04}, {Qt::Key_Alt, 0x08},
                          {Qt::Key_Meta, 0x08},  {Qt::Key_Super_L, 0x40}, {Qt::Key_Hyper_L, 0x40},
                          {Qt::Key_AltGr, 0x80}, {Qt::Key_NumLock, 0x10}, {Qt::Key_CapsLock, 0x02}};
    const QByteArray us = namedKeymap("us");
    QVERIFY(!us.isEmpty());
    // Level three on its own key (LVL3); right Alt is Alt and Meta.
    QTest::newRow("us") << us << true << usual;
    // Right Alt is AltGr.
    QTest::newRow("de") << namedKeymap("de") << true << usual;
    // Each layout of a keymap counts.
    QTest::newRow("us and German") << namedKeymap("us,de") << true << usual;
    // Real modifiers exist in every keymap, bound to keys or not.
    QTest::newRow("only the real modifiers")
        << smallKeymap("", "key <LFSH> { [ Shift_L ] }; modifier_map Shift { <LFSH> };") << true
        << KeyMasks {{Qt::Key_Shift, 0x01},   {Qt::Key_Control, 0x04}, {Qt::Key_Alt, 0x08},
                     {Qt::Key_Super_L, 0x40}, {Qt::Key_NumLock, 0x10}, {Qt::Key_CapsLock, 0x02}};
    // No Hyper and no Meta; level three bound elsewhere than usual, so the
    // bits come from the keymap, not from what keymaps mostly do.
    QTest::newRow("level three on Mod3, no Hyper")
        << smallKeymap("virtual_modifiers LevelThree; interpret ISO_Level3_Shift { virtualModifier = LevelThree; "
                       "action = SetMods(modifiers = LevelThree); };",
                       "key <RALT> { [ ISO_Level3_Shift ] }; modifier_map Mod3 { <RALT> };")
        << true
        << KeyMasks {{Qt::Key_Shift, 0x01}, {Qt::Key_Control, 0x04}, {Qt::Key_Alt, 0x08},     {Qt::Key_Super_L, 0x40},
                     {Qt::Key_AltGr, 0x20}, {Qt::Key_NumLock, 0x10}, {Qt::Key_CapsLock, 0x02}};
    // A keysym on a key that sets no modifier binds nothing.
    QTest::newRow("Hyper on a key of no modifier")
        << smallKeymap("", "key <RALT> { [ Hyper_L ] };") << true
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
    QCOMPARE(masks, expected);
}

QTEST_GUILESS_MAIN(SeatModifiersTest)
#include "seatmodifierstest.moc"
