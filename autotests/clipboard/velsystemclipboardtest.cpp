// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The clipboard facade's choice of backend and its life with the application
// object, on the offscreen platform.
#include "clipboardbackendaccess.h"
#include "clipboardtestdata.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "qtclipboard_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include <memory>
#include <vector>

using SolvaneClipboard::QtClipboard;

namespace {

// Carries a read result through a signal, to queue it.
class ResultCarrier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Queued delivery copies the argument into an event, which Qt can do only for a type known to
    // its meta-type system; resultIsAGadgetAndAMetaType() depends on that.
    void carried(const VelClipboardReadResult &result);
};

} // namespace

// The cases run inside the first QGuiApplication of main() and share its one facade with whatever
// clipboard content the previous case left, so a case that depends on content sets or clears it
// first.
class VelSystemClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No registration of QClipboard::Mode here: the library's is tested.
    void initTestCase() { QVERIFY(VelSystemClipboard::instance()); }

    // changed() carries its mode through a queued connection and into a
    // signal spy, with no registration by the application.
    void changedCarriesItsModeQueued()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QVERIFY(QMetaType::fromName("QClipboard::Mode").isValid());
#else
        QVERIFY(QMetaType::type("QClipboard::Mode") != QMetaType::UnknownType);
#endif
        // The spy is connected directly and stores the mode as a QVariant, while the second
        // connection below has to copy it into an event; between them they cover both uses of the
        // meta type.
        QSignalSpy spy(clipboard, &VelSystemClipboard::changed);
        QVERIFY(spy.isValid());
        // Declared before the receiver, so that the receiver is destroyed first and its connection
        // is cut while the vector the lambda writes to still exists.
        std::vector<QClipboard::Mode> queued;
        QObject receiver;
        connect(
            clipboard, &VelSystemClipboard::changed, &receiver,
            [&queued](QClipboard::Mode mode) {
                queued.push_back(mode);
            },
            Qt::QueuedConnection);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("queued"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // The queued slot runs only once the event loop turns, hence the polling; by then the
        // direct spy has long recorded the same emission.
        QTRY_VERIFY(!queued.empty());
        QCOMPARE(queued.front(), QClipboard::Clipboard);
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.constFirst().constFirst().value<QClipboard::Mode>(), QClipboard::Clipboard);
        clipboard->clear(QClipboard::Clipboard);
    }

    void nonWaylandPlatformGetsQtClipboard()
    {
        // With the facade in existence since initTestCase(), further calls of instance() must hand
        // back the same object and print nothing while the recorder listens.
        MessageRecorder recorder;
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QVERIFY(clipboard);
        QVERIFY(backendOf<QtClipboard>(clipboard));
        // Being a child of the application object is what makes the facade die with it; main()
        // checks that consequence after the application has gone.
        QCOMPARE(clipboard->parent(), QCoreApplication::instance());
        QCOMPARE(VelSystemClipboard::instance(), clipboard);
        QVERIFY(recorder.messages().isEmpty());
    }

    // Only a backend with a keeper keeps content after exit: the toolkit
    // clipboard here has none, so turning it on is refused and changes
    // nothing, while turning it off always holds.
    void keepAfterExitRefusedWithoutKeeper_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
        QTest::newRow("find buffer") << QClipboard::FindBuffer;
    }

    void keepAfterExitRefusedWithoutKeeper()
    {
        // The four steps in order: off by default, turning on returns false, the refusal left the
        // state off, and turning off returns true although it was off already.
        QFETCH(QClipboard::Mode, mode);
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QVERIFY(!clipboard->keepAfterExit(mode));
        QVERIFY(!clipboard->setKeepAfterExit(mode, true));
        QVERIFY(!clipboard->keepAfterExit(mode));
        QVERIFY(clipboard->setKeepAfterExit(mode, false));
        QVERIFY(!clipboard->keepAfterExit(mode));
    }

    void textOfEmptyModeIsEmpty()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        // Earlier cases leave content behind, so the mode is emptied before its text is read.
        clipboard->clear(QClipboard::Clipboard);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QString());
        // The offscreen clipboard has no find buffer at all: null data.
        QCOMPARE(clipboard->mimeData(QClipboard::FindBuffer), nullptr);
        // The null data of the line above must come out as an empty text and not be dereferenced.
        QCOMPARE(clipboard->text(QClipboard::FindBuffer), QString());
    }

    void forwardsToToolkitClipboard()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        // Created before the first change, so its count is a running total: 1 after setMimeData(),
        // 2 after the direct change, 3 after clear(). The plain comparisons, with no waiting, also
        // require that the signal is emitted before those calls return.
        QSignalSpy changed(clipboard, &VelSystemClipboard::changed);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("through the facade"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // Pointers are compared, not content: the facade passes on the very object it was given,
        // and reading returns that object rather than a copy.
        QCOMPARE(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("through the facade"));
        // Reading needs no mutable clipboard.
        const VelSystemClipboard *constClipboard = clipboard;
        QCOMPARE(constClipboard->text(QClipboard::Clipboard), QStringLiteral("through the facade"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QClipboard::Mode>(), QClipboard::Clipboard);

        // Set directly on the toolkit clipboard: re-emitted with the same mode.
        QGuiApplication::clipboard()->setText(QStringLiteral("directly"));
        // The change bypassed the facade, which therefore has to listen to the toolkit clipboard
        // itself; exactly one more emission also shows that a change is not reported twice.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<QClipboard::Mode>(), QClipboard::Clipboard);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("directly"));

        clipboard->clear(QClipboard::Clipboard);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QString());
    }

    // read() on content this process holds: the same three outcomes as for
    // foreign content, each delivered from the event loop.
    void readOwnContent_data()
    {
        // A row gives the type asked for, the size limit in force at the read, and the expected
        // status and bytes. The status travels as an int and is cast back to nothing: the test
        // compares ints.
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("data");

        const auto data = int(VelClipboardReadResult::Data);
        QTest::newRow("text") << QStringLiteral("text/plain") << VelSystemClipboard::defaultMaximumReadSize << data
                              << QByteArray("grün");
        // The content is set with setText() and never under this name, yet the read has to answer
        // with the same UTF-8 bytes as for plain text.
        QTest::newRow("text by its explicit charset")
            << QStringLiteral("text/plain;charset=utf-8") << VelSystemClipboard::defaultMaximumReadSize << data
            << QByteArray("grün");
        // The length is given explicitly because the first byte is zero: without it the array
        // would end there and be empty.
        QTest::newRow("own type") << QStringLiteral("application/x-solvane-test")
                                  << VelSystemClipboard::defaultMaximumReadSize << data << QByteArray("\0\1", 2);
        // A type that is offered with no bytes is a successful read of nothing, distinct from the
        // missing type in the next row.
        QTest::newRow("empty type") << QStringLiteral("application/x-empty")
                                    << VelSystemClipboard::defaultMaximumReadSize << data << QByteArray();
        QTest::newRow("missing type") << QStringLiteral("image/png") << VelSystemClipboard::defaultMaximumReadSize
                                      << int(VelClipboardReadResult::NoSuchType) << QByteArray();
        // An empty type name is answered as a type that does not exist, not as a failure.
        QTest::newRow("no type at all") << QString() << VelSystemClipboard::defaultMaximumReadSize
                                        << int(VelClipboardReadResult::NoSuchType) << QByteArray();
        // The limit counts bytes, not characters: "grün" has four characters but takes five bytes
        // in UTF-8, because ü needs two. A limit of 4 therefore fails, and no partial data comes
        // with the failure.
        QTest::newRow("over the limit") << QStringLiteral("text/plain") << qint64(4)
                                        << int(VelClipboardReadResult::Failed) << QByteArray();
        QTest::newRow("text by its explicit charset, over the limit")
            << QStringLiteral("text/plain;charset=utf-8") << qint64(4) << int(VelClipboardReadResult::Failed)
            << QByteArray();
        // The limit is inclusive: five bytes under a limit of 5 are still delivered.
        QTest::newRow("at the limit") << QStringLiteral("text/plain") << qint64(5) << data << QByteArray("grün");
    }

    void readOwnContent()
    {
        QFETCH(QString, type);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(QByteArray, data);

        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("grün"));
        mime->setData(QStringLiteral("application/x-solvane-test"), QByteArray("\0\1", 2));
        mime->setData(QStringLiteral("application/x-empty"), QByteArray());
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // Set before the read, since the limit that counts is the one in force when read() is
        // called.
        clipboard->setMaximumReadSize(limit);

        // Outlives the context declared after it, so no callback bound to that context can write
        // to a destroyed vector.
        std::vector<VelClipboardReadResult> results;
        QObject context;
        clipboard->read(QClipboard::Clipboard, type, &context, [&results](const VelClipboardReadResult &result) {
            results.push_back(result);
        });
        // Restored before the event loop has delivered anything. The rows with a limit of 4 still
        // expect a failure, so a read must keep the limit it started with; restoring it here also
        // keeps a failing check below from leaving a small limit to later cases.
        clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        // Never from inside read().
        QVERIFY(results.empty());
        // Turns the event loop until the answer arrives; the check before it has shown that read()
        // itself did not call back.
        QTRY_COMPARE(results.size(), size_t(1));
        const VelClipboardReadResult &result = results.front();
        QCOMPARE(int(result.status()), status);
        QCOMPARE(result.data(), data);
        QCOMPARE(result.mode(), QClipboard::Clipboard);
        // The result repeats the type exactly as it was asked for, even where the content was
        // stored under another name or the type does not exist.
        QCOMPARE(result.mimeType(), type);
        // Both sides are booleans: an error text is present exactly when the status is Failed, and
        // empty for Data and NoSuchType.
        QCOMPARE(result.errorString().isEmpty(), status != int(VelClipboardReadResult::Failed));
        // Local content fails only by its size.
        QCOMPARE(result.error(),
                 status == int(VelClipboardReadResult::Failed) ? VelClipboardReadResult::TooLarge
                                                               : VelClipboardReadResult::NoError);
        // Once only.
        QVERIFY(ClipboardTestData::deliverPosted());
        // The posted events have been delivered by now, so a second callback waiting in the queue
        // would have raised the count to 2.
        QCOMPARE(results.size(), size_t(1));
    }

    // An image set by this process reads in the formats it would be served
    // to other clients as: PNG for the toolkit's own image type too.
    void readOwnImage_data()
    {
        QTest::addColumn<QString>("type");
        // The content is set only as an image object, never as PNG bytes, so this row already
        // needs an encoding.
        QTest::newRow("png") << QStringLiteral("image/png");
        QTest::newRow("toolkit image") << QStringLiteral("application/x-qt-image");
    }

    void readOwnImage()
    {
        QFETCH(QString, type);
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        auto *mime = new QMimeData;
        mime->setImageData(image);
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        std::vector<VelClipboardReadResult> results;
        // With a null context the callback is tied to no object's lifetime and must still be
        // called.
        clipboard->read(QClipboard::Clipboard, type, nullptr, [&results](const VelClipboardReadResult &result) {
            results.push_back(result);
        });
        QTRY_COMPARE(results.size(), size_t(1));
        QCOMPARE(results.front().status(), VelClipboardReadResult::Data);
        // These are the first four bytes of the PNG signature. The hex escape ends before the P,
        // which is no hex digit, so the literal is the byte 0x89 followed by three letters.
        QVERIFY(results.front().data().startsWith("\x89PNG"));
        // Naming the format makes the decoder accept PNG alone. As PNG is lossless, the size of 4
        // by 3 and the exact red must survive the round trip.
        const QImage read = QImage::fromData(results.front().data(), "PNG");
        QCOMPARE(read.size(), image.size());
        QCOMPARE(read.pixelColor(0, 0), QColor(Qt::red));
    }

    void readOfEmptyMode()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        clipboard->clear(QClipboard::Clipboard);
        int calls = 0;
        // Starts as Data, the one value that would be wrong here, so the final comparison can pass
        // only if the callback has set it.
        VelClipboardReadResult::Status status = VelClipboardReadResult::Data;
        clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), nullptr,
                        [&](const VelClipboardReadResult &result) {
                            ++calls;
                            status = result.status();
                        });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(status, VelClipboardReadResult::NoSuchType);
    }

    // Many reads at once each get their own answer; a read whose context
    // goes first never calls back, and leaves nothing behind.
    void readsInFlightAndCancelled()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("many"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);

        // Counts the facade's direct children, so that an object which a read parents to the
        // facade and never deletes shows up as a difference.
        const auto pendingReads = [clipboard] {
            return clipboard->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size();
        };
        // A baseline rather than zero, because the facade may have children that belong to no
        // read.
        const int before = pendingReads();
        int delivered = 0;
        int cancelledCalls = 0;
        {
            // Dies at the end of the block, before the event loop has run: the ten reads are
            // started, but none can have been delivered when their context goes.
            QObject gone;
            for (int i = 0; i < 10; ++i) {
                clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), &gone,
                                [&cancelledCalls](const VelClipboardReadResult &) {
                                    ++cancelledCalls;
                                });
            }
        }
        QObject context;
        // Started right after the cancelled ones and without turning the event loop in between, so
        // the hundred are in flight together and the cancellation must not disturb them.
        for (int i = 0; i < 100; ++i) {
            clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), &context,
                            [&delivered](const VelClipboardReadResult &result) {
                                // Only an answer with the right bytes counts, so a wrong or empty
                                // one makes the wait for 100 time out.
                                if (result.data() == "many") {
                                    ++delivered;
                                }
                            });
        }
        QTRY_COMPARE(delivered, 100);
        // Flushes what is still posted before the zero is checked; otherwise a late callback of a
        // cancelled read could go unnoticed.
        QVERIFY(ClipboardTestData::deliverPosted());
        QCOMPARE(cancelledCalls, 0);
        // Polled, because the objects of finished reads may be deleted only in a later turn of the
        // event loop.
        QTRY_COMPARE(pendingReads(), before);
    }

    void defaultResultIsFailure()
    {
        // A result nobody filled in must not pass for a successful read of empty data; the queued
        // delivery in resultIsAGadgetAndAMetaType() also uses this default as its "nothing
        // received yet" state.
        const VelClipboardReadResult result;
        QCOMPARE(result.status(), VelClipboardReadResult::Failed);
        QCOMPARE(result.error(), VelClipboardReadResult::UnknownError);
        QVERIFY(result.data().isNull());
    }

    // A failure always names a cause, and only a failure does, whatever a
    // caller of the constructor passes.
    void resultErrorFollowsStatus_data()
    {
        QTest::addColumn<VelClipboardReadResult::Status>("status");
        QTest::addColumn<VelClipboardReadResult::Error>("given");
        QTest::addColumn<VelClipboardReadResult::Error>("reported");
        // The one row where the given cause comes through unchanged.
        QTest::newRow("failed, cause") << VelClipboardReadResult::Failed << VelClipboardReadResult::OwnerSilent
                                       << VelClipboardReadResult::OwnerSilent;
        // A failure without a cause is turned into UnknownError, so callers can rely on error()
        // being set whenever the status is Failed.
        QTest::newRow("failed, no cause") << VelClipboardReadResult::Failed << VelClipboardReadResult::NoError
                                          << VelClipboardReadResult::UnknownError;
        // In this row and the next the cause is dropped, since the read did not fail: testing
        // error() against NoError then agrees with testing the status.
        QTest::newRow("data, cause") << VelClipboardReadResult::Data << VelClipboardReadResult::TooLarge
                                     << VelClipboardReadResult::NoError;
        QTest::newRow("no such type, cause")
            << VelClipboardReadResult::NoSuchType << VelClipboardReadResult::ConnectionLost
            << VelClipboardReadResult::NoError;
    }

    void resultErrorFollowsStatus()
    {
        QFETCH(VelClipboardReadResult::Status, status);
        QFETCH(VelClipboardReadResult::Error, given);
        QFETCH(VelClipboardReadResult::Error, reported);
        const VelClipboardReadResult result(QClipboard::Clipboard, QStringLiteral("text/plain"), status, QByteArray(),
                                            given);
        QCOMPARE(result.error(), reported);
    }

    // The result is a gadget: its properties and enums are there for QML
    // and for code that inspects it, and it travels in a QVariant and
    // through a queued connection.
    void resultIsAGadgetAndAMetaType()
    {
        QVERIFY(VelSystemClipboard::instance());
        const VelClipboardReadResult result(QClipboard::Selection, QStringLiteral("text/plain"),
                                            VelClipboardReadResult::Failed, QByteArray(),
                                            VelClipboardReadResult::ContentReplaced, QStringLiteral("replaced"));
        const QMetaObject &meta = VelClipboardReadResult::staticMetaObject;
        // Reads a property by name through the meta object, as QML would. An unknown name gives an
        // invalid QVariant, which the value comparisons and the validity check below reject.
        const auto property = [&meta, &result](const char *name) {
            const int index = meta.indexOfProperty(name);
            return index < 0 ? QVariant() : meta.property(index).readOnGadget(&result);
        };
        QCOMPARE(property("status").toInt(), int(VelClipboardReadResult::Failed));
        QCOMPARE(property("error").toInt(), int(VelClipboardReadResult::ContentReplaced));
        QCOMPARE(property("mode").toInt(), int(QClipboard::Selection));
        QCOMPARE(property("mimeType").toString(), QStringLiteral("text/plain"));
        QCOMPARE(property("errorString").toString(), QStringLiteral("replaced"));
        // The result was built with an empty array, so there is no value to compare; a valid
        // QVariant shows that the property exists and can be read.
        QVERIFY(property("data").isValid());
        const QMetaEnum errors = QMetaEnum::fromType<VelClipboardReadResult::Error>();
        // The lookup returns null for a value the meta enum does not know, and the comparison with
        // the name then fails.
        QCOMPARE(QByteArray(errors.valueToKey(VelClipboardReadResult::TooManyOpenFiles)),
                 QByteArray("TooManyOpenFiles"));
        QCOMPARE(QByteArray(QMetaEnum::fromType<VelClipboardReadResult::Status>().valueToKey(
                     VelClipboardReadResult::NoSuchType)),
                 QByteArray("NoSuchType"));

        // The round trip has to preserve the members, not just the type: the cause is read back
        // from the copy.
        const QVariant variant = QVariant::fromValue(result);
        QCOMPARE(variant.value<VelClipboardReadResult>().error(), VelClipboardReadResult::ContentReplaced);
        // Known by name without the caller registering it.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QVERIFY(QMetaType::fromName("VelClipboardReadResult").isValid());
#else
        QVERIFY(QMetaType::type("VelClipboardReadResult") != QMetaType::UnknownType);
#endif

        ResultCarrier carrier;
        // Default constructed, hence UnknownError until the slot assigns the carried result.
        VelClipboardReadResult received;
        connect(
            &carrier, &ResultCarrier::carried, this,
            [&received](const VelClipboardReadResult &r) {
                received = r;
            },
            Qt::QueuedConnection);
        Q_EMIT carrier.carried(result);
        // Still the default right after the emission: the delivery was queued and not a direct
        // call, so the result that arrives next has really been copied through an event.
        QCOMPARE(received.error(), VelClipboardReadResult::UnknownError);
        QTRY_COMPARE(received.error(), VelClipboardReadResult::ContentReplaced);
        QCOMPARE(received.errorString(), QStringLiteral("replaced"));
    }
};

