// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "transferbudget_p.h"

#include <algorithm>

namespace SolvaneClipboard {

TransferBudget::TransferBudget() : m_poster(std::make_unique<QObject>()) { }

TransferBudget::~TransferBudget() = default;

TransferBudget &TransferBudget::ofThisThread()
{
    // Each thread has a loop of its own, and its transfers run in it.
    thread_local TransferBudget budget;
    return budget;
}

qint64 TransferBudget::unitsPerByte(Direction direction)
{
    return direction == Direction::Read ? writeWeight : 1;
}

qint64 TransferBudget::take(qint64 wanted, Direction direction)
{
    if (!m_passEndPosted) {
        // A queued call runs once the loop has gone on to what is due besides
        // the transfers woken with this one: that ends the pass. Posted only
        // while transfers run, so an idle loop is not woken.
        m_passEndPosted = true;
        QMetaObject::invokeMethod(
            m_poster.get(),
            [this] {
                startPass();
            },
            Qt::QueuedConnection);
    }
    const qint64 unit = unitsPerByte(direction);
    const qint64 granted = std::min(std::max<qint64>(wanted, 0), m_left / unit);
    m_left -= granted * unit;
    return granted;
}

void TransferBudget::giveBack(qint64 bytes, Direction direction)
{
    m_left = std::min(unitsPerPass, m_left + std::max<qint64>(bytes, 0) * unitsPerByte(direction));
}

void TransferBudget::waitForNextPass(QObject *owner, std::function<void()> resume, bool servedThisPass)
{
    (servedThisPass ? m_served : m_starved).push_back({owner, std::move(resume)});
    // The transfer that spent the budget has the pass's end posted already.
    take(0);
}

void TransferBudget::startPass()
{
    m_passEndPosted = false;
    m_left = unitsPerPass;
    // The waiting ones go on here, in turn, the starved first; those the
    // budget stops again wait for the pass after. Not left to their
    // notifiers: the order in which a dispatcher wakes them is its own, and
    // the first ones would take the budget of every pass.
    std::vector<Waiting> waiting = std::move(m_starved);
    m_starved.clear();
    waiting.insert(waiting.end(), std::make_move_iterator(m_served.begin()), std::make_move_iterator(m_served.end()));
    m_served.clear();
    for (const Waiting &entry : waiting) {
        if (entry.owner) {
            entry.resume();
        }
    }
}

} // namespace SolvaneClipboard
