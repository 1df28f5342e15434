// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TESTGLOBAL_H
#define TESTGLOBAL_H

#include <QString>
#include <QStringList>

class QObject;
class QWaylandCompositor;

// A global that answers control commands beginning with its command word.
// handleCommand() gets the words after the command word and returns an
// empty string on success or an error text for the test.
class CommandHandler
{
public:
    virtual ~CommandHandler() = default;
    virtual QString handleCommand(const QStringList &args) = 0;
};

// One row of the compositor's table of optional globals. create() makes the
// global, announced at the given version (already checked against
// maxVersion); the returned object is owned by the compositor. If it also
// derives from CommandHandler, commands starting with `command` go to it.
struct TestGlobalSpec
{
    const char *interface;
    int maxVersion;
    const char *command;
    QObject *(*create)(QWaylandCompositor *compositor, int version);
    CommandHandler *(*handler)(QObject *global);
};

#endif
