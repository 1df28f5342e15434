// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COMPOSITORSERVER_H
#define COMPOSITORSERVER_H

#include "testglobal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWaylandCompositor>
#include <QWindow>

class QWaylandOutput;
class QWaylandSurface;
class QWaylandXdgShell;
class QWaylandXdgToplevel;

// The compositor proper: a seat with a keyboard, an output on an offscreen
// window, xdg-shell windows, and the optional globals a test asked for. It
// carries out the test's control commands.
class CompositorServer : public QObject
{
    Q_OBJECT
public:
    explicit CompositorServer(QObject *parent = nullptr);

    // Creates the listening socket; false when the name is taken.
    bool start(const QString &socketName);
    void addGlobal(const TestGlobalSpec &spec, int version);
    // Lets the globals announce themselves; afterwards clients see them.
    void announce();

    void handleCommand(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString focusCommand(const QStringList &args);
    QString keyCommand(const QStringList &args);
    QWaylandSurface *findWindow(const QString &which) const;

    QWaylandCompositor m_compositor;
    QWindow m_window;
    QWaylandOutput *m_output = nullptr;
    QWaylandXdgShell *m_xdgShell = nullptr;
    QList<QPointer<QWaylandXdgToplevel>> m_toplevels;
    // Several globals may share a command word (both data-control globals):
    // each of them gets the command.
    QMultiHash<QString, CommandHandler *> m_handlers;
};

#endif
