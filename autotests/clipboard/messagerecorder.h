// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef MESSAGERECORDER_H
#define MESSAGERECORDER_H

#include <QStringList>
#include <QtGlobal>

// Records every message logged while it lives (and still passes them on), so
// a test can wait for a warning that comes at an unknown moment.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // How many recorded messages of type equal text.
    int count(QtMsgType type, const QString &text) const;
    QStringList messages() const { return m_messages; }
    // The logging category of each recorded message, in the same order.
    QStringList categories() const { return m_categories; }
    // The type of each recorded message, in the same order.
    QList<QtMsgType> types() const { return m_types; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous;
    QStringList m_messages;
    QStringList m_categories;
    QList<QtMsgType> m_types;
};

#endif
