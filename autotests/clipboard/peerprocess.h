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

// Open file descriptors of this process.
int openFileDescriptors();

} // namespace PeerProcess

#endif
