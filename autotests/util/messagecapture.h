// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef MESSAGECAPTURE_H
#define MESSAGECAPTURE_H

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the messages logged on one category while it exists, and passes
// every message on to the handler that was installed before (so QtTest still
// sees them).
class MessageCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString text;
    };

    explicit MessageCapture(const char *category = "solvane") : m_category(category)
    {
        // Set before the handler is installed, so the first message already finds its capture.
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    const QList<Message> &messages() const { return m_messages; }

    int count(QtMsgType type, const QString &text) const
    {
        int n = 0;
        for (const Message &m : m_messages) {
            n += (m.type == type && m.text == text) ? 1 : 0;
        }
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageCapture *self = s_current;
        if (self && context.category && qstrcmp(context.category, self->m_category) == 0) {
            self->m_messages.append({type, text});
        }
        if (self && self->m_previous) {
            self->m_previous(type, context, text);
        }
    }

    // Has room for one capture, so two must not overlap.
    static inline MessageCapture *s_current = nullptr;
    // Only the pointer is kept; the string must outlive the capture.
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    QList<Message> m_messages;
};

#endif
