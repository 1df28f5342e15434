// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "keystateglobal.h"

#include "controlchannel.h"

#include <QWaylandCompositor>

// Offers a key-state global whose three remembered states start at 0 and are changed by test
// commands. A command updates the stored state when it fits and is then broadcast to all bound
// resources, while fetchStates replays the stored values to the asking client alone. Binds and
// requests are written to the control channel.
static const char keystateInterface[] = "org_tavo_brun_keystate";

KeyStateGlobal::KeyStateGlobal(QWaylandCompositor *compositor, int version)
    : QWaylandCompositorExtensionTemplate<KeyStateGlobal>(compositor), m_compositor(compositor), m_version(version)
{ }

void KeyStateGlobal::initialize()
{
    QWaylandCompositorExtensionTemplate<KeyStateGlobal>::initialize();
    init(m_compositor->display(), m_version);
}

QObject *KeyStateGlobal::create(QWaylandCompositor *compositor, int version)
{
    return new KeyStateGlobal(compositor, version);
}

CommandHandler *KeyStateGlobal::handler(QObject *global)
{
    return static_cast<KeyStateGlobal *>(global);
}

QString KeyStateGlobal::handleCommand(const QStringList &args)
{
    bool keyOk = false;
    bool stateOk = false;
    // value() gives an empty string for a missing argument, which fails to parse, so short lists
    // are rejected without an index error.
    const uint key = args.value(0).toUInt(&keyOk);
    const uint state = args.value(1).toUInt(&stateOk);
    if (args.size() != 2 || !keyOk || !stateOk) {
        return QStringLiteral("usage: keystate <key> <state>");
    }
    // The key bound protects the array. For example, "1 2" stores 2 in m_states[1] and sends it,
    // while "7 1" is sent but stores nothing.
    if (key < 3 && state < 3) {
        m_states[key] = state;
    }
    const auto resources = resourceMap();
    for (Resource *resource : resources) {
        send_stateChanged(resource->handle, key, state);
    }
    return QString();
}

void KeyStateGlobal::org_tavo_brun_keystate_bind_resource(Resource *resource)
{
    ControlChannel::write(QStringLiteral("bind ") + QLatin1String(keystateInterface) + QLatin1Char(' ') +
                          QString::number(wl_resource_get_version(resource->handle)));
}

void KeyStateGlobal::org_tavo_brun_keystate_fetchStates(Resource *resource)
{
    ControlChannel::recordRequest(keystateInterface, "fetchStates");
    // A client gets three events in key order 0, 1, 2, including for keys no command has set.
    for (uint32_t key = 0; key < 3; ++key) {
        send_stateChanged(resource->handle, key, m_states[key]);
    }
}

void KeyStateGlobal::org_tavo_brun_keystate_destroy(Resource *resource)
{
    ControlChannel::recordRequest(keystateInterface, "destroy");
    wl_resource_destroy(resource->handle);
}
