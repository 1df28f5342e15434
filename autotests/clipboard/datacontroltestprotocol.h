// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef DATACONTROLTESTPROTOCOL_H
#define DATACONTROLTESTPROTOCOL_H

#include "peerprocess.h"
#include "testcompositor.h"

#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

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

    // What makes datacontrolpeer use the same protocol.
    QStringList peerArguments() const
    {
        return prefix.startsWith(QLatin1String("ext_")) ? QStringList {QStringLiteral("--ext")} : QStringList();
    }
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
    compositor.addRoundtrip(&PeerProcess::roundTripClipboardConnections);
    return compositor.start(protocol->globals) ? protocol : nullptr;
}

// A test against the test compositor running one row: the compositor it
// drives and the row.
class DataControlProtocolTest : public QObject
{
protected:
    DataControlProtocolTest(TestCompositor *compositor, const DataControlTestProtocol &protocol)
        : m_compositor(compositor), m_protocol(protocol)
    { }

    TestCompositor *const m_compositor;
    const DataControlTestProtocol &m_protocol;
};

// main() of a test class Test derived from DataControlProtocolTest, which
// needs nothing else before its application object.
template<typename Test>
int execDataControlProtocolTest(int argc, char **argv)
{
    TestCompositor compositor;
    const DataControlTestProtocol *protocol = startDataControlTestCompositor(compositor);
    if (!protocol) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    Test test(&compositor, *protocol);
    return QTest::qExec(&test, argc, argv);
}

#endif
