// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef COMMANDINPUT_H
#define COMMANDINPUT_H

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Reads command lines from a file descriptor (standard input) through the
// event loop, so that the program keeps recording while nobody types.
class CommandInput : public QObject
{
    Q_OBJECT
public:
    explicit CommandInput(int fd, QObject *parent = nullptr);

Q_SIGNALS:
    // One line, without its line feed.
    void command(const QString &line);
    // The input ended (or failed); no more commands come.
    void finished();

private:
    void readAvailable();

    int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};

#endif
