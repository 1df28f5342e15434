// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "peerprocess.h"

#include "datacontrolconnection_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

namespace PeerProcess {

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
        SolvaneClipboard::DataControlConnection::roundtripAll();
    }
    QCoreApplication::processEvents();
}

int openFileDescriptors()
{
    // Not while the clipboard's reading thread has its reserve freed.
    int count = 0;
    SolvaneClipboard::DataControlConnection::whileReservesHeld([&count] {
        count = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    });
    return count;
}

} // namespace PeerProcess
