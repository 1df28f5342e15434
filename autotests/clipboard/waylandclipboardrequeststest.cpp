// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The exact requests of the Wayland clipboard, against the test compositor,
// which records every request; once per data-control protocol it offers.
#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "datacontrolobjects_p.h"
#include "datacontrolprotocol_p.h"
#include "datacontroltestprotocol.h"
#include "peerprocess.h"
#include "testcompositor.h"
#include "testtimeouts.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

using SolvaneClipboard::WaylandClipboard;

namespace {

class PlainWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::darkYellow);
    }
};

QMimeData *textData(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// Qt 5.15's Wayland clipboard never deletes the data it is given. Data that
// ends up there stays reachable from here, so that the sanitizer build's leak
// checker reports leaks of this library, not that one.
QList<QMimeData *> *const s_toolkitData = new QList<QMimeData *>;

QMimeData *toolkitBoundData(const QString &text)
{
    QMimeData *mime = textData(text);
    s_toolkitData->append(mime);
    return mime;
}

int countOf(const QSignalSpy &spy, QClipboard::Mode mode)
{
    int n = 0;
    for (const QList<QVariant> &arguments : spy) {
        n += arguments.at(0).value<QClipboard::Mode>() == mode ? 1 : 0;
    }
    return n;
}

// The image types a source offers besides the data's own formats.
QStringList writerImageTypes()
{
    QStringList types;
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray &format : formats) {
        types.append(QStringLiteral("image/") + QString::fromLatin1(format).toLower());
    }
    types.move(types.indexOf(QStringLiteral("image/png")), 0);
    return types;
}

// Stops a process (SIGSTOP), or watches one that stops itself, until
// resume(). Should a call under test wait for the stopped process for good,
// a watchdog resumes it after a minute, so that the test fails instead of
// hanging; resume() tells whether it had to.
class StoppedProcess
{
public:
    enum Stop { StopNow, StopsItself };
    explicit StoppedProcess(qint64 pid, Stop stop = StopNow) : m_pid(pid_t(pid))
    {
        if (stop == StopNow) {
            ::kill(m_pid, SIGSTOP);
        }
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_resumed.wait_for(lock, std::chrono::minutes(1), [this] {
                    return m_done;
                })) {
                m_watchdogFired = true;
                ::kill(m_pid, SIGCONT);
            }
        });
    }
    ~StoppedProcess() { resume(); }
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

    // Lets the process go on; true if the watchdog had to.
    bool resume()
    {
        if (m_watchdog.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_done = true;
            }
            m_resumed.notify_all();
            m_watchdog.join();
            ::kill(m_pid, SIGCONT);
        }
        return m_watchdogFired;
    }

private:
    pid_t m_pid;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_done = false;
    bool m_watchdogFired = false;
};

// The next line the process prints, without its end; empty if it
// printed none within a minute.
QByteArray readLineOf(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(60000)) {
            return QByteArray();
        }
    }
    return process.readLine().trimmed();
}

} // namespace

class WaylandClipboardRequestsTest : public DataControlProtocolTest
{
    Q_OBJECT
public:
    WaylandClipboardRequestsTest(TestCompositor *compositor, const DataControlTestProtocol &protocol)
        : DataControlProtocolTest(compositor, protocol)
    { }

private:
    // An interface name of the bound protocol: dc("device_v1").
    QString dc(const QString &rest) const { return m_protocol.prefix + rest; }
    VelSystemClipboard *m_clipboard = nullptr;

    // The data-control requests recorded since the last clearRecords(),
    // without the source's offer requests unless withOffers.
    QStringList requests(bool withOffers = false)
    {
        if (!m_compositor->sync()) {
            return {QStringLiteral("sync failed")};
        }
        QStringList lines;
        const QStringList records = m_compositor->records();
        for (const QString &line : records) {
            if (!line.startsWith(QStringLiteral("request ") + dc(QString()))) {
                continue;
            }
            if (!withOffers && line.startsWith(QStringLiteral("request ") + dc(QStringLiteral("source_v1 offer ")))) {
                continue;
            }
            lines.append(line.mid(int(qstrlen("request "))));
        }
        return lines;
    }

