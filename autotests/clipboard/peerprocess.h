// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef PEERPROCESS_H
#define PEERPROCESS_H

// Clipboard modes travel through QSignalSpy and test tables: the library's
// header declares their metatype.
#include "velsystemclipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QMetaType>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

// Runs the other side of a clipboard exchange (wl-copy, wl-paste, xclip) as a
// separate process, keeping this process's event loop running meanwhile so
// that it can serve its own clipboard content.
namespace PeerProcess {

// Runs program to its end, feeding it input; returns its standard output, or
// a null array when it did not exit normally with status 0.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
               int timeoutMs = 20000);

// Starts program with input on its standard input and leaves it running (for
// wl-copy --foreground and xclip, which serve until replaced).
std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments, const QByteArray &input);

// Stops a process started by start().
void stop(std::unique_ptr<QProcess> &process);

// Processes events until the other side had time to answer: a Wayland round
// trip on the toolkit's display when there is one and on the clipboard's
// connections of its own, then the posted events.
void settle();

// A round trip of the test's own on each connection of the library's own
// that a clipboard the test can reach (reachableBackends()) reads on: once
// it returns, every request made before has reached the compositor, and
// every event the compositor sent before its answer has been dispatched by
// the connection itself, from the event loop, which runs meanwhile. False
// if a connection broke.
bool roundTripClipboardConnections();

// Runs f while the reading thread of each such connection holds its
// reserve of descriptors, so that a count of open descriptors is not the
// one of a moment when a thread reads, and descriptors taken in f do not
// take the reserve's place.
void whileReservesHeld(const std::function<void()> &f);

// Open file descriptors of this process.
int openFileDescriptors();

} // namespace PeerProcess

#endif
