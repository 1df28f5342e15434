// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "commandinput.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <unistd.h>

CommandInput::CommandInput(int fd, QObject *parent)
    : QObject(parent), m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &CommandInput::readAvailable);
}

void CommandInput::readAvailable()
{
    char buffer[4096];
    // One read per notification: the descriptor may block, and the notifier
    // said only that this one read will not.
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        m_notifier->setEnabled(false);
        if (!m_pending.isEmpty()) {
            Q_EMIT command(QString::fromUtf8(m_pending));
            m_pending.clear();
        }
        Q_EMIT finished();
        return;
    }
    m_pending.append(buffer, int(n));
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        Q_EMIT command(QString::fromUtf8(m_pending.constData() + start, end - start));
        start = end + 1;
    }
    m_pending.remove(0, start);
    // No command is this long: drop the line rather than grow for ever.
    if (m_pending.size() > 65536) {
        m_pending.clear();
    }
}
