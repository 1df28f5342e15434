// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// The compositor takes data-control away from a running clipboard: the
// device is finished, or the global leaves the registry. Content read through
// it goes (with a change), and later content is not sent anywhere. Against
// the test compositor, once per data-control protocol.
#include "clipboardbackendaccess.h"
#include "datacontrolconnection_p.h"
#include "datacontroltestprotocol.h"
#include "peerprocess.h"
#include "testcompositor.h"
#include "waylandclipboard_p.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>

using SolvaneClipboard::WaylandClipboard;

namespace {
// Qt 5.15's Wayland clipboard never deletes the data it is given. Data that
// ends up there stays reachable from here, so that the sanitizer build's leak
// checker reports leaks of this library, not that one.
QList<QMimeData *> *const s_toolkitData = new QList<QMimeData *>;
} // namespace

class WaylandClipboardLossTest : public DataControlProtocolTest
{
    Q_OBJECT
public:
    WaylandClipboardLossTest(TestCompositor *compositor, const DataControlTestProtocol &protocol)
        : DataControlProtocolTest(compositor, protocol)
    { }

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QClipboard::Mode>(); }

    // Rows in this order: a withdrawn global cannot be bound again.
    void lostDataControl_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("device finished") << QStringLiteral("datacontrol finish");
        QTest::newRow("global withdrawn") << QStringLiteral("datacontrol withdraw");
    }

    void lostDataControl()
    {
        QFETCH(QString, command);
        QVERIFY(m_compositor->command(QStringLiteral("datacontrol offer clipboard foreign text/plain")));
        auto clipboard = clipboardAround(std::make_unique<WaylandClipboard>(nullptr));
        QVERIFY(backendOf<WaylandClipboard>(clipboard.get())->isValid());
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("foreign"));
        QPointer<QMimeData> own = new QMimeData;
        own->setText(QStringLiteral("own primary"));
        clipboard->setMimeData(own, QClipboard::Selection);
        QVERIFY(m_compositor->sync());
        PeerProcess::settle();

        QSignalSpy changed(clipboard.get(), &VelSystemClipboard::changed);
        QVERIFY(m_compositor->command(command));
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(own.isNull());
        QVERIFY(!backendOf<WaylandClipboard>(clipboard.get())->isValid());
        // What is left is the toolkit's.
        QClipboard *toolkit = QGuiApplication::clipboard();
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), toolkit->mimeData(QClipboard::Clipboard));
        QVERIFY(clipboard->text(QClipboard::Clipboard) != QStringLiteral("foreign"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QString());

        // Later content goes to the toolkit clipboard; no data-control request
        // follows the records of what was dropped (device, offer, source).
        QVERIFY(m_compositor->sync());
        m_compositor->clearRecords();
        QMimeData *later = new QMimeData;
        s_toolkitData->append(later);
        later->setText(QStringLiteral("later"));
        clipboard->setMimeData(later, QClipboard::Clipboard);
        QCOMPARE(toolkit->mimeData(QClipboard::Clipboard), later);
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard), later);
        QVERIFY(m_compositor->sync());
        QCOMPARE(m_compositor->records().filter(QStringLiteral("request ") + m_protocol.prefix), QStringList());
        clipboard.reset();
    }
};

int main(int argc, char **argv)
{
    TestCompositor compositor;
    const DataControlTestProtocol *protocol = startDataControlTestCompositor(compositor);
    if (!protocol) {
        return 1;
    }
    QPointer<WaylandClipboard> stray;
    int failures = 0;
    {
        QGuiApplication app(argc, argv);
        WaylandClipboardLossTest test(&compositor, *protocol);
        failures = QTest::qExec(&test, argc, argv);
        // A backend nobody deletes goes while the connection still works,
        // not after it (which the sanitizer build would report). Its global
        // is gone by now, but it holds a registry all the same.
        stray = new WaylandClipboard(nullptr);
    }
    if (!stray.isNull()) {
        std::fprintf(stderr, "FAIL: a parentless backend outlived its application object\n");
        ++failures;
    }
    return failures;
}

#include "waylandclipboardlosstest.moc"
