// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "compositorserver.h"

#include "controlchannel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWaylandOutput>
#include <QWaylandSeat>
#include <QWaylandSurface>
#include <QWaylandXdgShell>
#include <qpa/qwindowsysteminterface.h>

#include <wayland-server-core.h>

CompositorServer::CompositorServer(QObject *parent) : QObject(parent)
{
    m_window.resize(1024, 768);
    m_window.installEventFilter(this);
}

bool CompositorServer::start(const QString &socketName)
{
    m_compositor.setSocketName(socketName.toUtf8());
    m_compositor.create();
    if (!m_compositor.isCreated()) {
        return false;
    }
    m_window.show();
    m_output = new QWaylandOutput(&m_compositor, &m_window);
    m_output->setSizeFollowsWindow(true);
    m_xdgShell = new QWaylandXdgShell(&m_compositor);
    connect(m_xdgShell, &QWaylandXdgShell::toplevelCreated, this,
            [this](QWaylandXdgToplevel *toplevel, QWaylandXdgSurface *) {
                const int index = m_toplevels.size();
                m_toplevels.append(toplevel);
                ControlChannel::write(QStringLiteral("window %1 created").arg(index));
                connect(toplevel, &QWaylandXdgToplevel::titleChanged, this, [toplevel, index] {
                    ControlChannel::write(QStringLiteral("window %1 title %2").arg(index).arg(toplevel->title()));
                });
            });
    return true;
}

void CompositorServer::addGlobal(const TestGlobalSpec &spec, int version)
{
    QObject *global = spec.create(&m_compositor, version);
    global->setParent(this);
    if (spec.command && spec.handler) {
        m_handlers.insert(QLatin1String(spec.command), spec.handler(global));
    }
}

void CompositorServer::announce()
{
    // Extensions initialise (and create their globals) on a posted polish
    // event; deliver it now so that "ready" means the globals are there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
    wl_display_flush_clients(m_compositor.display());
}

void CompositorServer::handleCommand(const QString &line)
{
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString name = words.takeFirst();
    QString error;
    if (name == QLatin1String("sync")) {
        // The reply tells the test that every request sent before the
        // command has been recorded: those of clients whose sockets this
        // loop has not served yet, too (a test process may have more than
        // one connection).
        m_compositor.processWaylandEvents();
    } else if (name == QLatin1String("focus") || name == QLatin1String("unfocus")) {
        error = focusCommand(name == QLatin1String("focus") ? words : QStringList());
    } else if (name == QLatin1String("key")) {
        error = keyCommand(words);
    } else if (m_handlers.contains(name)) {
        const QList<CommandHandler *> handlers = m_handlers.values(name);
        for (CommandHandler *handler : handlers) {
            const QString handlerError = handler->handleCommand(words);
            if (error.isEmpty()) {
                error = handlerError;
            }
        }
    } else {
        error = QStringLiteral("unknown command ") + name;
    }
    wl_display_flush_clients(m_compositor.display());
    ControlChannel::write(error.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error ") + error);
}

QWaylandSurface *CompositorServer::findWindow(const QString &which) const
{
    bool isIndex = false;
    const int index = which.toInt(&isIndex);
    for (int i = 0; i < m_toplevels.size(); ++i) {
        QWaylandXdgToplevel *toplevel = m_toplevels.at(i);
        if (toplevel && ((isIndex && i == index) || (!isIndex && toplevel->title() == which))) {
            return toplevel->xdgSurface()->surface();
        }
    }
    return nullptr;
}

QString CompositorServer::focusCommand(const QStringList &args)
{
    QWaylandSeat *seat = m_compositor.defaultSeat();
    if (args.isEmpty()) {
        seat->setKeyboardFocus(nullptr);
        return QString();
    }
    QWaylandSurface *surface = findWindow(args.join(QLatin1Char(' ')));
    if (!surface) {
        return QStringLiteral("no window ") + args.join(QLatin1Char(' '));
    }
    seat->setKeyboardFocus(surface);
    return QString();
}

// key press|release <evdev code>: the key goes through the offscreen
// window's input path, so the seat tracks it in its keymap state and sends
// wl_keyboard.modifiers besides wl_keyboard.key when a modifier key changes.
QString CompositorServer::keyCommand(const QStringList &args)
{
    bool ok = false;
    const uint code = args.value(1).toUInt(&ok);
    const QString action = args.value(0);
    if (args.size() != 2 || !ok || (action != QLatin1String("press") && action != QLatin1String("release"))) {
        return QStringLiteral("usage: key press|release <evdev code>");
    }
    if (!m_compositor.defaultSeat()->keyboardFocus()) {
        return QStringLiteral("no keyboard focus");
    }
    const QEvent::Type type = action == QLatin1String("press") ? QEvent::KeyPress : QEvent::KeyRelease;
    // X keycodes are evdev codes plus 8; the seat expects those.
    QWindowSystemInterface::handleExtendedKeyEvent(&m_window, type, Qt::Key_unknown, Qt::NoModifier, code + 8, 0, 0);
    QWindowSystemInterface::flushWindowSystemEvents();
    return QString();
}

bool CompositorServer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        m_compositor.defaultSeat()->sendFullKeyEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
