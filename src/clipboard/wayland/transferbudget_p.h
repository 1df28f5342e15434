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
    // About a quarter of a millisecond of reading into fresh memory.
    static constexpr qint64 bytesPerPass = qint64(256) * 1024;

    // The calling thread's budget.
    static TransferBudget &ofThisThread();

    // Takes up to wanted bytes of this pass's budget and returns how many it
    // got, none once the budget is spent.
    qint64 take(qint64 wanted);
    // Returns bytes taken but not moved (a short read or write).
    void giveBack(qint64 bytes);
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

    qint64 m_left = bytesPerPass;
    // The object the start of the next pass is posted to; set while one is.
    std::unique_ptr<QObject> m_poster;
    bool m_passEndPosted = false;
    std::vector<Waiting> m_starved;
    std::vector<Waiting> m_served;
};

} // namespace SolvaneClipboard

#endif
