// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "messagerecorder.h"

namespace {
// Collects log messages in the recorder this pointer names; Qt's handler is a plain function
// without an object, so it finds the recorder here.
MessageRecorder *s_current = nullptr;
}

MessageRecorder::MessageRecorder() : m_previous(qInstallMessageHandler(&MessageRecorder::handler))
{
    s_current = this;
}

MessageRecorder::~MessageRecorder()
{
    s_current = nullptr;
    qInstallMessageHandler(m_previous);
}

int MessageRecorder::count(QtMsgType type, const QString &text) const
{
    int n = 0;
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_types.at(i) == type && m_messages.at(i) == text) {
            ++n;
        }
    }
    return n;
}

void MessageRecorder::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Null until the constructor body runs and again once destruction begins; a message arriving
    // then is dropped.
    if (s_current) {
        s_current->m_messages.append(message);
        s_current->m_types.append(type);
        // A missing category is stored as an empty string, keeping the three lists aligned by
        // index.
        s_current->m_categories.append(QString::fromLatin1(context.category ? context.category : ""));
        if (s_current->m_previous) {
            s_current->m_previous(type, context, message);
        }
    }
}
