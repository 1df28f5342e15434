// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TRANSFERBUDGET_P_H
#define TRANSFERBUDGET_P_H

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace SolvaneClipboard {

// The bytes the pipe transfers of one thread (PipeReader, PipeWriter) move
// together in one pass of its event loop, so that the loop stays responsive
// however many run at once: a budget per transfer lets each of them take its
// share in the same pass, and with tens of large reads in flight the loop
// stalled for tens of milliseconds. A transfer takes bytes before it moves
// them; once the pass's budget is spent, it waits for the next pass with its
// notifier off, and it is resumed at the start of that pass, those that got
// nothing in this pass before those that got some, so that no transfer waits
// for the others to end.
class TransferBudget
{
public:
    // Which way a transfer moves its bytes: a read into fresh memory, or a
    // write of bytes in memory into a pipe.
    enum class Direction { Read, Write };

    // About a quarter of a millisecond of reading into fresh memory.
    static constexpr qint64 bytesPerPass = qint64(256) * 1024;
    // What a byte read costs of the budget against a byte written. What
    // counts is how long a pass holds the loop: reading 256 KiB into fresh
    // memory took about 150 us, faulting in its pages included, where
    // writing bytes in memory into an empty pipe took about 45 us for
    // 256 KiB and 220 us for 1 MiB. Priced alike, a writer alone got a
    // quarter of the wake-up it had before the budget (1 MiB, what the
    // enlarged pipe holds) with the loop held for a fraction of what a
    // reader holds it for; at a quarter, a write of 1 MiB fills a pass as a
    // read of 256 KiB does.
    static constexpr qint64 writeWeight = 4;

    // The calling thread's budget.
    static TransferBudget &ofThisThread();

    // Takes up to wanted bytes, to be moved in direction, from this pass's
    // budget and returns how many it got, none once the budget is spent.
    qint64 take(qint64 wanted, Direction direction = Direction::Read);
    // Returns bytes taken but not moved (a short read or write).
    void giveBack(qint64 bytes, Direction direction = Direction::Read);
    // Calls resume at the start of the next pass, unless owner has gone by
    // then; resume goes on with the transfer, drawing on the new budget.
    // servedThisPass: whether the transfer moved bytes in this pass.
    void waitForNextPass(QObject *owner, std::function<void()> resume, bool servedThisPass);

    TransferBudget(const TransferBudget &) = delete;
    TransferBudget &operator=(const TransferBudget &) = delete;
    ~TransferBudget();

private:
    struct Waiting
    {
        QPointer<QObject> owner;
        std::function<void()> resume;
    };

    TransferBudget();
    void startPass();
    // What one byte moved in direction costs, in units of the budget: a
    // byte written is one unit, a byte read writeWeight of them, so that
    // no cost is rounded.
    static qint64 unitsPerByte(Direction direction);

    static constexpr qint64 unitsPerPass = bytesPerPass * writeWeight;
    qint64 m_left = unitsPerPass;
    // The object the start of the next pass is posted to; set while one is.
    std::unique_ptr<QObject> m_poster;
    bool m_passEndPosted = false;
    std::vector<Waiting> m_starved;
    std::vector<Waiting> m_served;
};

} // namespace SolvaneClipboard

#endif
