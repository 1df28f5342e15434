// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// Under a compositor that offers no seat at all (weston's headless backend:
// CI machines, kiosks, signage), the clipboard falls back to the toolkit's
// with one warning instead of crashing inside the toolkit's seat lookup, and
// the platform gateway answers "no seat" without asking the toolkit; the
// modifier keys, which follow the seat's keyboard, know only the lock keys.
#include "clipboardbackendaccess.h"
#include "messagerecorder.h"
#include "qtclipboard_p.h"
#include "solvane_platform_p.h"
#include "velmodifierkeyinfo.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <wayland-client.h>

#include <algorithm>
#include <optional>

using SolvaneClipboard::QtClipboard;

namespace {

// Qt 5.15's Wayland clipboard does not delete the data it refuses. It stays
// reachable from here, so that the sanitizer build's leak checker reports
// leaks of this library, not that one.
QList<QMimeData *> *const s_toolkitData = new QList<QMimeData *>;

// The warnings of the solvane category among what recorder holds.
QStringList solvaneWarnings(const MessageRecorder &recorder)
{
    QStringList warnings;
    for (int i = 0; i < recorder.messages().size(); ++i) {
        if (recorder.categories().at(i) == QLatin1String("solvane")) {
            warnings.append(recorder.messages().at(i));
        }
    }
    return warnings;
}

} // namespace

class WaylandClipboardSeatlessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSeatWithoutAskingTheToolkit()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        MessageRecorder recorder;
        QVERIFY(SolvanePlatform::waylandDisplay());
        // No seat is the compositor's choice, not a lookup that failed.
        QCOMPARE(SolvanePlatform::waylandSeat(), nullptr);
        QCOMPARE(SolvanePlatform::waylandSeat(), nullptr);
        QCOMPARE(solvaneWarnings(recorder), QStringList());
    }

    void fallsBackOnce()
    {
        MessageRecorder recorder;
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<QtClipboard>(clipboard));
        QCOMPARE(VelSystemClipboard::instance(), clipboard);
        QCOMPARE(solvaneWarnings(recorder),
                 QStringList(QStringLiteral("Clipboard: the compositor offers no seat; the clipboard goes through "
                                            "the toolkit, which sees it only while a window of the application "
                                            "has keyboard focus")));
    }

    void contentIsUnknown()
    {
        // Without a seat no client is ever told a selection: the clipboard
        // is not known to be empty.
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        std::optional<VelClipboardReadResult> result;
        clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this,
                        [&result](const VelClipboardReadResult &r) {
                            result = r;
                        });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->status(), VelClipboardReadResult::Failed);
        QCOMPARE(result->error(), VelClipboardReadResult::NoAccessWithoutFocus);
        // The text tells people what to do about it.
        QCOMPARE(result->errorString(),
                 QStringLiteral("this platform gives no access to other clients' clipboard content while no window "
                                "of the application has keyboard focus"));
    }

    void modifierKeysWithoutASeat()
    {
        // The seat's keymap never comes: only the lock keys, known on Wayland
        // from the start, and nothing fails.
        MessageRecorder recorder;
        const VelModifierKeyInfo info;
        QVERIFY(wl_display_roundtrip(SolvanePlatform::waylandDisplay()) >= 0);
        QCoreApplication::processEvents();
        QList<Qt::Key> known = info.knownKeys();
        std::sort(known.begin(), known.end());
        QCOMPARE(known, QList<Qt::Key>({Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock}));
        QCOMPARE(solvaneWarnings(recorder), QStringList());
    }

    void setsAndClearsWithoutASeat()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("no seat"));
            s_toolkitData->append(mime);
            clipboard->setMimeData(mime, mode);
            clipboard->clear(mode);
        }
        // Still alive, and the connection still works.
        QVERIFY(wl_display_roundtrip(SolvanePlatform::waylandDisplay()) >= 0);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    WaylandClipboardSeatlessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "waylandclipboardseatlesstest.moc"
