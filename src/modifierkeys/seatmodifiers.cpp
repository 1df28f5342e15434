// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "seatmodifiers_p.h"

#include "seattracker_p.h"
#include "solvane_debug_p.h"
#include "waylandproxyguard_p.h"
#include "waylandroundtrip_p.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

namespace {

// How each modifier key is found in a keymap: by the name of its modifier
// (the virtual one, for the keys that have one), then by the modifiers the
// keys producing its keysyms set, then by the real modifier most keymaps
// bind it to.
struct ModifierName
{
    Qt::Key key;
    const char *name;
    const char *keysyms[4];
    const char *realName;
};

const ModifierName modifierNames[] = {
    {Qt::Key_Shift, XKB_MOD_NAME_SHIFT, {}, nullptr},
    {Qt::Key_Control, XKB_MOD_NAME_CTRL, {}, nullptr},
    {Qt::Key_Alt, "Alt", {"Alt_L", "Alt_R"}, XKB_MOD_NAME_ALT},
    {Qt::Key_Meta, "Meta", {"Meta_L", "Meta_R"}, nullptr},
    {Qt::Key_Super_L, "Super", {"Super_L", "Super_R"}, XKB_MOD_NAME_LOGO},
    {Qt::Key_Hyper_L, "Hyper", {"Hyper_L", "Hyper_R"}, nullptr},
    {Qt::Key_AltGr, "LevelThree", {"ISO_Level3_Shift", "ISO_Level3_Latch", "ISO_Level3_Lock", "Mode_switch"}, nullptr},
    {Qt::Key_NumLock, "NumLock", {"Num_Lock"}, XKB_MOD_NAME_NUM},
    {Qt::Key_CapsLock, XKB_MOD_NAME_CAPS, {}, nullptr},
    {Qt::Key_ScrollLock, "ScrollLock", {"Scroll_Lock"}, nullptr},
};

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter
{
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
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
    // Only the eight real modifiers: the compositor's masks carry those,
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

// The real modifier bits that pressing the keys producing keysym sets
// (held, latched or locked). xkbcommon 1.5 (Debian 12) does not map
// virtual modifiers to real ones, so Meta, Hyper and AltGr are found this
// way: each key is pressed in a state of its own at the level that gives
// the keysym (with the modifiers that select that level held), and what
// the press adds is the key's modifiers. The modifier map of the text is
// not visible through xkbcommon; the key's action is what a press applies.
uint32_t keysymModifiers(xkb_keymap *keymap, xkb_keysym_t keysym)
{
    struct Search
    {
        xkb_keysym_t keysym;
        uint32_t mask;
    } search {keysym, 0};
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
                    if (std::find(syms, syms + qMax(count, 0), found->keysym) == syms + qMax(count, 0)) {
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
                        // Only the eight real modifiers: the compositor's
                        // masks carry those.
                        found->mask |= (after & ~before) & 0xff;
                    }
                }
            }
        },
        &search);
    return search.mask;
}

} // namespace

SeatModifiers::SeatModifiers() : m_tracker(SolvanePlatform::SeatTracker::instance(SolvanePlatform::toolkitRoundTripMs))
{
    // Gone with the connection, like the tracker it follows: its owner
    // treats a null one as no keyboard.
    WaylandProxyGuard::deleteBeforeDisconnect(this);
    if (!m_tracker) {
        return;
    }
    connect(m_tracker, &SolvanePlatform::SeatTracker::keymapChanged, this, [this] {
        setKeymap(m_tracker->keymap());
    });
    connect(m_tracker, &SolvanePlatform::SeatTracker::modifiersChanged, this, &SeatModifiers::takeModifiers);
    // Queued, so that the owner has connected to the signals first.
    QMetaObject::invokeMethod(this, &SeatModifiers::catchUp, Qt::QueuedConnection);
}

SeatModifiers::~SeatModifiers() = default;

void SeatModifiers::catchUp()
{
    if (!m_tracker) {
        return;
    }
    if (!m_tracker->keymap().isEmpty()) {
        // A receiver may delete this object.
        const QPointer<SeatModifiers> self(this);
        setKeymap(m_tracker->keymap());
        if (!self || !m_tracker) {
            return;
        }
    }
    // The compositor sends a new keyboard object the state with the enter
    // only: without focus there is nothing to know yet.
    if (m_tracker->hasFocus() && m_tracker->hasModifierState() && !m_hasModifierState) {
        takeModifiers();
    }
}

void SeatModifiers::takeModifiers()
{
    // Focus itself does not matter: the compositor sends the modifier
    // state to the focused client only, and without focus the last state
    // stays.
    const SolvanePlatform::SeatTracker::Modifiers &modifiers = m_tracker->modifiers();
    m_depressed = modifiers.depressed;
    m_latched = modifiers.latched;
    m_locked = modifiers.locked;
    m_hasModifierState = true;
    Q_EMIT modifiersChanged();
}

VelModifierKeyInfoProvider::ModifierStates SeatModifiers::state(Qt::Key key) const
{
    if (!m_hasModifierState) {
        return VelModifierKeyInfoProvider::Nothing;
    }
    for (const auto &entry : m_keyMasks) {
        if (entry.first == key) {
            return VelModifierKeyInfoProvider::stateFromMasks(entry.second, m_depressed, m_latched, m_locked);
        }
    }
    return VelModifierKeyInfoProvider::Nothing;
}

bool SeatModifiers::keyMasksFromKeymap(const QByteArray &text, KeyMasks *masks)
{
    masks->clear();
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context) {
        return false;
    }
    // Compiled from its own copy, which ends at the first NUL: the keymap
    // text is NUL-terminated, and nothing after that belongs to it.
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(xkb_keymap_new_from_string(
        context.get(), text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return false;
    }
    for (const ModifierName &modifier : modifierNames) {
        uint32_t mask = modifierMask(keymap.get(), modifier.name);
        // Any of the keysyms makes the key: AltGr is each of the level-three
        // keys, as on X11.
        if (mask == 0) {
            for (const char *keysym : modifier.keysyms) {
                if (keysym) {
                    mask |= keysymModifiers(keymap.get(), xkb_keysym_from_name(keysym, XKB_KEYSYM_NO_FLAGS));
                }
            }
        }
        if (mask == 0 && modifier.realName) {
            mask = modifierMask(keymap.get(), modifier.realName);
        }
        if (mask != 0) {
            masks->append(qMakePair(modifier.key, mask));
        }
    }
    return true;
}

void SeatModifiers::setKeymap(const QByteArray &text)
{
    KeyMasks masks;
    if (!keyMasksFromKeymap(text, &masks)) {
        qCWarning(SOLVANE_LOG) << "Cannot read the keyboard's keymap";
        return;
    }
    if (masks != m_keyMasks) {
        m_keyMasks = masks;
        Q_EMIT keymapChanged();
    }
}
