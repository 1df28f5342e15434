// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef TESTKEYS_H
#define TESTKEYS_H

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>

class QProcess;

// TestKeys: the window system's own input tools for QML tests, as a
// singleton of the module SolvaneTestSupport. Keys typed through it travel
// the way a user's do: xdotool into the X server, wtype's virtual keyboard
// into the compositor.
class TestKeys : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TestKeys)
    QML_SINGLETON
    // No tool started by typeShortcut() or xclipCopy() is still running.
    Q_PROPERTY(bool idle READ isIdle NOTIFY idleChanged FINAL)
    // How many tools ended with an error, since the start.
    Q_PROPERTY(int failures READ failures NOTIFY idleChanged FINAL)
public:
    explicit TestKeys(QObject *parent = nullptr);
    ~TestKeys() override;

    bool isIdle() const { return m_running == 0; }
    int failures() const { return m_failures; }

    // Runs xdotool with @p arguments to its end; whether it succeeded.
    Q_INVOKABLE bool xdotool(const QStringList &arguments);
    // Types @p key (a keysym name: "a", "Escape", "F2") with @p modifiers
    // ("ctrl", "shift", "alt") held: with xdotool to its end on X11, with
    // wtype on Wayland, where it runs on while the caller waits for the
    // keys (its keyboard's events reach this client only through the event
    // loop). Whether the tool was started.
    Q_INVOKABLE bool typeShortcut(const QStringList &modifiers, const QString &key);
    // Starts xclip owning the X clipboard with @p text, as another
    // application copies: it serves until another client takes the
    // clipboard, or until the test ends. Whether it was started.
    Q_INVOKABLE bool xclipCopy(const QString &text);

Q_SIGNALS:
    void idleChanged();

private:
    // Starts program with input on its standard input, counted in idle and
    // failures until it ends.
    bool start(const QString &program, const QStringList &arguments, const QByteArray &input);

    int m_running = 0;
    int m_failures = 0;
};

#endif
