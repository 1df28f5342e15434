// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The Wayland clipboard against a real compositor (headless sway) with
// wl-clipboard's wl-copy and wl-paste as the other client. No window of this
// process exists, so every exchange runs without keyboard focus.
#include "clipboardbackendaccess.h"
#include "clipboardownerfixture.h"
#include "clipboardtestdata.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "solvane_platform_p.h"
#include "solvane_qtcompat_p.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <limits>
#include <memory>

#include <wayland-client.h>

using namespace ClipboardTestData;
using SolvaneClipboard::WaylandClipboard;

namespace {

// Own content that counts how often each type of it is asked for.
class CountingMimeData : public QMimeData
{
public:
    mutable QHash<QString, int> calls;

protected:
    QVariant retrieveData(const QString &mimeType, SolvaneQt::MimeDataType type) const override
    {
        ++calls[mimeType];
        return QMimeData::retrieveData(mimeType, type);
    }
};

int countOf(const QSignalSpy &spy, QClipboard::Mode mode)
{
    int n = 0;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).value<QClipboard::Mode>() == mode) {
            ++n;
        }
    }
    return n;
}

QString wlCopy()
{
    return QStringLiteral("wl-copy");
}

QString wlPaste()
{
    return QStringLiteral("wl-paste");
}

// wl-paste's output for mode and type, or null when it failed (nothing copied,
// type not offered).
QByteArray paste(QClipboard::Mode mode, const QString &type = QString())
{
    QStringList arguments = modeArguments(mode) << QStringLiteral("--no-newline");
    if (!type.isEmpty()) {
        arguments << QStringLiteral("--type") << type;
    }
    return PeerProcess::run(wlPaste(), arguments);
}

} // namespace

