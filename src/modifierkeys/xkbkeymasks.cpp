// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "xkbkeymasks_p.h"

#include <xkbcommon/xkbcommon.h>

#include <QHash>

#include <memory>

using SolvaneXkb::KeyMasks;
using SolvaneXkb::StateDeleter;

namespace {

// How each modifier key is found in a keymap: by the name of its modifier
// (the virtual one, for the keys that have one), then by the modifiers the
// keys producing its keysyms set, then by the real modifier most keymaps
// bind it to.
struct ModifierName
{
    Qt::Key key;
    const char *name;
    xkb_keysym_t keysyms[4];
    const char *realName;
};

const ModifierName modifierNames[] = {
    {Qt::Key_Shift, XKB_MOD_NAME_SHIFT, {}, nullptr},
    {Qt::Key_Control, XKB_MOD_NAME_CTRL, {}, nullptr},
    {Qt::Key_Alt, "Alt", {XKB_KEY_Alt_L, XKB_KEY_Alt_R}, XKB_MOD_NAME_ALT},
    {Qt::Key_Meta, "Meta", {XKB_KEY_Meta_L, XKB_KEY_Meta_R}, nullptr},
    {Qt::Key_Super_L, "Super", {XKB_KEY_Super_L, XKB_KEY_Super_R}, XKB_MOD_NAME_LOGO},
    {Qt::Key_Hyper_L, "Hyper", {XKB_KEY_Hyper_L, XKB_KEY_Hyper_R}, nullptr},
    {Qt::Key_AltGr,
     "LevelThree",
     {XKB_KEY_ISO_Level3_Shift, XKB_KEY_ISO_Level3_Latch, XKB_KEY_ISO_Level3_Lock, XKB_KEY_Mode_switch},
     nullptr},
    {Qt::Key_NumLock, "NumLock", {XKB_KEY_Num_Lock}, XKB_MOD_NAME_NUM},
    {Qt::Key_CapsLock, XKB_MOD_NAME_CAPS, {}, nullptr},
    {Qt::Key_ScrollLock, "ScrollLock", {XKB_KEY_Scroll_Lock}, nullptr},
};

// The real modifier bits that make the named modifier active: its own bit
// for a real modifier, the bits it is mapped to for a virtual one (0 when it
// is mapped to none). xkbcommon has no call for the mapping, so each bit is
// tried alone in a state of its own.
uint32_t modifierMask(xkb_keymap *keymap, const char *name)
{
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    if (index == XKB_MOD_INVALID) {
        return 0;
    }
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap));
    if (!state) {
        return 0;
    }
    // Only the eight real modifiers: the window system's masks carry those,
    // and a virtual modifier's own index bit would make it look mapped to
    // itself. Where xkbcommon does not derive virtual modifiers from real
    // ones in a state, a virtual name finds nothing here: the key's keysyms
    // are looked at next.
    uint32_t mask = 0;
    const xkb_mod_index_t count = qMin<xkb_mod_index_t>(xkb_keymap_num_mods(keymap), 8);
    for (xkb_mod_index_t bit = 0; bit < count; ++bit) {
        xkb_state_update_mask(state.get(), 1u << bit, 0, 0, 0, 0, 0);
        if (xkb_state_mod_index_is_active(state.get(), index, XKB_STATE_MODS_DEPRESSED) > 0) {
            mask |= 1u << bit;
        }
    }
    return mask;
}

// The real modifier bits that pressing the keys producing each keysym of
// the table sets (held, latched or locked), by keysym; one walk over the
// keymap finds them all. xkbcommon 1.5 (Debian 12) does not map virtual
// modifiers to real ones, so Meta, Hyper and AltGr are found this way:
// each key is pressed in a state of its own at the level that gives the
// keysym (with the modifiers that select that level held), and what the
// press adds is the key's modifiers. The modifier map of the keymap is not
// visible through xkbcommon; the key's action is what a press applies.
QHash<xkb_keysym_t, uint32_t> keysymModifiers(xkb_keymap *keymap, const SolvaneXkb::ModifierMap *modifierMap)
{
    struct Search
    {
        const SolvaneXkb::ModifierMap *modifierMap;
        QHash<xkb_keysym_t, uint32_t> masks;
    } search {modifierMap, {}};
    for (const ModifierName &modifier : modifierNames) {
        for (const xkb_keysym_t keysym : modifier.keysyms) {
            if (keysym != XKB_KEY_NoSymbol) {
                search.masks.insert(keysym, 0);
            }
        }
    }
    xkb_keymap_key_for_each(
        keymap,
        [](xkb_keymap *map, xkb_keycode_t keycode, void *data) {
            auto *found = static_cast<Search *>(data);
            const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, keycode);
            for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
                const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(map, keycode, layout);
                for (xkb_level_index_t level = 0; level < levels; ++level) {
                    const xkb_keysym_t *syms = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(map, keycode, layout, level, &syms);
                    for (int sym = 0; sym < count; ++sym) {
                        const auto entry = found->masks.find(syms[sym]);
                        if (entry == found->masks.end()) {
                            continue;
                        }
                        xkb_mod_mask_t levelMasks[8];
                        const size_t masks = xkb_keymap_key_get_mods_for_level(map, keycode, layout, level, levelMasks,
                                                                               sizeof levelMasks / sizeof *levelMasks);
                        for (size_t i = 0; i < masks; ++i) {
                            std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(map));
                            if (!state) {
                                return;
                            }
                            xkb_state_update_mask(state.get(), levelMasks[i], 0, 0, 0, 0, layout);
                            const auto all = xkb_state_component(XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED |
                                                                 XKB_STATE_MODS_LOCKED);
                            const xkb_mod_mask_t before = xkb_state_serialize_mods(state.get(), all);
                            xkb_state_update_key(state.get(), keycode, XKB_KEY_DOWN);
                            const xkb_mod_mask_t after = xkb_state_serialize_mods(state.get(), all);
                            // Only the eight real modifiers: the window
                            // system's masks carry those.
                            xkb_mod_mask_t set = (after & ~before) & 0xff;
                            if (found->modifierMap && keycode < found->modifierMap->size()) {
                                set &= (*found->modifierMap)[keycode];
                            }
                            *entry |= set;
                        }
                    }
                }
            }
        },
        &search);
    return search.masks;
}

} // namespace

KeyMasks SolvaneXkb::keyMasks(xkb_keymap *keymap, const ModifierMap *modifierMap)
{
    KeyMasks masks;
    const QHash<xkb_keysym_t, uint32_t> keysymMasks = keysymModifiers(keymap, modifierMap);
    for (const ModifierName &modifier : modifierNames) {
        uint32_t mask = modifierMask(keymap, modifier.name);
        // Any of the keysyms makes the key: AltGr is each of the level-three
        // keys.
        if (mask == 0) {
            for (const xkb_keysym_t keysym : modifier.keysyms) {
                mask |= keysymMasks.value(keysym, 0);
            }
        }
        if (mask == 0 && modifier.realName) {
            mask = modifierMask(keymap, modifier.realName);
        }
        if (mask != 0) {
            masks.append(qMakePair(modifier.key, mask));
        }
    }
    return masks;
}
