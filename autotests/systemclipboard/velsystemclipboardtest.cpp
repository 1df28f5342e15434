// The clipboard facade's choice of backend and its life with the application
// object, on the offscreen platform.
#include "messagerecorder.h"
#include "peerprocess.h"
#include "qtclipboard_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include <memory>

// The cases share the one clipboard of the application object that main() creates, so content left
// by one case is still there in the next. Each case therefore sets or clears what it relies on.
class VelSystemClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The signal spy stores the mode as a QVariant, which needs the type to be known before the
    // spy is made.
    void initTestCase() { qRegisterMetaType<QClipboard::Mode>(); }

    void nonWaylandPlatformGetsQtClipboard()
    {
        // Stands before the first instance() call under this application object, so that a warning
        // given while the backend is chosen is caught as well.
        MessageRecorder recorder;
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QVERIFY(clipboard);
        QVERIFY(qobject_cast<QtClipboard *>(clipboard));
        // Being a child of the application object ties the backend's life to it, which main()
        // checks once that object is gone.
        QCOMPARE(clipboard->parent(), QCoreApplication::instance());
        QCOMPARE(VelSystemClipboard::instance(), clipboard);
        QVERIFY(recorder.messages().isEmpty());
    }

    void textOfEmptyModeIsEmpty()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        clipboard->clear(QClipboard::Clipboard);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QString());
        // The offscreen clipboard has no find buffer at all: null data.
        QCOMPARE(clipboard->mimeData(QClipboard::FindBuffer), nullptr);
        // The text must come out empty although there is no data object to ask.
        QCOMPARE(clipboard->text(QClipboard::FindBuffer), QString());
    }

    void forwardsToToolkitClipboard()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QSignalSpy changed(clipboard, &VelSystemClipboard::changed);
        // Never deleted here, as the clipboard takes ownership. The checks below compare pointers,
        // so the very same object has to reach the toolkit, not a copy.
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("through the facade"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        QCOMPARE(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), mime);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("through the facade"));
        // Reading needs no mutable clipboard.
        const VelSystemClipboard *constClipboard = clipboard;
        QCOMPARE(constClipboard->text(QClipboard::Clipboard), QStringLiteral("through the facade"));
        // One change made through the facade must be announced once. The count is read without
        // running an event loop, so the signal has to arrive during the call itself.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QClipboard::Mode>(), QClipboard::Clipboard);

        // Set directly on the toolkit clipboard: re-emitted with the same mode.
        QGuiApplication::clipboard()->setText(QStringLiteral("directly"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<QClipboard::Mode>(), QClipboard::Clipboard);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("directly"));

        clipboard->clear(QClipboard::Clipboard);
        // Clearing counts as a change too, the third after the two texts.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QString());
    }
};

// Runs the test cases with one application object, then checks what the
// facade does before, without and after a GUI application object.
int main(int argc, char **argv)
{
    int failures = 0;
    // Prints and counts a failure without stopping, so the later lifetime checks still run. The
    // total, together with the failures of the test cases, becomes the exit status.
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };

    check(VelSystemClipboard::instance() == nullptr, "no application object gives null");

    {
        // A core application has no clipboard to offer.
        QCoreApplication core(argc, argv);
        check(VelSystemClipboard::instance() == nullptr, "a QCoreApplication gives null");
    }

    // Outlives the application object below on purpose. A QPointer turns null when its object is
    // destroyed, so the check after the block never touches a dangling pointer.
    QPointer<VelSystemClipboard> first;
    {
        QGuiApplication app(argc, argv);
        VelSystemClipboardTest test;
        failures += QTest::qExec(&test, argc, argv);
        first = VelSystemClipboard::instance();
        check(!first.isNull(), "the backend exists while the application lives");
    }
    check(first.isNull(), "the backend dies with its application object");
    // A pointer remembered from the first application object must not be handed out again.
    check(VelSystemClipboard::instance() == nullptr, "no application object after the first one");

    {
        QGuiApplication second(argc, argv);
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        check(clipboard != nullptr, "a new application object gets a backend");
        check(qobject_cast<QtClipboard *>(clipboard) != nullptr, "and it is a QtClipboard");
        // As a failed check does not stop the run, the pointer may be null here and is tested
        // before each use.
        check(clipboard && clipboard->parent() == &second, "owned by the new application object");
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