// Runs the test cases with one application object, then checks what the
// facade does before, without and after a GUI application object.
int main(int argc, char **argv)
{
    // Becomes the exit code: the failures that qExec() reports plus those of check(), so zero
    // means that both parts passed.
    int failures = 0;
    // Stands in for QVERIFY, which works only inside a running test function, whereas these checks
    // need moments with no application object. It reports and carries on, so later checks still
    // run.
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };

    // Has to come before any application object is created in this process.
    check(VelSystemClipboard::instance() == nullptr, "no application object gives null");

    {
        // A core application has no clipboard to offer.
        QCoreApplication core(argc, argv);
        // This null answer must not be remembered: the QGuiApplication created further down has to
        // get a facade all the same.
        check(VelSystemClipboard::instance() == nullptr, "a QCoreApplication gives null");
    }

    // Declared outside the block so that it outlives the application object; a QPointer turns null
    // when its object is destroyed, which is how the deletion is observed.
    QPointer<VelSystemClipboard> first;
    {
        QGuiApplication app(argc, argv);
        VelSystemClipboardTest test;
        failures += QTest::qExec(&test, argc, argv);
        // Taken after the test run and while the application still exists, so that the check after
        // the block speaks of the same facade the cases used.
        first = VelSystemClipboard::instance();
        check(!first.isNull(), "the backend exists while the application lives");
    }
    check(first.isNull(), "the backend dies with its application object");
    // Asks again after the facade's deletion: instance() must return null here, not the stale
    // address.
    check(VelSystemClipboard::instance() == nullptr, "no application object after the first one");

    {
        // A second application object in the same process: the facade has to be created anew, with
        // this object as its parent.
        QGuiApplication second(argc, argv);
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        check(clipboard != nullptr, "a new application object gets a backend");
        check(backendOf<QtClipboard>(clipboard) != nullptr, "and it is a QtClipboard");
        check(clipboard && clipboard->parent() == &second, "owned by the new application object");
        // check() does not stop on a failure, so a null facade has to be kept from being
        // dereferenced here.
        if (clipboard) {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("second life"));
            clipboard->setMimeData(mime, QClipboard::Clipboard);
            check(clipboard->text(QClipboard::Clipboard) == QStringLiteral("second life"), "and it works");
        }
    }
    return failures;
}

#include "velsystemclipboardtest.moc"
