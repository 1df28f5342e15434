// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The compositor drops the clipboard's connection of its own (its socket
// closed, or a protocol error): the application carries on, the toolkit's
// connection untouched, and the clipboard connects again, offers its own
// content again and reads the current selections again. Against the test
// compositor, once per data-control protocol.
#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "datacontroltestprotocol.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "solvane_platform_p.h"
#include "testcompositor.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <wayland-client.h>

#include <cstdio>
#include <memory>
#include <vector>

using SolvaneClipboard::WaylandClipboard;

namespace {

int countOf(const QSignalSpy &spy, QClipboard::Mode mode)
{
    int n = 0;
    for (const QList<QVariant> &arguments : spy) {
        n += arguments.at(0).value<QClipboard::Mode>() == mode ? 1 : 0;
    }
    return n;
}

int lossWarnings(const MessageRecorder &messages)
{
    return messages.messages().filter(QStringLiteral("closed the clipboard's connection")).size();
}

QMimeData *textData(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}

} // namespace

class WaylandClipboardReconnectTest : public DataControlProtocolTest
{
    Q_OBJECT
public:
    WaylandClipboardReconnectTest(TestCompositor *compositor, const DataControlTestProtocol &protocol)
        : DataControlProtocolTest(compositor, protocol)
    { }

private:
    // What another data-control client reads of the clipboard.
    QByteArray pasted()
    {
        return PeerProcess::run(QStringLiteral(DATACONTROLPEER),
                                m_protocol.peerArguments()
                                    << QStringLiteral("--paste") << QStringLiteral("text/plain"));
    }

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QClipboard::Mode>(); }

    void cut_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("socket closed") << QStringLiteral("datacontrol cut");
        QTest::newRow("protocol error") << QStringLiteral("datacontrol cut error");
    }

    void cut()
    {
        QFETCH(QString, command);
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer primary foreign-before text/plain")));
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->connection() &&
                backendOf<WaylandClipboard>(clipboard.get())->connection()->isOwn());
        QPointer<QMimeData> own = textData(QStringLiteral("own content"));
        clipboard->setMimeData(own, QClipboard::Clipboard);
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("foreign-before"));
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();

        MessageRecorder messages;
        QSignalSpy changed(clipboard.get(), &VelSystemClipboard::changed);
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(command));

        // Bound again, with a device, and the own content on a new source.
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
        QTRY_COMPARE(countOf(changed, QClipboard::Selection), 1);
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QCOMPARE(lossWarnings(messages), 1);
        QCOMPARE(messages.categories().at(messages.messages().indexOf(
                     messages.messages().filter(QStringLiteral("closed the clipboard's connection")).first())),
                 QStringLiteral("solvane"));
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->connection() &&
                backendOf<WaylandClipboard>(clipboard.get())->connection()->isOwn());
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);

        // The own content was still this process's: offered again, no change.
        QCOMPARE(countOf(changed, QClipboard::Clipboard), 0);
        QVERIFY(!own.isNull());
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), own.data());
        const QStringList requests = m_compositor->records().filter(QStringLiteral("request ") + m_protocol.prefix);
        QCOMPARE(requests.filter(QStringLiteral("manager_v1 get_data_device")).size(), 1);
        QCOMPARE(requests.filter(QStringLiteral("manager_v1 create_data_source")).size(), 1);
        QCOMPARE(requests.filter(QStringLiteral("device_v1 set_selection source ")).size(), 1);
        QCOMPARE(pasted(), QByteArray("own content"));

        // The foreign content is read again, through the new connection.
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("foreign-before"));
        clipboard.reset();
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);
    }

    // Foreign content set while the connection is down, or just after: it is
    // what the clipboard reads, with a change.
    void foreignSetMeanwhile()
    {
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer clipboard foreign-old text/plain")));
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign-old"));
        QSignalSpy changed(clipboard.get(), &VelSystemClipboard::changed);
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol cut")));
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer clipboard foreign-new text/plain")));
        QTRY_COMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign-new"));
        QVERIFY(countOf(changed, QClipboard::Clipboard) >= 1);
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
    }

    // The application deletes the clipboard from a slot of the change that
    // follows connecting again: the clipboard goes, and the rest of the
    // reconnect leaves it alone.
    void deletedInTheChangeAfterReconnecting()
    {
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer clipboard foreign-old text/plain")));
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer primary foreign-old text/plain")));
        QPointer<VelSystemClipboard> clipboard =
            VelSystemClipboardPrivate::create(std::make_unique<WaylandClipboard>(nullptr), nullptr);
        QVERIFY(backendOf<WaylandClipboard>(clipboard.data())->connection() &&
                backendOf<WaylandClipboard>(clipboard.data())->connection()->isOwn());
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign-old"));
        bool deleted = false;
        connect(clipboard.data(), &VelSystemClipboard::changed, this, [&clipboard, &deleted] {
            delete clipboard.data();
            deleted = true;
        });
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol cut")));
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
        QTRY_VERIFY(deleted);
        QVERIFY(clipboard.isNull());
        QVERIFY(m_compositor->sync());
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);
    }

    // A read waiting for a silent owner when the connection goes fails
    // with the connection, by that reason, rather than after the silence
    // limit (set out of reach here, so that the reason alone tells which
    // came first); the next read runs on the new connection.
    void readInFlightFailsWithItsConnection()
    {
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.ownerSilenceMs = TestTimeouts::patientMs;
        });
        QStringList arguments;
        if (m_protocol.row == QLatin1String("ext")) {
            arguments << QStringLiteral("--ext");
        }
        arguments << QStringLiteral("--behaviour") << QStringLiteral("silent") << QStringLiteral("text/plain");
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(QStringLiteral(DATACONTROLPEER), arguments);
        QVERIFY(QTest::qWaitFor(
            [&owner] {
                return owner.canReadLine();
            },
            20000));
        QCOMPARE(owner.readLine(), QByteArray("ready\n"));

        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->connection() &&
                backendOf<WaylandClipboard>(clipboard.get())->connection()->isOwn());
        std::vector<VelClipboardReadResult> results;
        QObject context;
        clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), &context,
                        [&results](const VelClipboardReadResult &result) {
                            results.push_back(result);
                        });
        // The owner was asked, and keeps silent.
        QVERIFY(QTest::qWaitFor(
            [&owner] {
                return owner.canReadLine();
            },
            5000));
        QCOMPARE(owner.readLine(), QByteArray("send text/plain\n"));

        QVERIFY(m_compositor->command(QStringLiteral("datacontrol cut")));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), size_t(1), 60000);
        QCOMPARE(results.front().status(), VelClipboardReadResult::Failed);
        QCOMPARE(results.front().error(), VelClipboardReadResult::ConnectionLost);
        owner.terminate();
        owner.waitForFinished();
    }

    // Where no connection of its own to the toolkit's compositor can be
    // opened, data-control runs on the toolkit's connection, with one warning.
    void toolkitConnectionWithoutOneOfItsOwn_data()
    {
        QTest::addColumn<bool>("otherCompositor");
        QTest::newRow("no such socket") << false;
        QTest::newRow("another compositor") << true;
    }

    void toolkitConnectionWithoutOneOfItsOwn()
    {
        QFETCH(bool, otherCompositor);
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        // start() points WAYLAND_DISPLAY at the other compositor.
        TestCompositor other;
        if (otherCompositor) {
            QVERIFY(other.start(m_protocol.globals));
        } else {
            qputenv("WAYLAND_DISPLAY", "solvane-no-such-socket");
        }
        MessageRecorder messages;
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        qputenv("WAYLAND_DISPLAY", display);
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->connection());
        QVERIFY(!backendOf<WaylandClipboard>(clipboard.get())->connection()->isOwn());
        QCOMPARE(messages.messages().filter(QStringLiteral("cannot open a connection of its own")).size(), 1);
        clipboard->setMimeData(textData(QStringLiteral("on the toolkit's connection")), QClipboard::Clipboard);
        QCOMPARE(pasted(), QByteArray("on the toolkit's connection"));
        if (otherCompositor) {
            QCOMPARE(other.records().filter(QStringLiteral("bind ")), QStringList());
        }
        clipboard.reset();
    }

    // A connection dropped again soon after it was opened: no second
    // warning; the toolkit clipboard serves until the delayed attempt, which
    // connects again.
    void droppedAgainBacksOff()
    {
        // "Soon" however slowly the machine runs the test.
        const TestTimeouts timeouts([](SolvaneClipboard::ClipboardTimeouts &t) {
            t.stableConnectionMs = TestTimeouts::patientMs;
        });
        MessageRecorder messages;
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QPointer<QMimeData> own = textData(QStringLiteral("own, twice cut"));
        clipboard->setMimeData(own, QClipboard::Clipboard);
        QVERIFY(m_compositor->sync());
        QSignalSpy changed(clipboard.get(), &VelSystemClipboard::changed);
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol cut")));
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QCOMPARE(countOf(changed, QClipboard::Clipboard), 0);

        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol cut")));
        // Meanwhile the toolkit's: the own content went, with a change.
        QTRY_COMPARE(countOf(changed, QClipboard::Clipboard), 1);
        QVERIFY(own.isNull());
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), QGuiApplication::clipboard()->mimeData());
        // Then connected again.
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
        QTRY_VERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QCOMPARE(lossWarnings(messages), 1);
        QCOMPARE(wl_display_get_error(SolvanePlatform::waylandDisplay()), 0);

        // And data-control serves again.
        clipboard->setMimeData(textData(QStringLiteral("after the back-off")), QClipboard::Clipboard);
        QCOMPARE(pasted(), QByteArray("after the back-off"));
    }
};

int main(int argc, char **argv)
{
    return execDataControlProtocolTest<WaylandClipboardReconnectTest>(argc, argv);
}

#include "waylandclipboardreconnecttest.moc"
