// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The Qt headers that most tests include, precompiled once for every test
// (autotests/CMakeLists.txt). Qt Core and Qt Gui only: Qt Test's headers test
// macros whose values differ from test to test, which GCC does not allow in a
// precompiled header shared between them. Tests still include what they use.

#ifndef TESTPRECOMPILED_H
#define TESTPRECOMPILED_H

// Some tests also compile generated C bindings: their precompiled header
// holds one declaration, as ISO C forbids an empty unit.
#ifdef __cplusplus
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QVariant>
// Tests that link Qt Gui (QT_GUI_LIB comes with it).
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>
#endif
#else
struct testprecompiled_c;
#endif

#endif
