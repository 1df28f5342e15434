// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardownerfixture.h"

#include "peerprocess.h"

#include <QMimeData>
#include <QTest>

// Makes another process the owner of a clipboard mode and waits until its offer has arrived here.
// Both ways of starting an owner count the mode's changes before launching it and pass that count
// to one shared wait, so an offer that was already there cannot pass for the new one. The
// clipboard object and the signal spy must be set before either is called.
QStringList modeArguments(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QStringList {QStringLiteral("--primary")} : QStringList();
}

ClipboardOwnerFixture::ClipboardOwnerFixture(const QStringList &peerArguments) : m_peerArguments(peerArguments) { }

ClipboardOwnerFixture::~ClipboardOwnerFixture() = default;

QStringList ClipboardOwnerFixture::peerArguments(QClipboard::Mode mode) const
{
    return m_peerArguments + modeArguments(mode);
}

int ClipboardOwnerFixture::changesOf(QClipboard::Mode mode) const
{
    int n = 0;
    for (const QList<QVariant> &arguments : *m_changed) {
        n += arguments.at(0).value<QClipboard::Mode>() == mode ? 1 : 0;
    }
    return n;
}

// Spins the event loop for up to 30 seconds. The offer is fetched anew at each check, because the
// object returned earlier may have been replaced; a mode without an offer counts as not yet there.
bool ClipboardOwnerFixture::waitForOffer(QClipboard::Mode mode, int changesBefore,
                                         const std::function<bool(const QStringList &)> &accept)
{
    return QTest::qWaitFor(
        [&] {
            const QMimeData *now = m_clipboard->mimeData(mode);
            return changesOf(mode) > changesBefore && now && accept(now->formats());
        },
        30000);
}

bool ClipboardOwnerFixture::copyForeign(QClipboard::Mode mode, const QByteArray &content, const QString &type)
{
    std::unique_ptr<QProcess> previous = std::move(m_copier);
    const QMimeData *before = m_clipboard->mimeData(mode);
    const int changesBefore = changesOf(mode);
    // In the foreground wl-copy does not fork, so the QProcess held here stays the selection's
    // owner.
    QStringList arguments = modeArguments(mode) << QStringLiteral("--foreground");
    if (!type.isEmpty()) {
        arguments << QStringLiteral("--type") << type;
    }
    m_copier = PeerProcess::start(QStringLiteral("wl-copy"), arguments, content);
    const QString expected = type.isEmpty() ? QStringLiteral("text/plain") : type;
    const bool seen = m_copier && waitForOffer(mode, changesBefore, [&](const QStringList &formats) {
                          // The old pointer is only compared, never dereferenced: its object may
                          // be gone by now.
                          return m_clipboard->mimeData(mode) != before && formats.contains(expected);
                      });
    PeerProcess::stop(previous);
    return seen;
}

std::unique_ptr<QProcess> ClipboardOwnerFixture::startPeer(QClipboard::Mode mode, const QStringList &types,
                                                           const QByteArray &content, const QString &behaviour)
{
    // A member, since the file is removed with its object and the peer opens it by name. The next
    // call replaces it.
    m_contentFile = std::make_unique<QTemporaryFile>();
    if (!m_contentFile->open() || m_contentFile->write(content) != content.size() || !m_contentFile->flush()) {
        return nullptr;
    }
    const int changesBefore = changesOf(mode);
    QStringList arguments = peerArguments(mode);
    arguments << QStringLiteral("--behaviour") << behaviour << QStringLiteral("--content") << m_contentFile->fileName()
              << types;
    auto peer = std::make_unique<QProcess>();
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(QStringLiteral(DATACONTROLPEER), arguments);
    const bool offered = waitForOffer(mode, changesBefore, [&](const QStringList &formats) {
        // Compares the whole list, so order and duplicates count too.
        return formats == types;
    });
    if (!offered ||
        !QTest::qWaitFor(
            [&] {
                return peer->canReadLine();
            },
            10000) ||
        peer->readLine() != "ready\n") {
        // Destroying the local QProcess kills a peer that is still running.
        return nullptr;
    }
    return peer;
}
