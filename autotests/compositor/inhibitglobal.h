// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef INHIBITGLOBAL_H
#define INHIBITGLOBAL_H

#include "testglobal.h"

#include <QHash>
#include <QPointer>
#include <QWaylandCompositorExtensionTemplate>
#include <QWaylandSurface>

#include "qwayland-server-keyboard-shortcuts-inhibit-unstable-v1.h"

// The inhibitor objects the manager hands out. A second inhibitor for a
// surface that still has one is the protocol error already_inhibited.
class ShortcutsInhibitors : public QtWaylandServer::zwp_keyboard_shortcuts_inhibitor_v1
{
public:
    void create(struct ::wl_client *client, uint32_t id, int version, struct ::wl_resource *surface);
    bool hasInhibitor(struct ::wl_resource *surface) const;
    // Sends active or inactive to every inhibitor of every client.
    void sendToAll(bool active);

protected:
    void zwp_keyboard_shortcuts_inhibitor_v1_destroy_resource(Resource *resource) override;
    void zwp_keyboard_shortcuts_inhibitor_v1_destroy(Resource *resource) override;

private:
    struct InhibitedSurface
    {
        QPointer<QWaylandSurface> surface; // null once the client destroyed it
        uint32_t id;
    };
    QHash<struct ::wl_resource *, InhibitedSurface> m_surfaces;
};

// The keyboard-shortcuts-inhibit manager global. It records
//   request zwp_keyboard_shortcuts_inhibit_manager_v1 inhibit_shortcuts surface <id>
//   request zwp_keyboard_shortcuts_inhibit_manager_v1 destroy
//   request zwp_keyboard_shortcuts_inhibitor_v1 destroy surface <id>
// where <id> is the client's object id of the wl_surface, and answers
//   inhibitor active|inactive   the event to every inhibitor
class InhibitGlobal : public QWaylandCompositorExtensionTemplate<InhibitGlobal>,
                      public QtWaylandServer::zwp_keyboard_shortcuts_inhibit_manager_v1,
                      public CommandHandler
{
    Q_OBJECT
public:
    InhibitGlobal(QWaylandCompositor *compositor, int version);

    void initialize() override;
    QString handleCommand(const QStringList &args) override;

    static QObject *create(QWaylandCompositor *compositor, int version);
    static CommandHandler *handler(QObject *global);

protected:
    void zwp_keyboard_shortcuts_inhibit_manager_v1_bind_resource(Resource *resource) override;
    void zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(Resource *resource) override;
    void zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(Resource *resource, uint32_t id,
                                                                     struct ::wl_resource *surface,
                                                                     struct ::wl_resource *seat) override;

private:
    QWaylandCompositor *m_compositor;
    int m_version;
    ShortcutsInhibitors m_inhibitors;
};

#endif
