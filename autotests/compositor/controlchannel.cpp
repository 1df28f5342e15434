// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "controlchannel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

// Turns standard input into trimmed command lines and puts outgoing lines on standard output. The
// notifier calls readInput when input is ready; it gathers bytes in m_buffer and emits
// commandReceived for complete, non-blank lines, or closed at end of input or on a read error.
// Output needs no instance: recordRequest builds its line and hands it to write.
ControlChannel::ControlChannel(QObject *parent)
    : QObject(parent), m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::readInput);
}

void ControlChannel::write(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // the test is gone; nothing more to tell it
        }
        // A short write goes round again with the rest: 4 of 10 bytes taken leaves 6.
        data += n;
        left -= n;
    }
}

void ControlChannel::recordRequest(const char *interface, const char *request, const QString &args)
{
    QString line = QStringLiteral("request ") + QLatin1String(interface) + QLatin1Char(' ') + QLatin1String(request);
    if (!args.isEmpty()) {
        line += QLatin1Char(' ') + args;
    }
    write(line);
}

void ControlChannel::readInput()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
        return;
    }
    if (n <= 0) {
        // The test closed its end: there is nobody left to serve.
        m_notifier->setEnabled(false);
        Q_EMIT closed();
        return;
    }
    m_buffer.append(chunk, int(n));
    int newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(newline)).trimmed();
        // Removed before the emit, so a slot runs with the buffer already at the next line. Input
        // "sync\nfoc" emits "sync" and keeps "foc" for the next read.
        m_buffer.remove(0, newline + 1);
        if (!line.isEmpty()) {
            Q_EMIT commandReceived(line);
        }
    }
}
