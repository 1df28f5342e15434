// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The Qt headers that most of the library's sources and most tests include,
// precompiled once per target in the trees that build the tests
// (src/CMakeLists.txt, autotests/CMakeLists.txt). Qt Core and Qt Gui only:
// Qt Test's headers test macros whose values differ from test to test, which
// GCC does not allow in a precompiled header shared between them. Sources
// still include what they use; the library-only build, which precompiles
// nothing, fails on one that does not.

#ifndef SOLVANE_PRECOMPILED_P_H
#define SOLVANE_PRECOMPILED_P_H

// Generated C bindings are compiled too: their precompiled header holds one
// declaration, as ISO C forbids an empty unit.
#ifdef __cplusplus
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
// Targets that link Qt Gui (QT_GUI_LIB comes with it).
#ifdef QT_GUI_LIB
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>
#endif
#else
struct solvane_precompiled_c;
#endif

#endif
