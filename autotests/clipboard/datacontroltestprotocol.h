// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLTESTPROTOCOL_H
#define DATACONTROLTESTPROTOCOL_H

#include "datacontrolconnection_p.h"
#include "testcompositor.h"

#include <QString>
#include <QStringList>

#include <cstdio>

// The data-control globals a clipboard test against the test compositor runs
// with. ctest runs such a test once per row, naming the row in
// SOLVANE_TEST_DATA_CONTROL (see CMakeLists.txt).
struct DataControlTestProtocol
{
    QString row;
    // The test compositor's --global arguments.
    QStringList globals;
    // The prefix of the bound protocol's interface names in the records.
    QString prefix;
    // The bind record expected, and the one that must not come.
    QString bound;
    QString leftAlone;
};

inline const QList<DataControlTestProtocol> &dataControlTestProtocols()
{
    static const QList<DataControlTestProtocol> protocols {
        {QStringLiteral("wlr"),
         {QStringLiteral("zwlr_data_control_manager_v1=2")},
         QStringLiteral("zwlr_data_control_"),
         QStringLiteral("bind zwlr_data_control_manager_v1 2"),
         QString()},
        {QStringLiteral("ext"),
         {QStringLiteral("ext_data_control_manager_v1=1")},
         QStringLiteral("ext_data_control_"),
         QStringLiteral("bind ext_data_control_manager_v1 1"),
         QString()},
        // Both offered: the standard one is bound, the other left alone.
        {QStringLiteral("both"),
         {QStringLiteral("zwlr_data_control_manager_v1=2"), QStringLiteral("ext_data_control_manager_v1=1")},
         QStringLiteral("ext_data_control_"),
         QStringLiteral("bind ext_data_control_manager_v1 1"),
         QStringLiteral("bind zwlr_data_control_manager_v1")},
    };
    return protocols;
}

// The row SOLVANE_TEST_DATA_CONTROL names, or null.
inline const DataControlTestProtocol *chosenDataControlTestProtocol()
{
    const QString row = qEnvironmentVariable("SOLVANE_TEST_DATA_CONTROL");
    for (const DataControlTestProtocol &protocol : dataControlTestProtocols()) {
        if (protocol.row == row) {
            return &protocol;
        }
    }
    return nullptr;
}

// Starts compositor with the globals of the row SOLVANE_TEST_DATA_CONTROL
// names, its sync() also covering the clipboard's connection of its own.
// The row, or null (with a message) when none is named or the compositor
// did not start.
inline const DataControlTestProtocol *startDataControlTestCompositor(TestCompositor &compositor)
{
    const DataControlTestProtocol *protocol = chosenDataControlTestProtocol();
    if (!protocol) {
        std::fprintf(stderr, "set SOLVANE_TEST_DATA_CONTROL to a row of dataControlTestProtocols()\n");
        return nullptr;
    }
    compositor.addRoundtrip(&SolvaneClipboard::DataControlConnection::roundtripAll);
    return compositor.start(protocol->globals) ? protocol : nullptr;
}

#endif
