// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardhistory.h"

#include <VelSystemClipboard>

#include <QMimeData>

#include <algorithm>
#include <optional>

namespace {

const QString s_utf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString s_plainText = QStringLiteral("text/plain");
const QString s_png = QStringLiteral("image/png");

std::optional<size_t> modeIndex(QClipboard::Mode mode)
{
    switch (mode) {
    case QClipboard::Clipboard:
        return 0;
    case QClipboard::Selection:
        return 1;
    case QClipboard::FindBuffer:
        break;
    }
    return std::nullopt;
}

} // namespace

// What one read of a capture gave.
struct ClipboardHistory::Slot
{
    enum State {
        Reading,
        Data,
        NoSuchType,
        Failed,
    };
    State state = Reading;
    QString mimeType;
    QByteArray data;
    QString reason;
    // The read's context: deleting it cancels the read.
    std::unique_ptr<QObject> context;

    void finish(const VelClipboardReadResult &result)
    {
        context.reset();
        mimeType = result.mimeType();
        switch (result.status()) {
        case VelClipboardReadResult::Data:
            state = Data;
            data = result.data();
            break;
        case VelClipboardReadResult::NoSuchType:
            state = NoSuchType;
            break;
        case VelClipboardReadResult::Failed:
            state = Failed;
            reason = result.errorString();
            break;
        }
    }
    void cancel()
    {
        context.reset();
        state = NoSuchType;
    }
};

// One change of one mode, from the signal until its entry or failure is out.
// The text and the image are read side by side, both started inside the
// signal: each read then gets the content that changed, even when the next
// change comes before the first read has finished.
struct ClipboardHistory::Capture
{
    QClipboard::Mode mode = QClipboard::Clipboard;
    quint64 generation = 0;
    Slot text;
    Slot image;
    // Recorded at start, not for a change: an empty mode then is no news.
    bool initial = false;
    // The hash of the entry's bytes, once known.
    bool hashing = false;
    QString hash;

    enum class Outcome {
        Pending,
        Entry,
        Failed,
        Nothing,
    };
    // Text wins over an image of the same content; a failure counts only
    // when nothing could be read. An entry waits for its hash.
    Outcome outcome(const Slot **chosen) const
    {
        const Outcome read = readOutcome(chosen);
        return read == Outcome::Entry && hash.isEmpty() ? Outcome::Pending : read;
    }
    Outcome readOutcome(const Slot **chosen) const
    {
        for (const Slot *slot : {&text, &image}) {
            if (slot->state == Slot::Reading) {
                return Outcome::Pending;
            }
            if (slot->state == Slot::Data) {
                *chosen = slot;
                return Outcome::Entry;
            }
        }
        for (const Slot *slot : {&text, &image}) {
            if (slot->state == Slot::Failed) {
                *chosen = slot;
                return Outcome::Failed;
            }
        }
        return Outcome::Nothing;
    }
};

ClipboardHistory::ClipboardHistory(VelSystemClipboard *clipboard, int capacity, ReadMethod method, QObject *parent)
    : QObject(parent), m_clipboard(clipboard), m_capacity(std::max(1, capacity)), m_method(method)
{
    connect(m_clipboard, &VelSystemClipboard::changed, this, &ClipboardHistory::contentChanged);
}

// Then the members go, the captures among them, and with them their reads'
// contexts, which cancels the reads before their callbacks could run.
ClipboardHistory::~ClipboardHistory()
{
    // Hashes not started yet are not needed any more; a running one posts
    // its result to this object, which drops it as it goes.
    m_hashers.clear();
    m_hashers.waitForDone();
}

QStringList ClipboardHistory::recordedTypes()
{
    return {s_utf8Text, s_plainText, s_png};
}

void ClipboardHistory::recordCurrent()
{
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        startCapture(mode, true);
    }
}

ClipboardHistory::Counts ClipboardHistory::counts() const
{
    Counts counts = m_counts;
    counts.pending = int(std::count_if(m_captures.begin(), m_captures.end(), [](const auto &capture) {
        return !capture->initial;
    }));
    return counts;
}

QList<HistoryEntry> ClipboardHistory::entries() const
{
    return m_entries;
}

bool ClipboardHistory::restore(int id, QClipboard::Mode mode)
{
    const auto index = modeIndex(mode);
    if (!index) {
        return false;
    }
    for (const HistoryEntry &entry : qAsConst(m_entries)) {
        if (entry.id != id) {
            continue;
        }
        auto *mime = new QMimeData;
        // The recorded bytes under the recorded type, unchanged; UTF-8 text
        // also under the plain name, which readers without a charset ask for.
        mime->setData(entry.mimeType, entry.data);
        if (entry.mimeType == s_utf8Text) {
            mime->setData(s_plainText, entry.data);
        }
        // Its change is this program's own doing, not a copy to record.
        m_restored[*index] = mime;
        m_clipboard->setMimeData(mime, mode);
        Q_EMIT restored(id, mode);
        return true;
    }
    return false;
}

