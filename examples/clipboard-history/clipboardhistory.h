// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDHISTORY_H
#define CLIPBOARDHISTORY_H

#include "historyentry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <array>
#include <deque>
#include <memory>

class QMimeData;
class VelSystemClipboard;

// Records every content of the clipboard and the primary selection that
// holds text or an image, keeps the last few, and puts one back on request.
//
// Each change is captured when VelSystemClipboard::changed() reports it: the
// read starts inside the signal, while the content is still the one that
// changed, and the results come out in the order of the changes however long
// each read takes. A copy whose read fails is reported by failed(), never
// recorded as empty text.
class ClipboardHistory : public QObject
{
    Q_OBJECT
public:
    enum class ReadMethod {
        // VelSystemClipboard::read(): nothing waits for an owner.
        NonBlocking,
        // mimeData(mode)->data(type), which waits for the owner's bytes, as
        // a program on QClipboard would; kept beside the other for
        // comparison. It cannot tell a failed read from empty text.
        Blocking
    };

    ClipboardHistory(VelSystemClipboard *clipboard, int capacity, ReadMethod method, QObject *parent = nullptr);
    ~ClipboardHistory() override;

    // Records what both modes hold now, as if they had just changed.
    void recordCurrent();

    // The kept entries, oldest first: the last `capacity` recorded.
    QList<HistoryEntry> entries() const;

    // Makes the kept entry id the content of mode; false when there is none.
    bool restore(int id, QClipboard::Mode mode);

    // The types a content is recorded as, in order of preference.
    static QStringList recordedTypes();

    // What became of the changes seen so far (the content found by
    // recordCurrent() is none): each one that is not pending any more went
    // out as exactly one of recorded(), failed() or ignored().
    struct Counts
    {
        int changes = 0; // changed() of another program's content
        int recorded = 0;
        int failed = 0;
        int ignored = 0;
        int pending = 0; // still being read
    };
    Counts counts() const;

Q_SIGNALS:
    void recorded(const HistoryEntry &entry);
    void failed(int id, QClipboard::Mode mode, const QString &mimeType, const QString &reason);
    void restored(int id, QClipboard::Mode mode);
    // A content with neither text nor image (or none at all: the mode was
    // cleared), which is not recorded.
    void ignored(QClipboard::Mode mode);

private:
    struct Capture;
    struct Slot;

    void contentChanged(QClipboard::Mode mode);
    // Reads what mode holds now, as one more entry (or failure).
    void startCapture(QClipboard::Mode mode, bool initial);
    void readSlot(const std::shared_ptr<Capture> &capture, Slot &slot, const QString &mimeType);
    void readBlocking(Capture &capture);
    void advance(const std::shared_ptr<Capture> &capture);
    void deliverFinished();

    VelSystemClipboard *m_clipboard;
    int m_capacity;
    ReadMethod m_method;
    QList<HistoryEntry> m_entries;
    // Captures in the order of their changes; the front ones go out as soon
    // as they are finished.
    std::deque<std::shared_ptr<Capture>> m_captures;
    int m_lastId = 0;
    Counts m_counts;
    // Per mode: how often its content changed, so that a capture knows
    // whether the content it was started for is still there; and the
    // content restore() set, whose change is no new copy.
    std::array<quint64, 2> m_generation {};
    std::array<QPointer<QMimeData>, 2> m_restored;
    // Hashes large contents away from this thread: SHA-256 of 20 MiB takes
    // about 200 ms, during which the changes that follow would wait. Last,
    // so that it finishes its jobs before the rest goes.
    QThreadPool m_hashers;
};

#endif
