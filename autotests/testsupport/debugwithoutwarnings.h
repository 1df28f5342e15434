// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DEBUGWITHOUTWARNINGS_H
#define DEBUGWITHOUTWARNINGS_H

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

// For as long as it lives in a test function: the library's debug output is
// on, and any warning fails the test (where QtTest can tell, from Qt 6.3). A
// failure the caller already receives is told at debug level only.
class DebugWithoutWarnings
{
public:
    DebugWithoutWarnings()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
#endif
        QLoggingCategory::setFilterRules(QStringLiteral("solvane.debug=true"));
    }
    ~DebugWithoutWarnings()
    {
        QLoggingCategory::setFilterRules(QString());
    }
    DebugWithoutWarnings(const DebugWithoutWarnings &) = delete;
    DebugWithoutWarnings &operator=(const DebugWithoutWarnings &) = delete;
};

#endif
