// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TESTTIMEOUTS_H
#define TESTTIMEOUTS_H

#include "clipboardtimeouts_p.h"

#include <functional>

// The clipboard's time limits for as long as it lives, then the ones before:
// a test of a silent peer makes its limit short, so that it does not wait a
// real second; a test of a good peer makes it long, so that a busy machine
// cannot make it fail.
class TestTimeouts
{
public:
    explicit TestTimeouts(const std::function<void(SolvaneClipboard::ClipboardTimeouts &)> &change)
        : m_before(SolvaneClipboard::clipboardTimeouts())
    {
        SolvaneClipboard::ClipboardTimeouts timeouts = m_before;
        change(timeouts);
        SolvaneClipboard::setClipboardTimeoutsForTesting(timeouts);
    }
    ~TestTimeouts() { SolvaneClipboard::setClipboardTimeoutsForTesting(m_before); }
    TestTimeouts(const TestTimeouts &) = delete;
    TestTimeouts &operator=(const TestTimeouts &) = delete;

    // A limit no test reaches on a working peer, however busy the machine.
    static constexpr int patientMs = 60000;
    // A limit short enough that waiting for it costs a test nothing.
    static constexpr int shortMs = 50;

private:
    SolvaneClipboard::ClipboardTimeouts m_before;
};

#endif
