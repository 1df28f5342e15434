// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A data-control global of version 1 has no primary selection: the Wayland
// clipboard keeps primary content to itself and never sends the primary
// requests. Against the test compositor, which records every request.
#include "clipboardbackendaccess.h"
#include "peerprocess.h"
#include "testcompositor.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using SolvaneClipboard::WaylandClipboard;

class WaylandClipboardVersion1Test : public QObject
{
    Q_OBJECT
public:
    explicit WaylandClipboardVersion1Test(TestCompositor *compositor) : m_compositor(compositor) { }

private:
    TestCompositor *m_compositor;

    QStringList dataControlRequests()
    {
        if (!m_compositor->sync()) {
            return {QStringLiteral("sync failed")};
        }
        QStringList lines;
        const QStringList records = m_compositor->records();
        for (const QString &line : records) {
            if (line.startsWith(QLatin1String("request zwlr_data_control_")) &&
                !line.startsWith(QLatin1String("request zwlr_data_control_source_v1 offer "))) {
                lines.append(line.mid(int(qstrlen("request "))));
            }
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QVERIFY(backendOf<WaylandClipboard>(VelSystemClipboard::instance()));
        QVERIFY(m_compositor->waitForRecord(QStringLiteral("bind zwlr_data_control_manager_v1 1")));
        // The device's first, empty selection event.
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();
    }

    void primaryStaysLocal()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QSignalSpy changed(clipboard, &VelSystemClipboard::changed);
        m_compositor->clearRecords();

        QPointer<QMimeData> mime = new QMimeData;
        mime->setText(QStringLiteral("primary, version 1"));
        clipboard->setMimeData(mime, QClipboard::Selection);
        QCOMPARE(clipboard->mimeData(QClipboard::Selection), mime.data());
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("primary, version 1"));

        // No source: there is nothing the compositor could announce it with.
        QCOMPARE(dataControlRequests(), QStringList());
        PeerProcess::settle();
        QCOMPARE(changed.count(), 0);

        // Clearing drops it without a request, and the data goes with it.
        m_compositor->clearRecords();
        clipboard->clear(QClipboard::Selection);
        QVERIFY(mime.isNull());
        QCOMPARE(clipboard->mimeData(QClipboard::Selection), nullptr);
        QCOMPARE(dataControlRequests(), QStringList());
        QCOMPARE(changed.count(), 0);
    }

    void clipboardStillWorks()
    {
        VelSystemClipboard *clipboard = VelSystemClipboard::instance();
        QSignalSpy changed(clipboard, &VelSystemClipboard::changed);
        m_compositor->clearRecords();
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("clipboard, version 1"));
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(
            dataControlRequests().filter(QStringLiteral("zwlr_data_control_device_v1 set_selection source ")).size(),
            1);

        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer clipboard foreign text/plain")));
        QTRY_COMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign"));
    }

    void neverAPrimaryRequest()
    {
        // Across the whole run, including the start-up.
        QVERIFY(m_compositor->sync());
        QCOMPARE(m_compositor->records().filter(QStringLiteral("set_primary_selection")), QStringList());
    }
};

int main(int argc, char **argv)
{
    TestCompositor compositor;
    // sync() also covers the clipboard's connection of its own.
    compositor.addRoundtrip(&PeerProcess::roundTripClipboardConnections);
    if (!compositor.start({QStringLiteral("zwlr_data_control_manager_v1=1")})) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    WaylandClipboardVersion1Test test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "waylandclipboardversion1test.moc"
