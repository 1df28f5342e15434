// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The toolkit backend under a real X server (Xvfb), with xclip as the other
// client.
#include "clipboardbackendaccess.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "qtclipboard_p.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using SolvaneClipboard::QtClipboard;

namespace {

// Exchanges content with xclip processes through the X selections and checks both directions: what
// a peer reads of this process's content, and what this process reads and signals of a peer's.
// Most tests run once for the clipboard and once for the primary selection, with modes_data()
// supplying the rows. initTestCase() has to succeed first, as it fetches the clipboard the others
// share. Reads by xclip go through PeerProcess::run(), which keeps the event loop turning so that
// this process can answer them.
QString selectionName(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
}

// Gives a null array when xclip fails, as opposed to an empty one when it succeeds without output.
// Without a target, -t is left out and xclip uses its default.
QByteArray xclipOut(QClipboard::Mode mode, const QString &target = QString())
{
    QStringList arguments {QStringLiteral("-o"), QStringLiteral("-selection"), selectionName(mode)};
    if (!target.isEmpty()) {
        arguments << QStringLiteral("-t") << target;
    }
    return PeerProcess::run(QStringLiteral("xclip"), arguments);
}

// changed() reports both modes through one signal, so a test counts only the signals whose first
// argument is its own mode.
int countOf(const QSignalSpy &spy, QClipboard::Mode mode)
{
    int n = 0;
    for (const QList<QVariant> &arguments : spy) {
        n += arguments.at(0).value<QClipboard::Mode>() == mode ? 1 : 0;
    }
    return n;
}

} // namespace

class QtClipboardTest : public QObject
{
    Q_OBJECT

private:
    VelSystemClipboard *m_clipboard = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Has to exist before instance() is called, so that a message logged while the backend is
        // being chosen is caught.
        MessageRecorder recorder;
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<QtClipboard>(m_clipboard));
        QVERIFY(recorder.messages().isEmpty());
    }

    void modes_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void peerReadsOwnText_data() { modes_data(); }

    void peerReadsOwnText()
    {
        QFETCH(QClipboard::Mode, mode);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("from Solvane: Grüße"));
        m_clipboard->setMimeData(mime, mode);
        // Compares pointers: own content comes back as the very object that was set, not as a
        // copy.
        QCOMPARE(m_clipboard->mimeData(mode), mime);
        QCOMPARE(QString::fromUtf8(xclipOut(mode, QStringLiteral("UTF8_STRING"))),
                 QStringLiteral("from Solvane: Grüße"));
    }

    void peerReadsOwnImage()
    {
        QImage image(5, 3, QImage::Format_ARGB32);
        image.fill(qRgba(10, 200, 30, 255));
        auto *mime = new QMimeData;
        mime->setImageData(image);
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);
        const QByteArray png = xclipOut(QClipboard::Clipboard, QStringLiteral("image/png"));
        QVERIFY(png.startsWith("\x89PNG"));
        // Image comparison takes the pixel format into account, and the PNG reader chooses its
        // own, hence the conversion back to ARGB32. PNG is lossless, so the pixels must match
        // exactly.
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
    }

    void foreignContentIsReadAndSignalled_data() { modes_data(); }

    void foreignContentIsReadAndSignalled()
    {
        QFETCH(QClipboard::Mode, mode);
        // Connected before xclip starts, or the change could be missed.
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        // With -quiet xclip stays in the foreground. Otherwise it would carry on in a forked
        // child, and neither state() nor stop() would refer to the process that owns the
        // selection.
        auto xclip = PeerProcess::start(
            QStringLiteral("xclip"),
            {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"), selectionName(mode)},
            QByteArray("from xclip"));
        QVERIFY(xclip);
        QTRY_VERIFY(countOf(changed, mode) >= 1);
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("from xclip"));

        // Taking the selection back is a change too, and xclip ends.
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("mine again"));
        // Taken before the set, because the signal may already come during the call.
        const int before = countOf(changed, mode);
        m_clipboard->setMimeData(mime, mode);
        QTRY_VERIFY(countOf(changed, mode) > before);
        QTRY_COMPARE(xclip->state(), QProcess::NotRunning);
        QCOMPARE(xclipOut(mode), QByteArray("mine again"));
        PeerProcess::stop(xclip);
    }

    void clear_data() { modes_data(); }

    void clear()
    {
        QFETCH(QClipboard::Mode, mode);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("short-lived"));
        m_clipboard->setMimeData(mime, mode);
        QCOMPARE(xclipOut(mode), QByteArray("short-lived"));
        m_clipboard->clear(mode);
        // Null means that xclip exited with an error, having found no content to read; a selection
        // holding an empty text would give a non-null array.
        QVERIFY(xclipOut(mode).isNull());
        QCOMPARE(m_clipboard->text(mode), QString());
    }

    // What clear() does to another client's selection under X11.
    void clearOfForeignSelection_data() { modes_data(); }

    void clearOfForeignSelection()
    {
        QFETCH(QClipboard::Mode, mode);
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        auto xclip = PeerProcess::start(
            QStringLiteral("xclip"),
            {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"), selectionName(mode)},
            QByteArray("foreign, kept"));
        QVERIFY(xclip);
        QTRY_VERIFY(countOf(changed, mode) >= 1);
        m_clipboard->clear(mode);
        // Lets pending events run first, so that a late effect of clear() on the foreign selection
        // would show in the reads below.
        QCoreApplication::processEvents();
        // xclip still owns the selection: clear() withdraws nothing that another client has set.
        QCOMPARE(xclipOut(mode), QByteArray("foreign, kept"));
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("foreign, kept"));
        PeerProcess::stop(xclip);
    }
};

QTEST_MAIN(QtClipboardTest)
#include "qtclipboardtest.moc"
