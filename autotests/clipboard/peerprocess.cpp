// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "peerprocess.h"

#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "datacontrolpipe_p.h"
#include "waylandclipboard_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <mutex>
#include <vector>

namespace PeerProcess {

namespace {

using SolvaneClipboard::DataControlConnection;

// The connections of the library's own of the clipboards a test can reach.
QList<const DataControlConnection *> ownConnections()
{
    QList<const DataControlConnection *> connections;
    const QList<SolvaneClipboard::WaylandClipboard *> backends =
        reachableBackends<SolvaneClipboard::WaylandClipboard>();
    for (const SolvaneClipboard::WaylandClipboard *backend : backends) {
        const DataControlConnection *connection = backend->connection();
        // A borrowed connection is the toolkit's, whose round trip is the
        // caller's.
        if (connection && connection->isOwn() && !connection->isBroken()) {
            connections.append(connection);
        }
    }
    return connections;
}

const wl_callback_listener answered = {
    [](void *data, wl_callback *, uint32_t) {
        *static_cast<bool *>(data) = true;
    },
};

// Asked on the connection's default queue, the answer is dispatched by the
// connection's own dispatching, after every event that came before it.
bool roundTrip(const DataControlConnection *ownConnection)
{
    const QPointer<const DataControlConnection> connection(ownConnection);
    bool done = false;
    wl_callback *callback = wl_display_sync(ownConnection->display());
    wl_callback_add_listener(callback, &answered, &done);
    wl_display_flush(ownConnection->display());
    // Bounded only against a hang: the answer or the break decides.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            return done || !connection || connection->isBroken();
        },
        60000));
    if (!connection) {
        // Gone with its clipboard, and its display with it.
        return true;
    }
    wl_callback_destroy(callback);
    return done;
}

} // namespace

bool roundTripClipboardConnections()
{
    bool ok = true;
    for (const DataControlConnection *connection : ownConnections()) {
        ok = roundTrip(connection) && ok;
    }
    return ok;
}

void whileReservesHeld(const std::function<void()> &f)
{
    std::vector<std::unique_lock<std::mutex>> locks;
    for (const DataControlConnection *connection : ownConnections()) {
        locks.emplace_back(connection->descriptorHeadroom()->lock());
    }
    f();
}

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    // The output goes to a file: a pipe would be read by this thread only, which
    // is busy writing while the peer reads content of this process.
    QTemporaryFile output;
    if (!output.open()) {
        return QByteArray();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(output.fileName());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        return QByteArray();
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    process.closeWriteChannel();

    // Spin the event loop (not waitForFinished): the peer may be reading
    // content that this very process has to write.
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QByteArray();
    }
    const QByteArray bytes = output.readAll();
    return bytes.isNull() ? QByteArray("") : bytes;
}

std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // From a file: the peer reads it at its own pace, without this process's
    // event loop feeding a pipe.
    auto *inputFile = new QTemporaryFile(process.get());
    if (!inputFile->open() || inputFile->write(input) != input.size() || !inputFile->flush()) {
        return nullptr;
    }
    process->setStandardInputFile(inputFile->fileName());
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        return nullptr;
    }
    return process;
}

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process) {
        return;
    }
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished();
    }
    process.reset();
}

void settle()
{
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        auto *display = static_cast<wl_display *>(
            QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
        wl_display_roundtrip(display);
        // The clipboard's connection of its own, too.
        roundTripClipboardConnections();
    }
    QCoreApplication::processEvents();
}

int openFileDescriptors()
{
    // Not while the clipboard's reading thread has its reserve freed.
    int count = 0;
    whileReservesHeld([&count] {
        count = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    });
    return count;
}

} // namespace PeerProcess