    // The types the source with the given id offered.
    QStringList offeredTypes(const QString &id)
    {
        QStringList types;
        const QString prefix = dc(QStringLiteral("source_v1 offer id ")) + id + QLatin1Char(' ');
        const QStringList lines = requests(true);
        for (const QString &line : lines) {
            if (line.startsWith(prefix)) {
                types.append(line.mid(prefix.size()));
            }
        }
        return types;
    }

    QString createdId(const QStringList &lines) const
    {
        for (const QString &line : lines) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^") + dc(QStringLiteral("manager_v1 create_data_source id (\\d+)$")))
                    .match(line);
            if (match.hasMatch()) {
                return match.captured(1);
            }
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        // The compositor held content before this process connected: it is
        // there as soon as instance() returns, and its arrival is no change.
        m_clipboard = VelSystemClipboard::instance();
        auto *wayland = backendOf<WaylandClipboard>(m_clipboard);
        QVERIFY(wayland);
        QVERIFY(wayland->connection() && wayland->connection()->manager());
        const char *managerName = wayland->connection()->manager()->protocol().managerName;
        QVERIFY(m_protocol.bound.startsWith(QStringLiteral("bind ") + QLatin1String(managerName)));
        QSignalSpy changedAtStart(m_clipboard, &VelSystemClipboard::changed);
        QCOMPARE(m_clipboard->text(QClipboard::Clipboard), QStringLiteral("at-start"));
        QCOMPARE(m_clipboard->text(QClipboard::Selection), QStringLiteral("primary-at-start"));
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QCOMPARE(changedAtStart.count(), 0);
        QVERIFY(m_compositor->waitForRecord(m_protocol.bound));
        QVERIFY(requests().filter(dc(QStringLiteral("manager_v1 get_data_device"))).size() == 1);
        if (!m_protocol.leftAlone.isEmpty()) {
            QCOMPARE(m_compositor->records().filter(m_protocol.leftAlone), QStringList());
        }
        PeerProcess::settle();
    }

    // Records start empty, with the reactions to the previous test done.
    void init()
    {
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();
    }

