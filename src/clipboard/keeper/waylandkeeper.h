// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef WAYLANDKEEPER_H
#define WAYLANDKEEPER_H

#include "keeperbackend.h"

#include <memory>

namespace SolvaneClipboard {
class DataControlConnection;
class DataControlDevice;
class DataControlSource;
} // namespace SolvaneClipboard

namespace SolvaneClipboardKeeper {

// The selection of the compositor WAYLAND_DISPLAY names, through the
// library's data-control objects (the standard protocol or the wlroots
// one, whichever the compositor offers first) on a connection of its own;
// readers are served by the library's non-blocking pipe writer.
class WaylandKeeper : public KeeperBackend
{
    Q_OBJECT
public:
    WaylandKeeper();
    ~WaylandKeeper() override;
    Q_DISABLE_COPY(WaylandKeeper)

    bool prepare(const SolvaneClipboard::KeeperHandOver::Content &content, QString *error) override;
    bool take(QString *error) override;

private:
    void loseOnce(const QString &why);

    std::unique_ptr<SolvaneClipboard::DataControlConnection> m_connection;
    std::unique_ptr<SolvaneClipboard::DataControlDevice> m_device;
    std::unique_ptr<SolvaneClipboard::DataControlSource> m_source;
    // The writers' parent: they go before the connection.
    std::unique_ptr<QObject> m_writers;
    QClipboard::Mode m_mode = QClipboard::Clipboard;
    bool m_lost = false;
};

} // namespace SolvaneClipboardKeeper

#endif
