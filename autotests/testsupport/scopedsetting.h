// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef SCOPEDSETTING_H
#define SCOPEDSETTING_H

// One of the library's settings for tests, changed for as long as this
// lives, then the value before restored: a short wait where a test waits
// for it to pass, a long one where load must not make it pass.
template<typename T, T (*get)(), void (*set)(T), T defaultValue>
class ScopedSetting
{
public:
    explicit ScopedSetting(T value = defaultValue) : m_previous(get()) { set(value); }
    ~ScopedSetting() { set(m_previous); }
    ScopedSetting(const ScopedSetting &) = delete;
    ScopedSetting &operator=(const ScopedSetting &) = delete;

private:
    const T m_previous;
};

#endif
