// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CONTROLCHANNEL_H
#define CONTROLCHANNEL_H

#include <QObject>
#include <QString>

class QSocketNotifier;

// The compositor's line-based link to the test: commands arrive on standard
// input, one per line; replies and the record of received requests go to
// standard output, one line each, flushed at once so the test sees them in
// the order they happened.
class ControlChannel : public QObject
{
    Q_OBJECT
public:
    explicit ControlChannel(QObject *parent = nullptr);

    // Writes one line to the test (a record or a reply).
    static void write(const QString &line);
    // Records a request a client sent: "request <interface> <request> [args]".
    static void recordRequest(const char *interface, const char *request, const QString &args = QString());

Q_SIGNALS:
    void commandReceived(const QString &line);
    void closed();

private:
    void readInput();

    QSocketNotifier *m_notifier;
    QByteArray m_buffer;
};

#endif
