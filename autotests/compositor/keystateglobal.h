// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef KEYSTATEGLOBAL_H
#define KEYSTATEGLOBAL_H

#include "testglobal.h"

#include <QWaylandCompositorExtensionTemplate>

#include "qwayland-server-org-tavo-brun-keystate.h"

// The lock-key state global. It remembers the state last set for each of
// the three keys and answers fetchStates with them.
//   keystate <key> <state>  sends stateChanged(key, state) to every bound
//                           client; values of the enumerations are also
//                           remembered, others are sent as they are
class KeyStateGlobal : public QWaylandCompositorExtensionTemplate<KeyStateGlobal>,
                       public QtWaylandServer::org_tavo_brun_keystate,
                       public CommandHandler
{
    Q_OBJECT
public:
    KeyStateGlobal(QWaylandCompositor *compositor, int version);

    void initialize() override;
    QString handleCommand(const QStringList &args) override;

    static QObject *create(QWaylandCompositor *compositor, int version);
    static CommandHandler *handler(QObject *global);

protected:
    void org_tavo_brun_keystate_bind_resource(Resource *resource) override;
    void org_tavo_brun_keystate_fetchStates(Resource *resource) override;
    void org_tavo_brun_keystate_destroy(Resource *resource) override;

private:
    QWaylandCompositor *m_compositor;
    int m_version;
    uint32_t m_states[3] = {0, 0, 0};
};

#endif
