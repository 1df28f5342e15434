// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "seatmodifiers_p.h"

#include "seattracker_p.h"
#include "solvane_debug_p.h"
#include "waylandproxyguard_p.h"
#include "waylandroundtrip_p.h"
#include "xkbkeymasks_p.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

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
    std::unique_ptr<xkb_context, SolvaneXkb::ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context) {
        return false;
    }
    // Compiled from its own copy, which ends at the first NUL: the keymap
    // text is NUL-terminated, and nothing after that belongs to it.
    std::unique_ptr<xkb_keymap, SolvaneXkb::KeymapDeleter> keymap(xkb_keymap_new_from_string(
        context.get(), text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return false;
    }
    *masks = SolvaneXkb::keyMasks(keymap.get());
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
