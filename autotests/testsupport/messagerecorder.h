// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef MESSAGERECORDER_H
#define MESSAGERECORDER_H

#include <QList>
#include <QStringList>
#include <QtGlobal>

// Records every message logged while it lives, or only those of one logging
// category, and passes every message on to the handler installed before (so
// QtTest still sees them): a test can count warnings, or wait for one that
// comes at an unknown moment.
class MessageRecorder
{
public:
    MessageRecorder() : MessageRecorder(nullptr) { }
    // Records only the messages of category.
    explicit MessageRecorder(const char *category) : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageRecorder::handler);
    }
    ~MessageRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // How many recorded messages of type equal text.
    int count(QtMsgType type, const QString &text) const
    {
        int n = 0;
        for (int i = 0; i < m_messages.size(); ++i) {
            n += (m_types.at(i) == type && m_messages.at(i) == text) ? 1 : 0;
        }
        return n;
    }
    QStringList messages() const { return m_messages; }
    // The logging category of each recorded message, in the same order.
    QStringList categories() const { return m_categories; }
    // The type of each recorded message, in the same order.
    QList<QtMsgType> types() const { return m_types; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        MessageRecorder *self = s_current;
        if (!self) {
            return;
        }
        const char *category = context.category ? context.category : "";
        if (!self->m_category || qstrcmp(category, self->m_category) == 0) {
            self->m_messages.append(message);
            self->m_types.append(type);
            self->m_categories.append(QString::fromLatin1(category));
        }
        if (self->m_previous) {
            self->m_previous(type, context, message);
        }
    }

    static inline MessageRecorder *s_current = nullptr;
    const char *const m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
    QStringList m_categories;
    QList<QtMsgType> m_types;
};

#endif