void ClipboardHistory::contentChanged(QClipboard::Mode mode)
{
    const auto index = modeIndex(mode);
    if (!index) {
        return;
    }
    ++m_generation[*index];
    if (m_restored[*index]) {
        // Comparing pointers reads nothing from any owner.
        if (m_clipboard->mimeData(mode) == m_restored[*index]) {
            return;
        }
        m_restored[*index] = nullptr;
    }
    ++m_counts.changes;
    startCapture(mode, false);
}

void ClipboardHistory::startCapture(QClipboard::Mode mode, bool initial)
{
    auto capture = std::make_shared<Capture>();
    capture->mode = mode;
    capture->initial = initial;
    capture->generation = m_generation[*modeIndex(mode)];
    m_captures.push_back(capture);
    if (m_method == ReadMethod::Blocking) {
        readBlocking(*capture);
        advance(capture);
        return;
    }
    readSlot(capture, capture->text, s_utf8Text);
    readSlot(capture, capture->image, s_png);
}

void ClipboardHistory::readSlot(const std::shared_ptr<Capture> &capture, Slot &slot, const QString &mimeType)
{
    slot.state = Slot::Reading;
    slot.context = std::make_unique<QObject>();
    Slot *target = &slot;
    m_clipboard->read(capture->mode, mimeType, slot.context.get(),
                      [this, capture, target](const VelClipboardReadResult &result) {
                          target->finish(result);
                          const size_t index = *modeIndex(capture->mode);
                          // Text without a charset is asked for only when there is no
                          // UTF-8 text, and only while the content is still the one this
                          // capture is for: asked later, the read would get the next
                          // content. A content that goes so soon, with no UTF-8 text
                          // nor image, is not recorded.
                          if (target == &capture->text && result.status() == VelClipboardReadResult::NoSuchType &&
                              result.mimeType() == s_utf8Text && m_generation[index] == capture->generation) {
                              readSlot(capture, capture->text, s_plainText);
                              return;
                          }
                          if (target == &capture->text && target->state == Slot::Data) {
                              // The text is what gets recorded: the image is not needed.
                              if (capture->image.state == Slot::Reading) {
                                  capture->image.cancel();
                              }
                          }
                          advance(capture);
                      });
}

void ClipboardHistory::readBlocking(Capture &capture)
{
    capture.text.state = Slot::NoSuchType;
    capture.image.state = Slot::NoSuchType;
    const QMimeData *mime = m_clipboard->mimeData(capture.mode);
    if (!mime) {
        return;
    }
    for (const QString &type : recordedTypes()) {
        if (!mime->hasFormat(type)) {
            continue;
        }
        Slot &slot = type == s_png ? capture.image : capture.text;
        // Waits for the owner; an owner that fails gives empty bytes,
        // indistinguishable from empty text.
        slot.data = mime->data(type);
        slot.mimeType = type;
        slot.state = Slot::Data;
        return;
    }
}

void ClipboardHistory::advance(const std::shared_ptr<Capture> &capture)
{
    const Slot *chosen = nullptr;
    if (capture->readOutcome(&chosen) == Capture::Outcome::Entry && !capture->hashing) {
        capture->hashing = true;
        const QByteArray data = chosen->data;
        if (data.size() < 256 * 1024) {
            capture->hash = EntryLine::shortHash(data);
        } else {
            m_hashers.start([this, capture, data] {
                const QString hash = EntryLine::shortHash(data);
                QMetaObject::invokeMethod(
                    this,
                    [this, capture, hash] {
                        capture->hash = hash;
                        deliverFinished();
                    },
                    Qt::QueuedConnection);
            });
        }
    }
    deliverFinished();
}

void ClipboardHistory::deliverFinished()
{
    while (!m_captures.empty()) {
        const Capture &capture = *m_captures.front();
        const Slot *chosen = nullptr;
        const Capture::Outcome outcome = capture.outcome(&chosen);
        if (outcome == Capture::Outcome::Pending) {
            return;
        }
        // Out of the queue before the signals: a slot connected to them may
        // restore an entry, which changes the clipboard again.
        const std::shared_ptr<Capture> done = m_captures.front();
        m_captures.pop_front();
        switch (outcome) {
        case Capture::Outcome::Entry: {
            HistoryEntry entry;
            entry.id = ++m_lastId;
            entry.mode = done->mode;
            entry.mimeType = chosen->mimeType;
            entry.data = chosen->data;
            entry.hash = done->hash;
            m_entries.append(entry);
            while (m_entries.size() > m_capacity) {
                m_entries.removeFirst();
            }
            m_counts.recorded += done->initial ? 0 : 1;
            Q_EMIT recorded(entry);
            break;
        }
        case Capture::Outcome::Failed:
            m_counts.failed += done->initial ? 0 : 1;
            Q_EMIT failed(++m_lastId, done->mode, chosen->mimeType, chosen->reason);
            break;
        case Capture::Outcome::Nothing:
            if (!done->initial) {
                ++m_counts.ignored;
                Q_EMIT ignored(done->mode);
            }
            break;
        case Capture::Outcome::Pending:
            break;
        }
    }
}