class WaylandClipboardTest : public QObject, protected ClipboardOwnerFixture
{
    Q_OBJECT

private:
    // Sets own content and waits until the compositor has announced it.
    void setOwn(QMimeData *mime, QClipboard::Mode mode)
    {
        m_clipboard->setMimeData(mime, mode);
        PeerProcess::settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));

        // Content that is there before the clipboard object exists is known
        // as soon as instance() returns, as a "paste and exit" tool needs it,
        // and its arrival is no change.
        std::unique_ptr<QProcess> clipboardOwner =
            PeerProcess::start(wlCopy(), {QStringLiteral("--foreground")}, "there before");
        std::unique_ptr<QProcess> primaryOwner = PeerProcess::start(
            wlCopy(), {QStringLiteral("--foreground"), QStringLiteral("--primary")}, "primary before");
        QVERIFY(clipboardOwner && primaryOwner);
        QTRY_COMPARE(paste(QClipboard::Clipboard), QByteArray("there before"));
        QTRY_COMPARE(paste(QClipboard::Selection), QByteArray("primary before"));
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(m_clipboard);
        QSignalSpy changedAtStart(m_clipboard, &VelSystemClipboard::changed);
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("there before"));
        QCOMPARE(m_clipboard->text(QClipboard::Selection), QStringLiteral("primary before"));
        PeerProcess::settle();
        QCOMPARE(changedAtStart.count(), 0);
        PeerProcess::stop(clipboardOwner);
        PeerProcess::stop(primaryOwner);
        // Their selections end with them; the tests start from empty ones
        // (and no offer pointer of theirs is left to be confused with a new one).
        QTRY_COMPARE(m_clipboard->mimeData(QClipboard::Clipboard), nullptr);
        QTRY_COMPARE(m_clipboard->mimeData(QClipboard::Selection), nullptr);

        auto *wayland = backendOf<WaylandClipboard>(m_clipboard);
        QVERIFY(wayland);
        QVERIFY(wayland->isValid());
        QCOMPARE(VelSystemClipboard::instance(), m_clipboard);
    }

    void init() { m_changed = std::make_unique<QSignalSpy>(m_clipboard, &VelSystemClipboard::changed); }

    void cleanup()
    {
        m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        PeerProcess::stop(m_copier);
        m_changed.reset();
    }

    void readsForeignText_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void readsForeignText()
    {
        QFETCH(QClipboard::Mode, mode);
        const QByteArray content = QStringLiteral("Grüße, ½ ☃ from the other side").toUtf8();

        QVERIFY(copyForeign(mode, content));
        const QMimeData *mime = m_clipboard->mimeData(mode);
        QVERIFY(mime);
        QVERIFY(mime->hasText());
        QCOMPARE(m_clipboard->text(mode), QString::fromUtf8(content));
        QCOMPARE(mime->data(QStringLiteral("text/plain;charset=utf-8")), content);
    }

    void readsForeignImage_data() { readsForeignText_data(); }

    void readsForeignImage()
    {
        QFETCH(QClipboard::Mode, mode);
        const QImage image = testImage();
        QVERIFY(copyForeign(mode, pngBytes(image), QStringLiteral("image/png")));

        const QMimeData *mime = m_clipboard->mimeData(mode);
        QVERIFY(mime);
        QCOMPARE(mime->formats(), QStringList {QStringLiteral("image/png")});
        QVERIFY(mime->hasFormat(QStringLiteral("application/x-qt-image")));
        QVERIFY(mime->hasImage());
        const QImage received = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(received.convertToFormat(QImage::Format_ARGB32), image);
        // The PNG bytes themselves, unconverted.
        QCOMPARE(mime->data(QStringLiteral("image/png")), pngBytes(image));
        QVERIFY(!mime->hasText());
        QCOMPARE(m_clipboard->text(mode), QString());
    }

    void peerReadsOwnText_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("requestedType");

        for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
            const char *prefix = mode == QClipboard::Clipboard ? "clipboard" : "primary";
            QTest::addRow("%s, peer's choice", prefix) << mode << QString();
            QTest::addRow("%s, text/plain", prefix) << mode << QStringLiteral("text/plain");
            QTest::addRow("%s, utf-8", prefix) << mode << QStringLiteral("text/plain;charset=utf-8");
        }
    }

    void peerReadsOwnText()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, requestedType);

        const QString text = QStringLiteral("own text: Grüße ☃");
        auto *mime = new QMimeData;
        mime->setText(text);
        setOwn(mime, mode);
        QCOMPARE(m_clipboard->mimeData(mode), mime);
        QCOMPARE(countOf(*m_changed, mode), 1);

        const QByteArray types = PeerProcess::run(wlPaste(), modeArguments(mode) << QStringLiteral("--list-types"));
        QVERIFY(types.contains("text/plain\n"));
        QVERIFY(types.contains("text/plain;charset=utf-8\n"));

        QCOMPARE(QString::fromUtf8(paste(mode, requestedType)), text);
        // Only own content is held: the compositor's selection event for it
        // raised no second change.
        PeerProcess::settle();
        QCOMPARE(countOf(*m_changed, mode), 1);
        QCOMPARE(m_clipboard->mimeData(mode), mime);
    }

    void peerReadsOwnImage_data()
    {
        QTest::addColumn<QString>("requestedType");
        QTest::addColumn<bool>("expectPng");
        QTest::newRow("image/png") << QStringLiteral("image/png") << true;
        QTest::newRow("application/x-qt-image") << QStringLiteral("application/x-qt-image") << true;
        QTest::newRow("image/bmp") << QStringLiteral("image/bmp") << false;
    }

    void peerReadsOwnImage()
    {
        QFETCH(QString, requestedType);
        QFETCH(bool, expectPng);

        const QImage image = testImage();
        auto *mime = new QMimeData;
        mime->setImageData(image);
        setOwn(mime, QClipboard::Clipboard);

        const QByteArray types = PeerProcess::run(wlPaste(), {QStringLiteral("--list-types")});
        QVERIFY(types.startsWith("application/x-qt-image\nimage/png\n"));

        const QByteArray bytes = paste(QClipboard::Clipboard, requestedType);
        QVERIFY(!bytes.isEmpty());
        if (expectPng) {
            QVERIFY(bytes.startsWith("\x89PNG"));
        }
        const QImage received = QImage::fromData(bytes, expectPng ? "PNG" : nullptr);
        QCOMPARE(received.convertToFormat(QImage::Format_ARGB32), image);
    }

    // Each encoding of own content is made once, whoever asks and however
    // often: every reader after the first gets the same bytes.
    void ownContentEncodedOnce()
    {
        const QImage image = testImage();
        auto *mime = new CountingMimeData;
        mime->setText(QStringLiteral("encoded once"));
        mime->setImageData(image);
        setOwn(mime, QClipboard::Clipboard);
        mime->calls.clear();

        for (int reader = 0; reader < 3; ++reader) {
            QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("text/plain;charset=utf-8")),
                     QByteArray("encoded once"));
            QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("text/plain")), QByteArray("encoded once"));
            const QByteArray png = paste(QClipboard::Clipboard, QStringLiteral("image/png"));
            QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
            const QByteArray bmp = paste(QClipboard::Clipboard, QStringLiteral("image/bmp"));
            QCOMPARE(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_ARGB32), image);
        }
        // Both text types are served from the text; the image is encoded
        // once per format.
        QCOMPARE(mime->calls.value(QStringLiteral("text/plain")), 1);
        QCOMPARE(mime->calls.value(QStringLiteral("application/x-qt-image")), 2);
    }

    void imageWithTextServesBoth()
    {
        const QImage image = testImage();
        auto *mime = new QMimeData;
        mime->setImageData(image);
        mime->setText(QStringLiteral("caption ☃"));
        setOwn(mime, QClipboard::Clipboard);

        // The image for the image types, the text for the text types.
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("image/png")), pngBytes(image));
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("application/x-qt-image")), pngBytes(image));
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("text/plain")), QStringLiteral("caption ☃").toUtf8());
        QCOMPARE(paste(QClipboard::Clipboard, QStringLiteral("text/plain;charset=utf-8")),
                 QStringLiteral("caption ☃").toUtf8());
    }

    // The same data set again, for the same mode or for the other one, as
    // the toolkit clipboard accepts it: it stays alive and is served.
    void sameDataSetAgain_data()
    {
        QTest::addColumn<QClipboard::Mode>("first");
        QTest::addColumn<QClipboard::Mode>("second");
        QTest::newRow("clipboard twice") << QClipboard::Clipboard << QClipboard::Clipboard;
        QTest::newRow("primary twice") << QClipboard::Selection << QClipboard::Selection;
        QTest::newRow("clipboard, then primary") << QClipboard::Clipboard << QClipboard::Selection;
        QTest::newRow("primary, then clipboard") << QClipboard::Selection << QClipboard::Clipboard;
    }

    void sameDataSetAgain()
    {
        QFETCH(QClipboard::Mode, first);
        QFETCH(QClipboard::Mode, second);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("set again"));
        setOwn(mime, first);
        setOwn(mime, second);
        for (const QClipboard::Mode mode : {first, second}) {
            QCOMPARE(m_clipboard->mimeData(mode), mime);
            QCOMPARE(m_clipboard->text(mode), QStringLiteral("set again"));
            QCOMPARE(paste(mode), QByteArray("set again"));
        }
        // Replacing one mode leaves the data to the other.
        if (first != second) {
            setOwn(new QMimeData, first);
            QCOMPARE(m_clipboard->text(second), QStringLiteral("set again"));
            QCOMPARE(paste(second), QByteArray("set again"));
        }
    }

    void largeContentBothWays_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void largeContentBothWays()
    {
        QFETCH(QClipboard::Mode, mode);
        const QString type = QStringLiteral("application/x-solvane-test");
        // Under Valgrind a sample that still spans many pipe buffers.
        const int size = qEnvironmentVariableIsSet("SOLVANE_TEST_MEMCHECK") ? 8 * 1024 * 1024 : 64 * 1024 * 1024;
        const QByteArray content = randomBytes(size);
        const QByteArray hash = sha256(content);

        // Foreign to this process.
        QVERIFY(copyForeign(mode, content, type));
        const QMimeData *foreign = m_clipboard->mimeData(mode);
        QVERIFY(foreign);
        QCOMPARE(sha256(foreign->data(type)), hash);
        PeerProcess::stop(m_copier);

        // This process to the peer.
        auto *mime = new QMimeData;
        mime->setData(type, content);
        setOwn(mime, mode);
        QCOMPARE(sha256(paste(mode, type)), hash);
    }

    void foreignChangeIsSignalled_data() { readsForeignImage_data(); }

    void foreignChangeIsSignalled()
    {
        QFETCH(QClipboard::Mode, mode);
        const QClipboard::Mode other = mode == QClipboard::Clipboard ? QClipboard::Selection : QClipboard::Clipboard;
        const int otherBefore = countOf(*m_changed, other);

        QVERIFY(copyForeign(mode, "first"));
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("first"));
        QVERIFY(copyForeign(mode, "second"));
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("second"));
        QCOMPARE(countOf(*m_changed, other), otherBefore);

        // Foreign content cleared: the offer goes, nothing is left to read.
        const int before = countOf(*m_changed, mode);
        QCOMPARE(PeerProcess::run(wlCopy(), modeArguments(mode) << QStringLiteral("--clear")), QByteArray(""));
        QTRY_VERIFY(countOf(*m_changed, mode) > before);
        QCOMPARE(m_clipboard->mimeData(mode), nullptr);
        QCOMPARE(m_clipboard->text(mode), QString());
    }

    void ownContentReplacesForeign()
    {
        QVERIFY(copyForeign(QClipboard::Clipboard, "foreign"));
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("mine"));
        setOwn(mime, QClipboard::Clipboard);
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("mine"));
        // wl-copy lost the selection and ends by itself.
        QTRY_COMPARE(m_copier->state(), QProcess::NotRunning);
    }

    void foreignContentReplacesOwn()
    {
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("mine"));
        setOwn(mime, QClipboard::Clipboard);
        QVERIFY(copyForeign(QClipboard::Clipboard, "theirs"));
        const QMimeData *current = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(current);
        QVERIFY(current != mime);
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("theirs"));
    }

    void clear_data() { readsForeignImage_data(); }

    void clear()
    {
        QFETCH(QClipboard::Mode, mode);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("to be cleared"));
        setOwn(mime, mode);
        QCOMPARE(paste(mode), QByteArray("to be cleared"));

        const int before = countOf(*m_changed, mode);
        m_clipboard->clear(mode);
        // The compositor's empty selection event tells of the change.
        QTRY_VERIFY(countOf(*m_changed, mode) > before);
        QCOMPARE(m_clipboard->mimeData(mode), nullptr);
        QVERIFY(paste(mode).isNull());
    }

    // clear() gives up this process's content only.
    void clearLeavesForeignSelection_data() { readsForeignImage_data(); }

    void clearLeavesForeignSelection()
    {
        QFETCH(QClipboard::Mode, mode);
        QVERIFY(copyForeign(mode, "foreign, kept"));
        m_clipboard->clear(mode);
        PeerProcess::settle();
        QCOMPARE(paste(mode), QByteArray("foreign, kept"));
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("foreign, kept"));
    }

    void findBufferHasNoCounterpart()
    {
        auto *clipboardMime = new QMimeData;
        clipboardMime->setText(QStringLiteral("kept"));
        setOwn(clipboardMime, QClipboard::Clipboard);
        const int changes = m_changed->count();

        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("find"));
        setOwn(mime, QClipboard::FindBuffer);
        QCOMPARE(m_clipboard->mimeData(QClipboard::FindBuffer), nullptr);
        QCOMPARE(m_changed->count(), changes);
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("kept"));
    }

    void exactOffers_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("expectHasFormat");
        QTest::addColumn<QString>("expectedRequest");
        QTest::addColumn<bool>("expectImage");

        const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
        const QString qtImage = QStringLiteral("application/x-qt-image");
        const QString png = QStringLiteral("image/png");
        QTest::newRow("text/plain from utf-8")
            << QStringList {utf8} << QStringLiteral("text/plain") << true << utf8 << false;
        QTest::newRow("utf-8 as listed") << QStringList {utf8} << utf8 << true << utf8 << false;
        QTest::newRow("image from png") << QStringList {png} << qtImage << true << png << true;
        QTest::newRow("image from the first writer type")
            << QStringList {QStringLiteral("text/html"), QStringLiteral("image/bmp"), png} << qtImage << true
            << QStringLiteral("image/bmp") << true;
        // Not an image as far as the codecs know, yet reading one asks for PNG.
        QTest::newRow("image from unknown types asks for png")
            << QStringList {QStringLiteral("image/x-solvane-unknown")} << qtImage << false << png << true;
        // Requested as listed; the codecs recognise the PNG by its content.
        QTest::newRow("x-qt-image as listed") << QStringList {qtImage} << qtImage << true << qtImage << true;
        // Offered by conversion, but only x-qt-image is converted on reading.
        QTest::newRow("unlisted writer type")
            << QStringList {png} << QStringLiteral("image/jpeg") << true << QString() << false;
        QTest::newRow("unknown type") << QStringList {utf8} << QStringLiteral("text/html") << false << QString()
                                      << false;
    }

    void exactOffers()
    {
        QFETCH(QStringList, types);
        QFETCH(QString, requested);
        QFETCH(bool, expectHasFormat);
        QFETCH(QString, expectedRequest);
        QFETCH(bool, expectImage);

        const QImage image = testImage();
        QByteArray content = pngBytes(image);
        if (requested.startsWith(QLatin1String("text/")) && !expectedRequest.isEmpty()) {
            content = QStringLiteral("Grüße ☃").toUtf8();
        } else if (types.contains(QStringLiteral("image/bmp"))) {
            QBuffer buffer(&content);
            content.clear();
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "BMP");
        }
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, types, content);
        QVERIFY(peer);

        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);
        QCOMPARE(mime->formats(), types);
        QCOMPARE(mime->hasFormat(requested), expectHasFormat);

        if (expectImage) {
            QCOMPARE(requested, QStringLiteral("application/x-qt-image"));
            const QVariant value = mime->imageData();
            QCOMPARE(value.userType(), int(QMetaType::QImage));
            QCOMPARE(qvariant_cast<QImage>(value).convertToFormat(QImage::Format_ARGB32), image);
        } else {
            QCOMPARE(mime->data(requested), expectedRequest.isEmpty() ? QByteArray() : content);
        }

        // The peer tells what was asked of it; a listed type read afterwards
        // shows that nothing came before it when nothing was expected. What
        // the owner sent is kept: the type asked for already is not asked
        // again.
        const QByteArray probe = mime->data(types.first());
        if (types.first() != QLatin1String("application/x-qt-image")) {
            QCOMPARE(probe, content);
        }
        QStringList expectedLines;
        if (!expectedRequest.isEmpty()) {
            expectedLines.append(QStringLiteral("send ") + expectedRequest);
        }
        if (expectedRequest != types.first()) {
            expectedLines.append(QStringLiteral("send ") + types.first());
        }
        for (const QString &expectedLine : qAsConst(expectedLines)) {
            QTRY_VERIFY(peer->canReadLine());
            QCOMPARE(QString::fromUtf8(peer->readLine()).trimmed(), expectedLine);
        }
        PeerProcess::stop(peer);
    }

    void misbehavingWriters_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("expectTimeout");
        const QByteArray content = randomBytes(3 * 1024 * 1024);
        QTest::newRow("closes at once") << QStringLiteral("close") << QByteArray() << false;
        QTest::newRow("keeps the pipe open silently") << QStringLiteral("silent") << QByteArray() << true;
        QTest::newRow("slow but steady") << QStringLiteral("slow") << content << false;
    }

    void misbehavingWriters()
    {
        QFETCH(QString, behaviour);
        QFETCH(QByteArray, expected);
        QFETCH(bool, expectTimeout);

        const QString type = QStringLiteral("application/x-solvane-test");
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {type}, expected.isEmpty() ? randomBytes(1000) : expected, behaviour);
        QVERIFY(peer);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);

        MessageRecorder recorder;
        const QByteArray data = mime->data(type);
        QCOMPARE(recorder.count(QtWarningMsg, silenceMessage(QClipboard::Clipboard, type)), expectTimeout ? 1 : 0);
        QCOMPARE(recorder.messages().size(), expectTimeout ? 1 : 0);
        QCOMPARE(data.size(), expected.size());
        QCOMPARE(sha256(data), sha256(expected));
        // The application goes on: the clipboard still answers.
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), mime);
        PeerProcess::stop(peer);
    }

    void maximumReadSizeIsClamped_data()
    {
        QTest::addColumn<qint64>("set");
        QTest::addColumn<qint64>("expected");
        const qint64 largest = VelSystemClipboard::largestMaximumReadSize;
        QTest::newRow("negative") << qint64(-1) << qint64(0);
        QTest::newRow("zero") << qint64(0) << qint64(0);
        QTest::newRow("one byte") << qint64(1) << qint64(1);
        QTest::newRow("the largest") << largest << largest;
        QTest::newRow("past the largest") << largest + 1 << largest;
        QTest::newRow("the largest qint64") << std::numeric_limits<qint64>::max() << largest;
    }

    void maximumReadSizeIsClamped()
    {
        QFETCH(qint64, set);
        QFETCH(qint64, expected);
        QCOMPARE(m_clipboard->maximumReadSize(), VelSystemClipboard::defaultMaximumReadSize);
        QVERIFY(VelSystemClipboard::defaultMaximumReadSize > qint64(64) * 1024 * 1024);
        QVERIFY(VelSystemClipboard::defaultMaximumReadSize < VelSystemClipboard::largestMaximumReadSize);
        m_clipboard->setMaximumReadSize(set);
        QCOMPARE(m_clipboard->maximumReadSize(), expected);
    }

    // No owner can make a read take more than the limit: past it the read
    // fails with one warning and gives nothing, and the clipboard goes on.
    void readSizeLimit_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("contentSize");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("fits");
        const int mib = 1024 * 1024;
        QTest::newRow("writes for ever") << QStringLiteral("endless") << 64 * 1024 << qint64(4 * mib) << false;
        QTest::newRow("one byte over") << QStringLiteral("serve") << 4 * mib + 1 << qint64(4 * mib) << false;
        QTest::newRow("exactly the limit") << QStringLiteral("serve") << 4 * mib << qint64(4 * mib) << true;
        QTest::newRow("nothing allowed") << QStringLiteral("serve") << 1 << qint64(0) << false;
        QTest::newRow("nothing allowed, nothing sent") << QStringLiteral("serve") << 0 << qint64(0) << true;
    }

    void readSizeLimit()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, contentSize);
        QFETCH(qint64, limit);
        QFETCH(bool, fits);

        const QString type = QStringLiteral("application/x-solvane-test");
        const QByteArray content = randomBytes(contentSize);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {type}, content, behaviour);
        QVERIFY(peer);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);
        m_clipboard->setMaximumReadSize(limit);

        MessageRecorder recorder;
        const QByteArray data = mime->data(type);
        if (fits) {
            QCOMPARE(recorder.messages(), QStringList());
            QCOMPARE(sha256(data), sha256(content));
        } else {
            QCOMPARE(data, QByteArray());
            const QString warning =
                QStringLiteral("Clipboard: the owner of the clipboard sent more than %1 bytes of %2")
                    .arg(limit)
                    .arg(type);
            QCOMPARE(recorder.messages(), QStringList {warning});
            QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
        }
        // Another read asks the owner again: a limit is not the owner's
        // fault, and the application may have raised it.
        m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        if (behaviour == QLatin1String("serve")) {
            QCOMPARE(sha256(mime->data(type)), sha256(content));
        }
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), mime);
        PeerProcess::stop(peer);
        QVERIFY(copyForeign(QClipboard::Clipboard, "after the limit"));
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("after the limit"));
    }

    // An image whose header announces too many pixels is refused from the
    // header, before anything is allocated for it or decoded.
    void hugeImageRefused_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::newRow("16384 square") << 16384u << 16384u;
        QTest::newRow("a row over the limit") << 8192u << 8193u;
        QTest::newRow("wide") << 70000u << 1000u;
    }

    void hugeImageRefused()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        const QByteArray png = pngClaiming(width, height);
        QVERIFY(png.size() < 64 * 1024);
        std::unique_ptr<QProcess> peer = startPeer(QClipboard::Clipboard, {QStringLiteral("image/png")}, png);
        QVERIFY(peer);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);
        QVERIFY(mime->hasImage());

        MessageRecorder recorder;
        const QVariant image = mime->imageData();
        QVERIFY(!image.isValid());
        QCOMPARE(recorder.messages(),
                 QStringList {
                     QStringLiteral("Clipboard: the owner of the clipboard sent an image/png of %1 x %2 pixels, too "
                                    "large to decode")
                         .arg(width)
                         .arg(height)});
        QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
        // The bytes themselves are still there for whoever wants them.
        QCOMPARE(mime->data(QStringLiteral("image/png")), png);
        PeerProcess::stop(peer);
    }

    // An owner that keeps writing, a byte at a time inside the silence limit
    // (out of its way here), no longer holds the read for as long as it
    // likes: the read ends by its deadline, before the owner is done, and
    // the offer is not asked again.
    void slowOwnerEndsByDeadline()
    {
        constexpr int deadlineMs = 1500;
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = TestTimeouts::patientMs;
            t.blockingReadDeadlineMs = deadlineMs;
        });
        const QString type = QStringLiteral("application/x-solvane-test");
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, {type}, QByteArray("twelve bytes"), QStringLiteral("trickle"));
        QVERIFY(peer);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);

        MessageRecorder recorder;
        QElapsedTimer timer;
        timer.start();
        const QByteArray data = mime->data(type);
        const qint64 elapsed = timer.elapsed();
        // Ended by the deadline (the owner takes 11 s for its bytes).
        QCOMPARE(data, QByteArray());
        QCOMPARE(recorder.messages(),
                 QStringList {QStringLiteral("Clipboard: the owner of the clipboard did not finish sending %1 within "
                                             "%2 ms")
                                  .arg(type)
                                  .arg(deadlineMs)});
        QCOMPARE(recorder.categories(), QStringList {QStringLiteral("solvane")});
        QVERIFY2(elapsed >= deadlineMs, QByteArray::number(elapsed).constData());

        QCOMPARE(mime->data(type), QByteArray());
        QCOMPARE(recorder.messages().size(), 1);
        QTRY_VERIFY(peer->canReadLine());
        QCOMPARE(peer->readLine(), QByteArray("send application/x-solvane-test\n"));
        PeerProcess::settle();
        QVERIFY(!peer->canReadLine());
        PeerProcess::stop(peer);
    }

    // A silent owner costs one timeout per offer, whatever is read of it,
    // until the selection changes.
    void silentOwnerCostsOneTimeout()
    {
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = TestTimeouts::shortMs;
        });
        const QStringList types {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
        std::unique_ptr<QProcess> peer =
            startPeer(QClipboard::Clipboard, types, "never sent", QStringLiteral("silent"));
        QVERIFY(peer);
        const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(mime);

        MessageRecorder recorder;
        const QString timeout = silenceMessage(QClipboard::Clipboard, QStringLiteral("text/plain;charset=utf-8"));
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QString());
        QCOMPARE(recorder.count(QtWarningMsg, timeout), 1);
        QCOMPARE(mime->data(QStringLiteral("text/plain")), QByteArray());
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QString());
        QCOMPARE(recorder.messages(), QStringList {timeout});
        // Only the first read reached the owner.
        PeerProcess::settle();
        QTRY_VERIFY(peer->canReadLine());
        QCOMPARE(peer->readLine(), QByteArray("send text/plain;charset=utf-8\n"));
        PeerProcess::settle();
        QVERIFY(!peer->waitForReadyRead(200));

        // A new selection is read afresh.
        QVERIFY(copyForeign(QClipboard::Clipboard, "speaks again"));
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("speaks again"));
        QCOMPARE(recorder.messages(), QStringList {timeout});
        PeerProcess::stop(peer);
    }

    void readerThatNeverReads()
    {
        const QString type = QStringLiteral("application/x-solvane-test");
        auto *mime = new QMimeData;
        mime->setData(type, randomBytes(8 * 1024 * 1024));
        setOwn(mime, QClipboard::Clipboard);

        // wl-paste writes into a pipe that sleep never reads, so it stops
        // reading ours once both pipes are full.
        MessageRecorder recorder;
        QProcess reader;
        QProcess sink;
        reader.setStandardOutputProcess(&sink);
        sink.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        reader.start(wlPaste(), {QStringLiteral("--type"), type});
        QVERIFY(reader.waitForStarted());
        QVERIFY(sink.waitForStarted());

        // The write gives up after a second of silence, and the event loop
        // runs on; the bound is generous so that a loaded machine passes.
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.count(QtWarningMsg,
                           QStringLiteral("Clipboard: a client that asked for the clipboard as %1 took nothing for %2 "
                                          "ms; stopped serving it")
                               .arg(type)
                               .arg(SolvaneClipboard::clipboardTimeouts().pipeWriteSilenceMs)),
            1, 15000);
        sink.kill();
        QVERIFY(sink.waitForFinished());
        // wl-paste dies on its broken standard output.
        QVERIFY(reader.waitForFinished());

        // Still serving.
        QCOMPARE(sha256(paste(QClipboard::Clipboard, type)), sha256(mime->data(type)));
    }

    void readerGoesAwayMidWrite()
    {
        const QString type = QStringLiteral("application/x-solvane-test");
        auto *mime = new QMimeData;
        mime->setData(type, randomBytes(8 * 1024 * 1024));
        setOwn(mime, QClipboard::Clipboard);

        // head exits after a few bytes; wl-paste dies of SIGPIPE and closes
        // our pipe while we still write into it.
        QProcess reader;
        QProcess head;
        reader.setStandardOutputProcess(&head);
        head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("1000")});
        reader.start(wlPaste(), {QStringLiteral("--type"), type});
        QVERIFY(QTest::qWaitFor(
            [&] {
                return reader.state() == QProcess::NotRunning && head.state() == QProcess::NotRunning;
            },
            15000));
        QCOMPARE(head.readAllStandardOutput().size(), 1000);

        // This process lives and serves the next reader in full.
        QCOMPARE(sha256(paste(QClipboard::Clipboard, type)), sha256(mime->data(type)));
    }

    void noDescriptorLeaks()
    {
        QVERIFY(copyForeign(QClipboard::Clipboard, "foreign bytes"));
        const QMimeData *foreign = m_clipboard->mimeData(QClipboard::Clipboard);
        QVERIFY(foreign);
        QCOMPARE(foreign->data(QStringLiteral("text/plain")), QByteArray("foreign bytes"));
        const int before = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(foreign->data(QStringLiteral("text/plain")), QByteArray("foreign bytes"));
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), before);
        PeerProcess::stop(m_copier);

        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("own bytes"));
        setOwn(mime, QClipboard::Clipboard);
        QCOMPARE(paste(QClipboard::Clipboard), QByteArray("own bytes"));
        const int ownBefore = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(paste(QClipboard::Clipboard), QByteArray("own bytes"));
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), ownBefore);
    }

    // Last, as it replaces the clipboard: the application deletes the
    // clipboard from a slot of its own changed(), which a foreign selection
    // emits from inside the dispatch of the clipboard's connection. The
    // clipboard and its connection go without touching what is gone, the
    // toolkit's connection stays, and instance() makes a working one.
    void deletedInItsOwnSignal_data() { readsForeignImage_data(); }

    void deletedInItsOwnSignal()
    {
        QFETCH(QClipboard::Mode, mode);
        QPointer<VelSystemClipboard> doomed = m_clipboard;
        bool deleted = false;
        connect(doomed.data(), &VelSystemClipboard::changed, this, [&doomed, &deleted, mode](QClipboard::Mode changed) {
            if (changed == mode && doomed) {
                delete doomed.data();
                deleted = true;
            }
        });
        std::unique_ptr<QProcess> copier =
            PeerProcess::start(wlCopy(), modeArguments(mode) << QStringLiteral("--foreground"), "after the delete");
        QVERIFY(copier);
        QTRY_VERIFY_WITH_TIMEOUT(deleted, 30000);
        QVERIFY(doomed.isNull());
        PeerProcess::settle();
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);

        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<WaylandClipboard>(m_clipboard));
        m_changed = std::make_unique<QSignalSpy>(m_clipboard, &VelSystemClipboard::changed);
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("after the delete"));
        PeerProcess::stop(copier);
    }
};

QTEST_MAIN(WaylandClipboardTest)
#include "waylandclipboardtest.moc"
