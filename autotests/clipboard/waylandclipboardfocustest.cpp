// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The Wayland clipboard's hand-over to the toolkit clipboard when a window of
// this process gets keyboard focus, under headless sway with a virtual
// keyboard, and wl-paste as the reader.
#include "clipboardbackendaccess.h"
#include "peerprocess.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using SolvaneClipboard::WaylandClipboard;

namespace {

class PlainWindow : public QRasterWindow
{
public:
    int keyPresses = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keyPresses; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::darkCyan);
    }
};

QByteArray paste(QClipboard::Mode mode)
{
    QStringList arguments {QStringLiteral("--no-newline")};
    if (mode == QClipboard::Selection) {
        arguments << QStringLiteral("--primary");
    }
    return PeerProcess::run(QStringLiteral("wl-paste"), arguments);
}

QByteArray swaymsg(const QStringList &arguments)
{
    return PeerProcess::run(QStringLiteral("swaymsg"), arguments);
}

// Qt 5.15's Wayland clipboard never deletes the data it is given (its data
// sources are left to the display connection, which it does not tear down).
// Data that ends up there stays reachable from here, so that the leak checker
// of the sanitizer build reports leaks of this library, not that one. Whether
// the data did reach the toolkit is checked by the test itself.
QList<QMimeData *> *const s_toolkitData = new QList<QMimeData *>;

QMimeData *textData(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    s_toolkitData->append(mime);
    return mime;
}

} // namespace

class WaylandClipboardFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QVERIFY(backendOf<WaylandClipboard>(VelSystemClipboard::instance()));
    }

    // Runs first: no key or button has reached this process yet, so the
    // compositor refuses the toolkit's own selection. The content must stay
    // readable by other clients at every moment all the same.
    void focusBeforeInputKeepsContent()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QMimeData *clipboardData = textData(QStringLiteral("before any input"));
        QMimeData *primaryData = textData(QStringLiteral("primary before any input"));
        clipboard->setMimeData(clipboardData, QClipboard::Clipboard);
        clipboard->setMimeData(primaryData, QClipboard::Selection);
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("before any input"));
        QCOMPARE(paste(QClipboard::Selection), QByteArray("primary before any input"));

        PlainWindow window;
        window.setTitle(QStringLiteral("focus before input"));
        window.resize(200, 100);
        window.show();
        QTRY_VERIFY(window.isActive());
        for (int i = 0; i < 3; ++i) {
            PeerProcess::settle();
            QCOMPARE(paste(QClipboard::Clipboard), QByteArray("before any input"));
            QCOMPARE(paste(QClipboard::Selection), QByteArray("primary before any input"));
            QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("before any input"));
            QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("primary before any input"));
        }

        // Input comes later; the content is still there.
        QCOMPARE(PeerProcess::run(QStringLiteral("wtype"), {QStringLiteral("x")}), QByteArray(""));
        QTRY_VERIFY(window.keyPresses > 0);
        PeerProcess::settle();
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("before any input"));
        QCOMPARE(paste(QClipboard::Selection), QByteArray("primary before any input"));
    }

    void handsOverToToolkitOnFocus()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QClipboard *toolkit = QGuiApplication::clipboard();

        PlainWindow window;
        window.setTitle(QStringLiteral("clipboard focus"));
        window.resize(200, 100);
        window.show();
        QTRY_VERIFY(window.isActive());
        // The user types into the window: the toolkit learns an input serial,
        // which it needs to own the clipboard.
        QCOMPARE(PeerProcess::run(QStringLiteral("wtype"), {QStringLiteral("a")}), QByteArray(""));
        QTRY_VERIFY(window.keyPresses > 0);

        // Focus leaves for another workspace; content set now becomes
        // data-control sources.
        QCOMPARE(swaymsg({QStringLiteral("workspace"), QStringLiteral("2")}).isNull(), false);
        QTRY_VERIFY(!window.isActive());
        QMimeData *clipboardData = textData(QStringLiteral("set without focus"));
        QMimeData *primaryData = textData(QStringLiteral("primary without focus"));
        clipboard->setMimeData(clipboardData, QClipboard::Clipboard);
        clipboard->setMimeData(primaryData, QClipboard::Selection);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), clipboardData);
        QCOMPARE(clipboard->mimeData(QClipboard::Selection), primaryData);
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("set without focus"));
        QCOMPARE(paste(QClipboard::Selection), QByteArray("primary without focus"));

        // Focus comes back: the keyboard enter moves both to the toolkit.
        QCOMPARE(swaymsg({QStringLiteral("workspace"), QStringLiteral("1")}).isNull(), false);
        QTRY_VERIFY(window.isActive());
        QTRY_VERIFY(toolkit->ownsClipboard());
        QTRY_VERIFY(toolkit->ownsSelection());
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), clipboardData);
        QCOMPARE(toolkit->mimeData(QClipboard::Selection), primaryData);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), clipboardData);
        QCOMPARE(clipboard->mimeData(QClipboard::Selection), primaryData);
        // Other clients still get the content, now served by the toolkit. The
        // round trip makes sure the compositor has the toolkit's selection
        // before wl-paste asks for it.
        PeerProcess::settle();
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("set without focus"));
        QCOMPARE(paste(QClipboard::Selection), QByteArray("primary without focus"));

        // With focus, content goes straight to the toolkit clipboard.
        QMimeData *focused = textData(QStringLiteral("set with focus"));
        clipboard->setMimeData(focused, QClipboard::Clipboard);
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), focused);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), focused);
        PeerProcess::settle();
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("set with focus"));
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("set with focus"));
    }

    void keymapsLeakNoDescriptors()
    {
        // Every new virtual keyboard makes the compositor send a keymap, with
        // a descriptor, to each keyboard object of this client, the focus
        // watcher's included.
        QCOMPARE(PeerProcess::run(QStringLiteral("wtype"), {QStringLiteral("b")}), QByteArray(""));
        PeerProcess::settle();
        const int before = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(PeerProcess::run(QStringLiteral("wtype"), {QStringLiteral("c")}), QByteArray(""));
            PeerProcess::settle();
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), before);
    }
};

int main(int argc, char **argv)
{
    // The window is a raster one: shared-memory buffers need no EGL, and
    // without it Mesa's driver (whose allocations the sanitizer build cannot
    // trace) stays unloaded. The toolkit warns once about the missing
    // integration.
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    QGuiApplication app(argc, argv);
    WaylandClipboardFocusTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "waylandclipboardfocustest.moc"
