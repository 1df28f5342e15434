// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef CLIPBOARDOWNERFIXTURE_H
#define CLIPBOARDOWNERFIXTURE_H

#include "velsystemclipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>
#include <memory>

// wl-copy's and wl-paste's arguments for mode.
QStringList modeArguments(QClipboard::Mode mode);

// The foreign owners of a clipboard test: wl-copy and datacontrolpeer made
// the owner of one mode, each waited for until this process has their offer.
// A test class inherits it next to QObject, sets m_clipboard in its
// initTestCase() and m_changed in its init(), and stops m_copier in its
// cleanup().
class ClipboardOwnerFixture
{
protected:
    // peerArguments lead every datacontrolpeer command line (--ext for the
    // standard protocol).
    explicit ClipboardOwnerFixture(const QStringList &peerArguments = QStringList());
    ~ClipboardOwnerFixture();
    ClipboardOwnerFixture(const ClipboardOwnerFixture &) = delete;
    ClipboardOwnerFixture &operator=(const ClipboardOwnerFixture &) = delete;

    // datacontrolpeer's arguments for mode.
    QStringList peerArguments(QClipboard::Mode mode) const;

    // How often m_changed has seen mode change.
    int changesOf(QClipboard::Mode mode) const;

    // Waits until this process has an offer of mode, announced after
    // changesBefore changes, whose formats satisfy accept.
    bool waitForOffer(QClipboard::Mode mode, int changesBefore, const std::function<bool(const QStringList &)> &accept);

    // Makes wl-copy the owner of mode with content of type (wl-copy's text
    // types when type is empty), and waits until this process has seen the
    // new offer. The previous wl-copy is left to be replaced (and to end by
    // itself): stopping it first would empty the selection in between.
    bool copyForeign(QClipboard::Mode mode, const QByteArray &content, const QString &type = QString());

    // Makes datacontrolpeer the owner of mode with exactly types, served with
    // behaviour, and waits until this process has its offer and the peer
    // said it is ready.
    std::unique_ptr<QProcess> startPeer(QClipboard::Mode mode, const QStringList &types, const QByteArray &content,
                                        const QString &behaviour = QStringLiteral("serve"));

    VelSystemClipboard *m_clipboard = nullptr;
    // The wl-copy of the last copyForeign().
    std::unique_ptr<QProcess> m_copier;
    std::unique_ptr<QSignalSpy> m_changed;

private:
    const QStringList m_peerArguments;
    std::unique_ptr<QTemporaryFile> m_contentFile;
};

#endif
