// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "waylandkeeper.h"

#include "datacontrolconnection_p.h"
#include "datacontrolobjects_p.h"
#include "ownercontent_p.h"

#include <utility>

using namespace SolvaneClipboard;

namespace SolvaneClipboardKeeper {

WaylandKeeper::WaylandKeeper() : m_writers(std::make_unique<QObject>()) { }

WaylandKeeper::~WaylandKeeper()
{
    // Readers still served lose their pipes; the source, then the device,
    // go before the connection they were made on.
    m_writers.reset();
    m_source.reset();
    m_device.reset();
    m_connection.reset();
}

void WaylandKeeper::loseOnce(const QString &why)
{
    if (m_lost) {
        return;
    }
    m_lost = true;
    Q_EMIT lost(why);
}

bool WaylandKeeper::prepare(const KeeperHandOver::Content &content, QString *error)
{
    m_mode = content.mode;
    m_connection = DataControlConnection::open(nullptr, error);
    if (!m_connection) {
        return false;
    }
    connect(m_connection.get(), &DataControlConnection::lost, this, [this] {
        loseOnce(QStringLiteral("the compositor closed the connection (%1)").arg(m_connection->errorString()));
    });
    if (!m_connection->bindGlobals()) {
        *error = QStringLiteral("the compositor offers no data-control protocol or no seat");
        return false;
    }
    m_device = m_connection->manager()->createDevice(m_connection->display(), m_connection->seat());
    if (!m_device || !m_device->carries(content.mode)) {
        *error =
            QStringLiteral("the compositor's data-control does not carry the %1")
                .arg(QString::fromLatin1(content.mode == QClipboard::Selection ? "primary selection" : "clipboard"));
        return false;
    }
    m_device->onFinished = [this] {
        loseOnce(QStringLiteral("the compositor took data-control away"));
    };
    m_connection->onManagerRemoved = m_device->onFinished;

    QList<std::pair<QString, QByteArray>> prepared;
    for (const KeeperHandOver::TypedBytes &typed : content.types) {
        prepared.append({typed.type, typed.bytes});
    }
    m_source = m_connection->manager()->createSource(std::make_shared<OwnContent>(prepared));
    if (!m_source) {
        *error = QStringLiteral("the compositor gave no data-control source");
        return false;
    }
    m_source->writerParent = m_writers.get();
    m_source->mode = content.mode;
    m_source->onCancelled = [this] {
        loseOnce(QStringLiteral("another client took the selection"));
    };
    // The objects exist once the compositor has answered.
    if (!m_connection->roundtrip()) {
        *error = QStringLiteral("the compositor did not answer");
        return false;
    }
    return true;
}

bool WaylandKeeper::take(QString *error)
{
    // Replaces the application's source in one step: the selection is
    // never empty in between. The round trip confirms that the compositor
    // has made the change before the application is told to let go.
    m_device->setSelection(m_mode, m_source.get());
    if (!m_connection->roundtrip()) {
        *error = QStringLiteral("the compositor did not confirm the selection");
        return false;
    }
    m_connection->startDispatching(m_device.get());
    return true;
}

} // namespace SolvaneClipboardKeeper
