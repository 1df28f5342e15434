// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef QMLGUITHREAD_P_H
#define QMLGUITHREAD_P_H

#include <QLoggingCategory>

class QJSEngine;

// The library's logging category, "solvane", as the plugin's own object:
// the library does not export its category.
Q_DECLARE_LOGGING_CATEGORY(SOLVANE_QML_LOG)

namespace SolvaneQml {

// Whether the singleton @p typeName may be created for @p engine: only on
// the application's GUI thread. Warns otherwise.
bool onGuiThread(const QJSEngine *engine, const char *typeName);

} // namespace SolvaneQml

#endif
