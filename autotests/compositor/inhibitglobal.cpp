// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "inhibitglobal.h"

#include "controlchannel.h"

#include <QWaylandCompositor>

// Serves the shortcuts-inhibit manager and its inhibitors to test clients, and writes what clients
// do to the control channel. A bind or request enters through the manager, which records it and,
// unless the surface already has an inhibitor, hands creation on to the inhibitor collection. That
// collection keeps one entry per inhibitor resource until the resource goes away. Test commands
// take the other direction: handleCommand turns them into an event for all inhibitors.
static const char managerInterface[] = "zwp_keyboard_shortcuts_inhibit_manager_v1";
static const char inhibitorInterface[] = "zwp_keyboard_shortcuts_inhibitor_v1";

static QString surfaceArgs(uint32_t id)
{
    return QStringLiteral("surface ") + QString::number(id);
}

void ShortcutsInhibitors::create(struct ::wl_client *client, uint32_t id, int version, struct ::wl_resource *surface)
{
    Resource *resource = add(client, int(id), version);
    // The id is saved along with the surface because the surface may be gone by the time the
    // inhibitor is destroyed.
    m_surfaces.insert(resource->handle, {QWaylandSurface::fromResource(surface), wl_resource_get_id(surface)});
}

bool ShortcutsInhibitors::hasInhibitor(struct ::wl_resource *surface) const
{
    for (auto it = m_surfaces.cbegin(); it != m_surfaces.cend(); ++it) {
        // The null test matters: entries whose surface is gone must not match, so they don't block
        // a new inhibitor.
        if (it.value().surface && it.value().surface == QWaylandSurface::fromResource(surface)) {
            return true;
        }
    }
    return false;
}

void ShortcutsInhibitors::sendToAll(bool active)
{
    const auto resources = resourceMap();
    for (Resource *resource : resources) {
        if (active) {
            send_active(resource->handle);
        } else {
            send_inactive(resource->handle);
        }
    }
}

void ShortcutsInhibitors::zwp_keyboard_shortcuts_inhibitor_v1_destroy_resource(Resource *resource)
{
    // This runs however the resource ends, a client disconnect included, so no entry keeps a
    // dangling handle as its key.
    m_surfaces.remove(resource->handle);
}

void ShortcutsInhibitors::zwp_keyboard_shortcuts_inhibitor_v1_destroy(Resource *resource)
{
    // Look the entry up before the resource is destroyed below, since that destruction removes it
    // from the hash.
    const InhibitedSurface inhibited = m_surfaces.value(resource->handle);
    // The surface may be gone already; its id then means nothing.
    ControlChannel::recordRequest(inhibitorInterface, "destroy",
                                  inhibited.surface ? surfaceArgs(inhibited.id) : QStringLiteral("surface gone"));
    wl_resource_destroy(resource->handle);
}

InhibitGlobal::InhibitGlobal(QWaylandCompositor *compositor, int version)
    : QWaylandCompositorExtensionTemplate<InhibitGlobal>(compositor), m_compositor(compositor), m_version(version)
{ }

void InhibitGlobal::initialize()
{
    QWaylandCompositorExtensionTemplate<InhibitGlobal>::initialize();
    init(m_compositor->display(), m_version);
}

QObject *InhibitGlobal::create(QWaylandCompositor *compositor, int version)
{
    return new InhibitGlobal(compositor, version);
}

CommandHandler *InhibitGlobal::handler(QObject *global)
{
    // The cast is unchecked, so the object must come from create. Going through InhibitGlobal lets
    // the compiler adjust the pointer to the CommandHandler base.
    return static_cast<InhibitGlobal *>(global);
}

QString InhibitGlobal::handleCommand(const QStringList &args)
{
    // The whole list is compared, so an extra word after "active" yields the usage text and sends
    // nothing.
    if (args == QStringList {QStringLiteral("active")}) {
        m_inhibitors.sendToAll(true);
    } else if (args == QStringList {QStringLiteral("inactive")}) {
        m_inhibitors.sendToAll(false);
    } else {
        return QStringLiteral("usage: inhibitor active|inactive");
    }
    return QString();
}

void InhibitGlobal::zwp_keyboard_shortcuts_inhibit_manager_v1_bind_resource(Resource *resource)
{
    // The version written is the one the client bound, which may be lower than the one offered.
    ControlChannel::write(QStringLiteral("bind ") + QLatin1String(managerInterface) + QLatin1Char(' ') +
                          QString::number(wl_resource_get_version(resource->handle)));
}

void InhibitGlobal::zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(Resource *resource)
{
    ControlChannel::recordRequest(managerInterface, "destroy");
    wl_resource_destroy(resource->handle);
}

void InhibitGlobal::zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(Resource *resource, uint32_t id,
                                                                                struct ::wl_resource *surface,
                                                                                struct ::wl_resource *seat)
{
    Q_UNUSED(seat)
    ControlChannel::recordRequest(managerInterface, "inhibit_shortcuts", surfaceArgs(wl_resource_get_id(surface)));
    // The request is already recorded at this point, so a refused duplicate shows up in the
    // records too.
    if (m_inhibitors.hasInhibitor(surface)) {
        // A protocol error is fatal to the client's connection, so no resource is created for the
        // id.
        wl_resource_post_error(resource->handle, error_already_inhibited, "shortcuts are already inhibited");
        return;
    }
    m_inhibitors.create(resource->client(), id, wl_resource_get_version(resource->handle), surface);
}
