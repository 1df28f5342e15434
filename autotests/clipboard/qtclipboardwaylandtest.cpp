// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The toolkit clipboard as the fallback under a Wayland compositor without
// data-control, on the test compositor (a seat with a keyboard, the core
// data device, keyboard focus on command). Without focus the compositor
// tells the toolkit nothing of other clients' content: a read fails with
// that reason rather than answering "empty". changed() comes once per
// change of what mimeData() reports.
#include "clipboardbackendaccess.h"
#include "qtclipboard_p.h"
#include "testcompositor.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QTest>

#include <optional>

using SolvaneClipboard::QtClipboard;

namespace {

class PlainWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGreen); }
};

// Qt 5.15's Wayland clipboard never deletes the data it is given. Data that
// ends up there stays reachable from here, so that the sanitizer build's leak
// checker reports leaks of this library, not that one.
QList<QMimeData *> *const s_toolkitData = new QList<QMimeData *>;

QMimeData *textData(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    s_toolkitData->append(mime);
    return mime;
}

} // namespace

class QtClipboardWaylandTest : public QObject
{
    Q_OBJECT
public:
    explicit QtClipboardWaylandTest(TestCompositor *compositor) : m_compositor(compositor) { }

private:
    // The result of reading mode's text, from the event loop.
    std::optional<VelClipboardReadResult> readText(QClipboard::Mode mode)
    {
        std::optional<VelClipboardReadResult> result;
        m_clipboard->read(mode, QStringLiteral("text/plain"), this, [&result](const VelClipboardReadResult &r) {
            result = r;
        });
        if (!QTest::qWaitFor([&result] {
                return result.has_value();
            })) {
            return std::nullopt;
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<QtClipboard>(m_clipboard));
        // The compositor gives it keyboard focus only on command.
        m_window.setTitle(QStringLiteral("main"));
        m_window.resize(100, 60);
        m_window.show();
        QVERIFY(m_compositor->waitForRecord(QStringLiteral("window 0 title main")));
    }

    void init()
    {
        QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
        QVERIFY(m_compositor->sync());
    }

    void foreignContentIsUnknownWithoutFocus()
    {
        // Nothing was copied: empty, but the application cannot know that
        // before a window of it has keyboard focus.
        std::optional<VelClipboardReadResult> unfocused = readText(QClipboard::Clipboard);
        QVERIFY(unfocused);
        QCOMPARE(unfocused->status(), VelClipboardReadResult::Failed);
        QCOMPARE(unfocused->error(), VelClipboardReadResult::NoAccessWithoutFocus);

        QVERIFY(m_compositor->command(QStringLiteral("focus main")));
        QVERIFY(m_compositor->sync());
        std::optional<VelClipboardReadResult> focused = readText(QClipboard::Clipboard);
        QVERIFY(focused);
        QCOMPARE(focused->status(), VelClipboardReadResult::NoSuchType);

        // After the leave, what the toolkit was told last may be stale.
        QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
        QVERIFY(m_compositor->sync());
        std::optional<VelClipboardReadResult> left = readText(QClipboard::Clipboard);
        QVERIFY(left);
        QCOMPARE(left->status(), VelClipboardReadResult::Failed);
        QCOMPARE(left->error(), VelClipboardReadResult::NoAccessWithoutFocus);

        // This compositor gives the toolkit no primary selection: that mode
        // is empty, and known to be.
        QVERIFY(!QGuiApplication::clipboard()->supportsSelection());
        std::optional<VelClipboardReadResult> primary = readText(QClipboard::Selection);
        QVERIFY(primary);
        QCOMPARE(primary->status(), VelClipboardReadResult::NoSuchType);
    }

    void ownContentIsKnownWithoutFocus()
    {
        m_clipboard->setMimeData(textData(QStringLiteral("own")), QClipboard::Clipboard);
        std::optional<VelClipboardReadResult> own = readText(QClipboard::Clipboard);
        QVERIFY(own);
        QCOMPARE(own->status(), VelClipboardReadResult::Data);
        QCOMPARE(own->data(), QByteArray("own"));
    }

    void changedOncePerChange()
    {
        QVERIFY(m_compositor->command(QStringLiteral("focus main")));
        QVERIFY(m_compositor->sync());
        QCoreApplication::processEvents();

        // What mimeData() reports at each changed(): one signal per set,
        // with the content set, after the compositor has echoed it.
        QList<const QMimeData *> seen;
        const QMetaObject::Connection watching =
            connect(m_clipboard, &VelSystemClipboard::changed, this, [this, &seen](QClipboard::Mode mode) {
                QCOMPARE(mode, QClipboard::Clipboard);
                seen.append(m_clipboard->mimeData(mode));
            });
        QPointer<QMimeData> first = textData(QStringLiteral("first"));
        m_clipboard->setMimeData(first, QClipboard::Clipboard);
        QVERIFY(m_compositor->sync());
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<const QMimeData *>({first.data()}));

        // A focus change, with the compositor re-sending the selection, is
        // no change of the content.
        QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
        QVERIFY(m_compositor->command(QStringLiteral("focus main")));
        QVERIFY(m_compositor->sync());
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<const QMimeData *>({first.data()}));

        QPointer<QMimeData> second = textData(QStringLiteral("second"));
        m_clipboard->setMimeData(second, QClipboard::Clipboard);
        QVERIFY(m_compositor->sync());
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<const QMimeData *>({first.data(), second.data()}));
        disconnect(watching);
    }

private:
    TestCompositor *m_compositor;
    VelSystemClipboard *m_clipboard = nullptr;
    PlainWindow m_window;
};

int main(int argc, char **argv)
{
    TestCompositor compositor;
    if (!compositor.start()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    QtClipboardWaylandTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "qtclipboardwaylandtest.moc"