    void replacementDestroysPreviousSource_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("setRequest");
        QTest::newRow("clipboard") << QClipboard::Clipboard << QStringLiteral("set_selection");
        QTest::newRow("primary") << QClipboard::Selection << QStringLiteral("set_primary_selection");
    }

    void replacementDestroysPreviousSource()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, setRequest);
        const QString device = dc(QStringLiteral("device_v1 ")) + setRequest + QStringLiteral(" source ");

        QPointer<QMimeData> first = textData(QStringLiteral("first"));
        m_clipboard->setMimeData(first, mode);
        const QStringList firstRequests = requests();
        const QString firstId = createdId(firstRequests);
        QVERIFY(!firstId.isEmpty());
        QCOMPARE(firstRequests.filter(QStringLiteral("source_v1 destroy")), QStringList());
        QVERIFY(firstRequests.contains(device + firstId));

        QStringList previousIds {firstId};
        QList<QPointer<QMimeData>> previousData {first};
        for (int i = 0; i < 2; ++i) {
            m_compositor->clearRecords();
            QPointer<QMimeData> next = textData(QStringLiteral("next %1").arg(i));
            m_clipboard->setMimeData(next, mode);
            QCOMPARE(m_clipboard->mimeData(mode), next.data());
            // The replaced source serves on until the compositor cancels it
            // (a reader may have asked it just before); then it goes, and
            // the replaced data with it.
            QVERIFY(!previousData.last().isNull());
            QTRY_VERIFY(previousData.last().isNull());

            QStringList lines = requests();
            lines.removeAll(dc(QStringLiteral("offer_v1 destroy")));
            const QString id = createdId(lines);
            QVERIFY(!id.isEmpty());
            // The new source is set before the replaced one is destroyed, so
            // the selection is never empty in between.
            QCOMPARE(lines,
                     QStringList({dc(QStringLiteral("manager_v1 create_data_source id ")) + id, device + id,
                                  dc(QStringLiteral("source_v1 destroy id ")) + previousIds.last()}));
            previousIds.append(id);
            previousData.append(next);
        }
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("next 1"));
    }

    void offeredTypes_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("withCustom");
        QTest::newRow("text") << true << false << false;
        QTest::newRow("image") << false << true << false;
        QTest::newRow("image and text") << true << true << false;
        QTest::newRow("custom type and text") << true << false << true;
        QTest::newRow("custom type only") << false << false << true;
    }

    void offeredTypes()
    {
        QFETCH(bool, withText);
        QFETCH(bool, withImage);
        QFETCH(bool, withCustom);

        auto *mime = new QMimeData;
        if (withCustom) {
            mime->setData(QStringLiteral("application/x-solvane-test"), "custom");
        }
        if (withText) {
            mime->setText(QStringLiteral("text"));
        }
        if (withImage) {
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::red);
            mime->setImageData(image);
        }
        const QStringList formats = mime->formats();
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);

        QStringList expected = formats;
        if (withText) {
            expected.append(QStringLiteral("text/plain;charset=utf-8"));
        }
        if (withImage) {
            const QStringList imageTypes = writerImageTypes();
            for (const QString &type : imageTypes) {
                if (!formats.contains(type)) {
                    expected.append(type);
                }
            }
        }
        const QString id = createdId(requests());
        QVERIFY(!id.isEmpty());
        QCOMPARE(offeredTypes(id), expected);
        if (withImage) {
            QCOMPARE(expected.at(formats.size() + (withText ? 1 : 0)), QStringLiteral("image/png"));
        }
    }

    void foreignOffer_data() { replacementDestroysPreviousSource_data(); }

    void foreignOffer()
    {
        QFETCH(QClipboard::Mode, mode);
        const QString modeWord =
            mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);

        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer ") + modeWord +
                                      QStringLiteral(" from-the-compositor text/plain;charset=utf-8")));
        QTRY_COMPARE(countOf(changed, mode), 1);
        const QMimeData *mime = m_clipboard->mimeData(mode);
        QVERIFY(mime);
        QCOMPARE(mime->formats(), QStringList {QStringLiteral("text/plain;charset=utf-8")});
        QVERIFY(mime->hasFormat(QStringLiteral("text/plain")));
        QVERIFY(!mime->hasFormat(QStringLiteral("text/html")));
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("from-the-compositor"));
        QCOMPARE(requests(), QStringList {dc(QStringLiteral("offer_v1 receive text/plain;charset=utf-8"))});

        // A type neither listed nor convertible sends nothing.
        m_compositor->clearRecords();
        QCOMPARE(mime->data(QStringLiteral("text/html")), QByteArray());
        QCOMPARE(requests(), QStringList());

        // Emptied: the offer is destroyed, nothing is left, and it is a change.
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol clear ") + modeWord));
        QTRY_COMPARE(countOf(changed, mode), 2);
        QCOMPARE(m_clipboard->mimeData(mode), nullptr);
        QCOMPARE(requests(), QStringList {dc(QStringLiteral("offer_v1 destroy"))});
        QCOMPARE(changed.count(), 2);
    }

    // Foreign content is asked of its owner once per offer and type, by
    // mimeData() and read() alike; a new offer is asked anew.
    void foreignContentIsAskedForOnce_data() { replacementDestroysPreviousSource_data(); }

    void foreignContentIsAskedForOnce()
    {
        QFETCH(QClipboard::Mode, mode);
        const QString modeWord =
            mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
        const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
        const QString receive = dc(QStringLiteral("offer_v1 receive ")) + utf8;
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer ") + modeWord + QStringLiteral(" kept ") +
                                      utf8 + QStringLiteral(" text/html")));
        QTRY_COMPARE(countOf(changed, mode), 1);
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();

        const QMimeData *mime = m_clipboard->mimeData(mode);
        QVERIFY(mime);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(mime->text(), QStringLiteral("kept"));
        }
        QCOMPARE(mime->data(utf8), QByteArray("kept"));
        QByteArray readBytes;
        bool readDone = false;
        m_clipboard->read(mode, utf8, this, [&](const VelClipboardReadResult &result) {
            readBytes = result.data();
            readDone = true;
        });
        QTRY_VERIFY(readDone);
        QCOMPARE(readBytes, QByteArray("kept"));
        // Another type is another request, also made once.
        QCOMPARE(mime->data(QStringLiteral("text/html")), QByteArray("kept"));
        QCOMPARE(mime->data(QStringLiteral("text/html")), QByteArray("kept"));
        QCOMPARE(requests(), QStringList({receive, dc(QStringLiteral("offer_v1 receive text/html"))}));

        QVERIFY(
            m_compositor->command(QStringLiteral("datacontrol offer ") + modeWord + QStringLiteral(" fresh ") + utf8));
        QTRY_COMPARE(countOf(changed, mode), 2);
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        m_compositor->clearRecords();
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("fresh"));
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("fresh"));
        QCOMPARE(requests(), QStringList {receive});
    }

    // A compositor that stops answering holds setMimeData() only as long as
    // the limit of a round trip on the toolkit's connection: the content is
    // this process's all the same, and the compositor gets it once it
    // answers again.
    void setMimeDataOnAStoppedCompositor()
    {
        const TestTimeouts quick([](SolvaneClipboard::ClipboardTimeouts &timeouts) {
            timeouts.toolkitRoundTripMs = TestTimeouts::shortMs;
        });
        QPointer<QMimeData> mime = textData(QStringLiteral("set while stopped"));
        StoppedProcess stopped(m_compositor->processId());
        m_clipboard->setMimeData(mime, QClipboard::Clipboard);
        QVERIFY2(!stopped.resume(), "setMimeData() waited for the stopped compositor");
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), mime.data());
        const QStringList lines = requests();
        const QString id = createdId(lines);
        QVERIFY(!id.isEmpty());
        QVERIFY(lines.contains(dc(QStringLiteral("device_v1 set_selection source ")) + id));
    }

    // The same while the clipboard is built: the compositor answers the
    // data-control set-up, then stops before the focus watcher's first round
    // trip on the toolkit's connection. The constructor returns all the
    // same, with data-control working and the focus not watched: content set
    // stays a data-control source. The clipboard is built in an application
    // of its own, where the watcher's set-up is the application's first seat
    // tracker set-up (here the clipboard of initTestCase() made it).
    void constructionOnACompositorThatStops()
    {
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol stop-after-device")));
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        {
            StoppedProcess stopped(m_compositor->processId(), StoppedProcess::StopsItself);
            client.start(QStringLiteral(FIRSTSETUPCLIPBOARD), {QString::number(TestTimeouts::shortMs)});
            QVERIFY(client.waitForStarted());
            const QByteArray constructed = readLineOf(client);
            QVERIFY2(!stopped.resume(), "the constructor waited for the stopped compositor");
            QCOMPARE(constructed, QByteArray("constructed valid"));
        }
        QVERIFY(m_compositor->waitForRecord(QStringLiteral("stopped before get_registry")));
        m_compositor->clearRecords();
        client.write("set\n");
        QCOMPARE(readLineOf(client), QByteArray("owned"));
        QTRY_VERIFY(requests().contains(dc(QStringLiteral("device_v1 set_selection source ")) + createdId(requests())));
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished());
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
    }

    void ownContentEchoIsNoChange_data() { replacementDestroysPreviousSource_data(); }

    void ownContentEchoIsNoChange()
    {
        QFETCH(QClipboard::Mode, mode);
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        QMimeData *mime = textData(QStringLiteral("own"));
        m_clipboard->setMimeData(mime, mode);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(countOf(changed, mode), 1);
        // The compositor names an offer for the own source: stored, no signal.
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_clipboard->mimeData(mode), mime);
    }

    void clearRequests_data() { replacementDestroysPreviousSource_data(); }

    void clearRequests()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, setRequest);
        m_clipboard->setMimeData(textData(QStringLiteral("to clear")), mode);
        const QString id = createdId(requests());
        QVERIFY(!id.isEmpty());

        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        m_compositor->clearRecords();
        m_clipboard->clear(mode);
        // clear() itself says nothing; the compositor's empty selection does.
        QCOMPARE(changed.count(), 0);
        QStringList lines = requests();
        lines.removeAll(dc(QStringLiteral("offer_v1 destroy")));
        // Destroying the source empties the selection only while it is ours.
        QCOMPARE(lines, QStringList({dc(QStringLiteral("source_v1 destroy id ")) + id}));
        QTRY_COMPARE(countOf(changed, mode), 1);
        QCOMPARE(m_clipboard->mimeData(mode), nullptr);
    }

    // clear() gives up own content only: a foreign selection gets no request.
    void clearLeavesForeignSelection_data() { replacementDestroysPreviousSource_data(); }

    void clearLeavesForeignSelection()
    {
        QFETCH(QClipboard::Mode, mode);
        const QString modeWord =
            mode == QClipboard::Clipboard ? QStringLiteral("clipboard") : QStringLiteral("primary");
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer ") + modeWord +
                                      QStringLiteral(" foreign-kept text/plain")));
        QTRY_COMPARE(m_clipboard->text(mode), QStringLiteral("foreign-kept"));
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();
        m_clipboard->clear(mode);
        QCOMPARE(requests(), QStringList());
        QCOMPARE(m_clipboard->text(mode), QStringLiteral("foreign-kept"));
    }

    void findBufferDeletesData()
    {
        QSignalSpy changed(m_clipboard, &VelSystemClipboard::changed);
        QPointer<QMimeData> mime = textData(QStringLiteral("find"));
        m_clipboard->setMimeData(mime, QClipboard::FindBuffer);
        QVERIFY(mime.isNull());
        QCOMPARE(m_clipboard->mimeData(QClipboard::FindBuffer), nullptr);
        // No protocol has a find buffer: nothing is sent.
        QCOMPARE(requests(), QStringList());
        QCOMPARE(changed.count(), 0);
    }

    void destructionOrder()
    {
        // A second backend of its own, destroyed while the test watches.
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        clipboard->setMimeData(textData(QStringLiteral("clipboard")), QClipboard::Clipboard);
        const QString clipboardId = createdId(requests());
        m_compositor->clearRecords();
        clipboard->setMimeData(textData(QStringLiteral("primary")), QClipboard::Selection);
        const QString primaryId = createdId(requests());
        QVERIFY(!clipboardId.isEmpty());
        QVERIFY(!primaryId.isEmpty());
        // Let the device take the compositor's offers for both own sources.
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();

        m_compositor->clearRecords();
        clipboard.reset();
        const QStringList lines = requests();
        QVERIFY2(lines.size() >= 6, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.at(0).startsWith(dc(QStringLiteral("device_v1 destroy id "))));
        // After these, only the other backend's reactions: it drops its offers
        // of the withdrawn selections.
        for (const QString &line : lines.mid(6)) {
            QCOMPARE(line, dc(QStringLiteral("offer_v1 destroy")));
        }
        QCOMPARE(lines.mid(1, 5),
                 QStringList(
                     {dc(QStringLiteral("offer_v1 destroy")), dc(QStringLiteral("source_v1 destroy id ")) + primaryId,
                      dc(QStringLiteral("offer_v1 destroy")), dc(QStringLiteral("source_v1 destroy id ")) + clipboardId,
                      dc(QStringLiteral("manager_v1 destroy"))}));
    }

    void handOverOnFocus()
    {
        QClipboard *toolkit = QGuiApplication::clipboard();
        QPointer<QMimeData> clipboardData = toolkitBoundData(QStringLiteral("clipboard before focus"));
        QPointer<QMimeData> primaryData = textData(QStringLiteral("primary before focus"));
        m_clipboard->setMimeData(clipboardData, QClipboard::Clipboard);
        const QString clipboardId = createdId(requests());
        m_compositor->clearRecords();
        m_clipboard->setMimeData(primaryData, QClipboard::Selection);
        const QString primaryId = createdId(requests());
        QVERIFY(!clipboardId.isEmpty());
        QVERIFY(!primaryId.isEmpty());

        PlainWindow window;
        window.setTitle(QStringLiteral("handover"));
        window.resize(100, 60);
        window.show();
        QVERIFY(m_compositor->waitForRecord(QStringLiteral("window 0 title handover")));
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("focus handover")));
        QTRY_VERIFY(toolkit->ownsClipboard());
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), clipboardData.data());
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), clipboardData.data());

        // This compositor gives the toolkit no primary selection, so the
        // primary content stays a data-control source instead of being lost.
        QVERIFY(!toolkit->supportsSelection());
        QVERIFY(!primaryData.isNull());
        QCOMPARE(m_clipboard->mimeData(QClipboard::Selection), primaryData.data());

        // The data-control source serves on until the compositor replaces
        // it, which this one never does for the toolkit's selection: nothing
        // is sent.
        QCOMPARE(requests(), QStringList());
        QVERIFY(!clipboardData.isNull());

        // With focus the content goes to the toolkit and, until it is
        // confirmed, to a data-control source; a further enter moves nothing.
        m_compositor->clearRecords();
        QPointer<QMimeData> focused = toolkitBoundData(QStringLiteral("with focus"));
        m_clipboard->setMimeData(focused, QClipboard::Clipboard);
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), focused.data());
        QCOMPARE(m_clipboard->mimeData(QClipboard::Clipboard), focused.data());
        QStringList focusedRequests = requests();
        focusedRequests.removeAll(dc(QStringLiteral("offer_v1 destroy")));
        const QString focusedId = createdId(focusedRequests);
        QVERIFY(!focusedId.isEmpty());
        QCOMPARE(focusedRequests,
                 QStringList({dc(QStringLiteral("manager_v1 create_data_source id ")) + focusedId,
                              dc(QStringLiteral("device_v1 set_selection source ")) + focusedId,
                              dc(QStringLiteral("source_v1 destroy id ")) + clipboardId}));
        m_compositor->clearRecords();
        QVERIFY(m_compositor->command(QStringLiteral("unfocus")));
        QVERIFY(m_compositor->command(QStringLiteral("focus handover")));
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
        QStringList after = requests();
        after.removeAll(dc(QStringLiteral("offer_v1 destroy")));
        QCOMPARE(after, QStringList());
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), focused.data());
    }
};

int main(int argc, char **argv)
{
    TestCompositor compositor;
    const DataControlTestProtocol *protocol = startDataControlTestCompositor(compositor);
    if (!protocol) {
        return 1;
    }
    if (!compositor.command(QStringLiteral("datacontrol offer clipboard at-start text/plain;charset=utf-8")) ||
        !compositor.command(QStringLiteral("datacontrol offer primary primary-at-start text/plain;charset=utf-8"))) {
        return 1;
    }
    // Raster windows need no EGL; this keeps Mesa's driver out of the process.
    qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    QGuiApplication app(argc, argv);
    WaylandClipboardRequestsTest test(&compositor, *protocol);
    return QTest::qExec(&test, argc, argv);
}

#include "waylandclipboardrequeststest.moc"
