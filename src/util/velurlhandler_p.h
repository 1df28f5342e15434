// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELURLHANDLER_P_H
#define VELURLHANDLER_P_H

#include <QObject>
#include <QUrl>

// Handles help: URLs opened through QDesktopServices::openUrl: starts the help
// viewer when it is installed, else opens the matching page of the online
// documentation. One instance is registered for the "help" scheme when the
// application object is constructed.
class VelUrlHandler : public QObject
{
    Q_OBJECT
public:
    explicit VelUrlHandler(QObject *parent = nullptr);

    // The documentation address of a help: URL, or an empty QUrl when the
    // application is not the maker's or the URL fits no documentation page.
    QUrl concatDocsUrl(const QUrl &url) const;

public Q_SLOTS:
    void openHelp(const QUrl &url) const;
};

#endif
