// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "qmlguithread_p.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QThread>

Q_LOGGING_CATEGORY(SOLVANE_QML_LOG, "solvane", QtWarningMsg)

namespace SolvaneQml {

bool onGuiThread(const QJSEngine *engine, const char *typeName)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // The library's objects live on the GUI thread and call back there; an
    // engine of another thread would have its JavaScript run across threads.
    if (app && engine && engine->thread() == app->thread() && QThread::currentThread() == app->thread()) {
        return true;
    }
    qCWarning(SOLVANE_QML_LOG, "Solvane: %s is available only to QML engines of the GUI thread; this engine %s",
              typeName, app ? "runs on another thread" : "has no application object");
    return false;
}

} // namespace SolvaneQml
