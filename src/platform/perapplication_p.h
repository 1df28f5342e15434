// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SOLVANE_PERAPPLICATION_P_H
#define SOLVANE_PERAPPLICATION_P_H

#include <QCoreApplication>
#include <QPointer>

namespace SolvanePlatform {

// Holds the one object of type T (a QObject) of the current application
// object: made on first use, forgotten once it is deleted, and not handed
// to a later application object of the same process, which gets a fresh
// one. An object made for an application object is bound to that object's
// connection to the window system, which is gone with it.
//
// The holder does not own the object: the object keeps its own rule for
// when it goes (as a child of the application object, before the Wayland
// connection through WaylandProxyGuard, or with its last user), and the
// holder only stops handing it out. Declare it as a function-local static.
// GUI thread only.
template<typename T>
class PerApplication
{
public:
    // The object made for the current application object; null when there
    // is none (yet) or no application object.
    T *get() const
    {
        const QCoreApplication *app = QCoreApplication::instance();
        return app && m_for == app ? m_object.data() : nullptr;
    }

    // get(), or else the object create() returns, kept for the current
    // application object (a null one is not kept).
    template<typename Create>
    T *get(Create &&create)
    {
        if (T *object = get()) {
            return object;
        }
        m_object = create();
        m_for = QCoreApplication::instance();
        return m_object.data();
    }

private:
    QPointer<T> m_object;
    QPointer<QCoreApplication> m_for;
};

} // namespace SolvanePlatform

#endif
