// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The QML tests of the key types (ModifierKeyInfo, KeySequenceRecorder,
// ShortcutField), against the module as built; -input picks the file.
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(SOLVANE_QML_IMPORT_DIR)); }
};

QUICK_TEST_MAIN_WITH_SETUP(solvanekeys, Setup)

#include "solvanekeystest.moc"
