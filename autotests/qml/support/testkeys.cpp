// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "testkeys.h"

#include <QGuiApplication>
#include <QProcess>

// Drives external input tools as processes of one QObject. xdotool() blocks until its tool ends,
// while start() returns once the program runs and leaves the bookkeeping to the finished handler.
// The event loop must therefore run before m_running falls again and a failed exit shows in
// m_failures; idleChanged() announces both counters.
TestKeys::TestKeys(QObject *parent) : QObject(parent) { }

TestKeys::~TestKeys()
{
    // A tool still typing is stopped with the test.
    const auto processes = findChildren<QProcess *>();
    for (QProcess *process : processes) {
        // The finished handler must not run while this object is being destroyed.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(5000);
    }
}

bool TestKeys::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestKeys::typeShortcut(const QStringList &modifiers, const QString &key)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QStringList chord = modifiers;
        chord.append(key);
        return xdotool({QStringLiteral("key"), chord.join(QLatin1Char('+'))});
    }
    QStringList arguments;
    for (const QString &modifier : modifiers) {
        arguments << QStringLiteral("-M") << modifier;
    }
    arguments << QStringLiteral("-k") << key;
    // Modifiers are released in the reverse order of pressing: ctrl, shift and the key a give -M
    // ctrl -M shift -k a -m shift -m ctrl.
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it) {
        arguments << QStringLiteral("-m") << *it;
    }
    return start(QStringLiteral("wtype"), arguments, {});
}

bool TestKeys::xclipCopy(const QString &text)
{
    // In the foreground (-quiet), so that the process is the one serving.
    return start(
        QStringLiteral("xclip"),
        {QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
        text.toUtf8());
}

bool TestKeys::start(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0) {
            ++m_failures;
        }
        --m_running;
        // The handler runs inside the process's own signal, so the deletion waits for the event
        // loop.
        process->deleteLater();
        Q_EMIT idleChanged();
    });
    process->start(program, arguments);
    if (!process->waitForStarted(20000)) {
        // A program that didn't start is not counted, and the handler is cut off before the
        // delete.
        process->disconnect(this);
        delete process;
        return false;
    }
    process->write(input);
    process->closeWriteChannel();
    ++m_running;
    Q_EMIT idleChanged();
    return true;
}
