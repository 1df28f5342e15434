// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef XKBKEYMASKS_P_H
#define XKBKEYMASKS_P_H

#include <QPair>
#include <QVector>

#include <array>
#include <cstdint>

#include <xkbcommon/xkbcommon.h>

namespace SolvaneXkb {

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

using KeyMasks = QVector<QPair<Qt::Key, uint32_t>>;
// The real modifiers each keycode is bound to, by keycode.
using ModifierMap = std::array<uint8_t, 256>;

// The modifier keys keymap binds, in a fixed order, each with the real
// modifier bits (the eight of the core protocol) it sets. The one rule for
// both window systems: the X11 provider reads the server's keymap through
// xkbcommon-x11, the Wayland one compiles the compositor's text.
//
// A key's bits are those that pressing it sets. Where modifierMap is
// given (the X server's), a key counts only for the bits the map still
// binds it to: the server keeps the key actions it derived from the map
// when the map is edited on its own (xmodmap), and X clients take the map
// as the binding.
KeyMasks keyMasks(xkb_keymap *keymap, const ModifierMap *modifierMap = nullptr);

} // namespace SolvaneXkb

#endif
