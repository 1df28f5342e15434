// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelSystemClipboard::read() on the toolkit backend under a real X server
// (Xvfb), with xclip and hostileselectionowner as the other clients.
#include "clipboardbackendaccess.h"
#include "clipboardread_p.h"
#include "clipboardtestdata.h"
#include "debugwithoutwarnings.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "qtclipboard_p.h"
#include "testtimeouts.h"
#include "x11selectionreader_p.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using SolvaneClipboard::QtClipboard;

Q_DECLARE_METATYPE(VelClipboardReadResult::Status)

namespace {

bool ownedHere(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QGuiApplication::clipboard()->ownsSelection()
                                         : QGuiApplication::clipboard()->ownsClipboard();
}

QString selectionName(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(qRgba(200, 30, 90, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray largeContent(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char('a' + (x >> 16) % 26);
    }
    return bytes;
}

// Counts the passes of the event loop while it lives: a timer of no
// interval fires in the passes that find nothing else to do.
class LoopPasses
{
public:
    LoopPasses()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++m_passes;
        });
        m_timer.start(0);
    }
    int passes() const { return m_passes; }

private:
    QTimer m_timer;
    int m_passes = 0;
};

// The bytes hostileselectionowner serves: the first size of its pattern.
QByteArray ownerContent(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    }
    return bytes;
}

// The reader's share per wake-up for as long as it lives, then the one
// before.
class TestBudget
{
public:
    explicit TestBudget(const SolvaneClipboard::X11ReadBudget &budget) : m_before(SolvaneClipboard::x11ReadBudget())
    {
        SolvaneClipboard::setX11ReadBudgetForTesting(budget);
    }
    ~TestBudget() { SolvaneClipboard::setX11ReadBudgetForTesting(m_before); }
    Q_DISABLE_COPY(TestBudget)

private:
    SolvaneClipboard::X11ReadBudget m_before;
};

// The resource ids one client of the X server makes: those whose bits
// outside the server's mask are the client's base.
struct ClientIds
{
    quint32 base = 0;
    quint32 mask = 0;
    bool contains(quint32 id) const { return base != 0 && (id & ~mask) == base; }
};

// The limit of this test's silent owners: short, so that waiting for it
// costs nothing.
constexpr int hostileSilenceMs = 100;

} // namespace

class X11ClipboardReadTest : public QObject
{
    Q_OBJECT

private:
    VelSystemClipboard *m_clipboard = nullptr;
    xcb_connection_t *m_x = nullptr;
    // xclip and the well-behaved owners answer within any limit but the
    // machine's load may make them late: the silence limit is out of their
    // way. The tests of silent owners make it short.
    std::unique_ptr<TestTimeouts> m_patient;

    static void shortSilence(SolvaneClipboard::ClipboardTimeouts &timeouts)
    {
        timeouts.ownerSilenceMs = hostileSilenceMs;
    }

    // Selects property changes of window on the test's own connection.
    void watchProperties(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_x, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_x);
    }

    // Waits until the test's connection has seen at least count new values
    // of properties of windows (the owner's chunks); false after a minute.
    bool waitForNewValues(const QList<xcb_window_t> &windows, int count)
    {
        int seen = 0;
        return QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                        seen += windows.contains(notify->window) && notify->state == XCB_PROPERTY_NEW_VALUE;
                    }
                    std::free(event);
                }
                return seen >= count;
            },
            60000);
    }

    xcb_atom_t atom(const char *name, bool onlyIfExists = false)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, onlyIfExists, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_atom_t selectionAtom(QClipboard::Mode mode)
    {
        return mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : atom("CLIPBOARD");
    }

    xcb_window_t owner(QClipboard::Mode mode)
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, selectionAtom(mode)), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return result;
    }

    int rootChildren()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, screen->root), nullptr);
        const int n = reply ? reply->children_len : -1;
        std::free(reply);
        return n;
    }

    // The windows the server holds for client, as children of the root
    // (where the reader makes its requestors), in the server's order.
    QList<xcb_window_t> windowsOf(const ClientIds &client)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, screen->root), nullptr);
        QList<xcb_window_t> windows;
        if (reply) {
            const xcb_window_t *children = xcb_query_tree_children(reply);
            for (int i = 0; i < xcb_query_tree_children_length(reply); ++i) {
                if (client.contains(children[i])) {
                    windows.append(children[i]);
                }
            }
        }
        std::free(reply);
        return windows;
    }

    // The ids of the selection reader's connection, as an owner sees them:
    // the test's own connection takes the clipboard, refuses every request
    // of one read through the clipboard object, and the requestor window
    // of those requests is the reader's. A null base if that failed. The
    // read leaves a window with the reader, kept for later reads; the
    // clipboard is left with nobody.
    ClientIds readerIds()
    {
        const xcb_setup_t *setup = xcb_get_setup(m_x);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        const xcb_window_t ownWindow = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, ownWindow, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_x, ownWindow, selectionAtom(QClipboard::Clipboard), XCB_CURRENT_TIME);
        ClientIds reader;
        if (owner(QClipboard::Clipboard) == ownWindow && QTest::qWaitFor([] {
                return !ownedHere(QClipboard::Clipboard);
            })) {
            auto result = std::make_shared<VelClipboardReadResult>();
            auto calls = std::make_shared<int>(0);
            startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), result, calls);
            xcb_window_t requestor = XCB_NONE;
            const bool ended = QTest::qWaitFor(
                [&] {
                    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                            const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
                            requestor = request->requestor;
                            xcb_selection_notify_event_t notify {};
                            notify.response_type = XCB_SELECTION_NOTIFY;
                            notify.time = request->time;
                            notify.requestor = request->requestor;
                            notify.selection = request->selection;
                            notify.target = request->target;
                            notify.property = XCB_NONE;
                            xcb_send_event(m_x, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&notify));
                            xcb_flush(m_x);
                        }
                        std::free(event);
                    }
                    return *calls > 0;
                },
                60000);
            if (ended && *calls == 1 && result->status() == VelClipboardReadResult::NoSuchType &&
                requestor != XCB_NONE) {
                reader.mask = setup->resource_id_mask;
                reader.base = requestor & ~reader.mask;
            }
        }
        xcb_set_selection_owner(m_x, XCB_NONE, selectionAtom(QClipboard::Clipboard), XCB_CURRENT_TIME);
        xcb_destroy_window(m_x, ownWindow);
        // A round trip: the window is gone for the next query of the tree.
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        return reader;
    }

    // xclip serving content as type (its default, UTF8_STRING, when empty),
    // once it owns the selection.
    std::unique_ptr<QProcess> startXclip(QClipboard::Mode mode, const QByteArray &content,
                                         const QString &type = QString())
    {
        const xcb_window_t before = owner(mode);
        QStringList arguments {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
                               selectionName(mode)};
        if (!type.isEmpty()) {
            arguments << QStringLiteral("-t") << type;
        }
        auto xclip = PeerProcess::start(QStringLiteral("xclip"), arguments, content);
        if (!xclip) {
            return nullptr;
        }
        QElapsedTimer waited;
        waited.start();
        while (owner(mode) == before || owner(mode) == XCB_NONE) {
            if (waited.elapsed() > 20000 || xclip->state() == QProcess::NotRunning) {
                return nullptr;
            }
            QTest::qWait(5);
        }
        return xclip;
    }

    std::unique_ptr<QProcess> startHostileOwner(const QString &behaviour, QClipboard::Mode mode)
    {
        auto owner = std::make_unique<QProcess>();
        owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner->start(
            QStringLiteral(HOSTILESELECTIONOWNER),
            {behaviour, mode == QClipboard::Selection ? QStringLiteral("PRIMARY") : QStringLiteral("CLIPBOARD")});
        if (!owner->waitForReadyRead(10000) || !owner->readAll().startsWith("ready")) {
            return nullptr;
        }
        return owner;
    }

    // Makes nobody the owner of mode, whoever owned it. Through an owner
    // that goes away: the toolkit ignores losing its selection to nobody
    // (that is what its own clear() does) and would go on claiming it.
    void disown(QClipboard::Mode mode)
    {
        auto owner = startHostileOwner(QStringLiteral("silent"), mode);
        QVERIFY(owner);
        QTRY_VERIFY(!ownedHere(mode));
        owner->kill();
        owner->waitForFinished();
        QTRY_COMPARE(this->owner(mode), xcb_window_t(XCB_NONE));
    }

    // Starts a read whose result lands in *result.
    void startRead(QClipboard::Mode mode, const QString &type, std::shared_ptr<VelClipboardReadResult> result,
                   std::shared_ptr<int> calls, const QObject *context = nullptr)
    {
        m_clipboard->read(mode, type, context ? context : this, [result, calls](const VelClipboardReadResult &r) {
            *result = r;
            ++*calls;
        });
    }

    VelClipboardReadResult readAndWait(QClipboard::Mode mode, const QString &type)
    {
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        startRead(mode, type, result, calls);
        // Generous: tens of megabytes in INCR chunks are hundreds of round
        // trips between three processes, each slow on a loaded machine.
        QElapsedTimer waited;
        waited.start();
        while (*calls == 0 && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return *result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QClipboard::Mode>();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_clipboard = VelSystemClipboard::instance();
        QVERIFY(backendOf<QtClipboard>(m_clipboard));
        m_x = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(m_x));
        m_patient = std::make_unique<TestTimeouts>([](SolvaneClipboard::ClipboardTimeouts &timeouts) {
            timeouts.ownerSilenceMs = TestTimeouts::patientMs;
        });
    }

    void cleanupTestCase()
    {
        m_patient.reset();
        xcb_disconnect(m_x);
    }

    void cleanup() { m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize); }

    void targetsForMimeType_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QList<QByteArray>>("targets");
        QTest::newRow("utf-8 text") << QStringLiteral("text/plain;charset=utf-8")
                                    << QList<QByteArray> {"UTF8_STRING", "text/plain;charset=utf-8"};
        QTest::newRow("plain text") << QStringLiteral("text/plain") << QList<QByteArray> {"UTF8_STRING", "text/plain"};
        QTest::newRow("html") << QStringLiteral("text/html") << QList<QByteArray> {"text/html"};
        QTest::newRow("png") << QStringLiteral("image/png") << QList<QByteArray> {"image/png"};
        QTest::newRow("an X target by name") << QStringLiteral("UTF8_STRING") << QList<QByteArray> {"UTF8_STRING"};
    }

    void targetsForMimeType()
    {
        QFETCH(QString, mimeType);
        QFETCH(QList<QByteArray>, targets);
        QCOMPARE(SolvaneClipboard::x11SelectionTargetsFor(mimeType), targets);
    }

    // readText() takes UTF-8 text (xclip's default, UTF8_STRING) when the
    // owner offers it, text/plain when that is all there is, and neither
    // from an image; the text is decoded as UTF-8.
    void readText_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("offeredType"); // xclip -t; empty: its default, UTF8_STRING
        QTest::addColumn<VelClipboardReadResult::Status>("status");
        QTest::addColumn<QString>("readType");
        QTest::newRow("utf-8 text") << QClipboard::Clipboard << QString() << VelClipboardReadResult::Data
                                    << QStringLiteral("text/plain;charset=utf-8");
        QTest::newRow("utf-8 text, primary") << QClipboard::Selection << QString() << VelClipboardReadResult::Data
                                             << QStringLiteral("text/plain;charset=utf-8");
        QTest::newRow("only text/plain") << QClipboard::Clipboard << QStringLiteral("text/plain")
                                         << VelClipboardReadResult::Data << QStringLiteral("text/plain");
        QTest::newRow("no text") << QClipboard::Clipboard << QStringLiteral("image/png")
                                 << VelClipboardReadResult::NoSuchType << QStringLiteral("text/plain");
    }

    void readText()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, offeredType);
        QFETCH(VelClipboardReadResult::Status, status);
        QFETCH(QString, readType);
        const QString text = QStringLiteral("from xclip: Grüße ☃");
        std::unique_ptr<QProcess> xclip = startXclip(mode, text.toUtf8(), offeredType);
        QVERIFY(xclip);
        std::vector<std::pair<VelClipboardReadResult, QString>> results;
        m_clipboard->readText(mode, this, [&results](const VelClipboardReadResult &result, const QString &decoded) {
            results.emplace_back(result, decoded);
        });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), size_t(1), 60000);
        QCOMPARE(results.front().first.status(), status);
        QCOMPARE(results.front().first.mimeType(), readType);
        QCOMPARE(results.front().second, status == VelClipboardReadResult::Data ? text : QString());
        PeerProcess::stop(xclip);
    }

    void readsForeignContent_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("offeredType"); // xclip -t; empty: its default, UTF8_STRING
        QTest::addColumn<QByteArray>("content"); // null: nobody owns the mode
        QTest::addColumn<QString>("askedType");
        QTest::addColumn<VelClipboardReadResult::Status>("status");

        const QByteArray text("from xclip: Grüße");
        QTest::newRow("clipboard utf-8 text")
            << QClipboard::Clipboard << QString() << text << QStringLiteral("text/plain;charset=utf-8")
            << VelClipboardReadResult::Data;
        QTest::newRow("primary plain text") << QClipboard::Selection << QString() << text
                                            << QStringLiteral("text/plain") << VelClipboardReadResult::Data;
        // Owners that offer text by its MIME name alone.
        QTest::newRow("utf-8 text by its MIME name")
            << QClipboard::Clipboard << QStringLiteral("text/plain;charset=utf-8") << text
            << QStringLiteral("text/plain;charset=utf-8") << VelClipboardReadResult::Data;
        QTest::newRow("plain text by its MIME name") << QClipboard::Selection << QStringLiteral("text/plain") << text
                                                     << QStringLiteral("text/plain") << VelClipboardReadResult::Data;
        QTest::newRow("empty text") << QClipboard::Clipboard << QString() << QByteArray("")
                                    << QStringLiteral("text/plain") << VelClipboardReadResult::Data;
        QTest::newRow("own MIME type") << QClipboard::Clipboard << QStringLiteral("application/x-solvane-test")
                                       << QByteArray("\x01\x02 binary \x00 tail", 16)
                                       << QStringLiteral("application/x-solvane-test") << VelClipboardReadResult::Data;
        QTest::newRow("png") << QClipboard::Selection << QStringLiteral("image/png") << pngBytes()
                             << QStringLiteral("image/png") << VelClipboardReadResult::Data;
        // xclip answers every target with its one content; only its type
        // list tells that this one is missing.
        QTest::newRow("missing type") << QClipboard::Clipboard << QStringLiteral("image/png") << pngBytes()
                                      << QStringLiteral("text/html") << VelClipboardReadResult::NoSuchType;
        QTest::newRow("text asked of an image") << QClipboard::Clipboard << QStringLiteral("image/png") << pngBytes()
                                                << QStringLiteral("text/plain") << VelClipboardReadResult::NoSuchType;
        QTest::newRow("no owner, clipboard") << QClipboard::Clipboard << QString() << QByteArray()
                                             << QStringLiteral("text/plain") << VelClipboardReadResult::NoSuchType;
        QTest::newRow("no owner, primary") << QClipboard::Selection << QString() << QByteArray()
                                           << QStringLiteral("image/png") << VelClipboardReadResult::NoSuchType;
        // Far past one request: the owner sends it INCR, chunk by chunk.
        QTest::newRow("64 MiB") << QClipboard::Clipboard << QString() << largeContent(64 * 1024 * 1024)
                                << QStringLiteral("text/plain;charset=utf-8") << VelClipboardReadResult::Data;
    }

    void readsForeignContent()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, offeredType);
        QFETCH(QByteArray, content);
        QFETCH(QString, askedType);
        QFETCH(VelClipboardReadResult::Status, status);

        std::unique_ptr<QProcess> xclip;
        if (content.isNull()) {
            disown(mode);
        } else {
            xclip = startXclip(mode, content, offeredType);
            QVERIFY(xclip);
        }
        MessageRecorder recorder;
        const VelClipboardReadResult result = readAndWait(mode, askedType);
        QCOMPARE(result.status(), status);
        QCOMPARE(result.mode(), mode);
        QCOMPARE(result.mimeType(), askedType);
        if (status == VelClipboardReadResult::Data) {
            QCOMPARE(result.data().size(), content.size());
            QCOMPARE(sha256(result.data()), sha256(content));
        } else {
            QVERIFY(result.data().isEmpty());
        }
        QCOMPARE(recorder.messages(), QStringList());
        PeerProcess::stop(xclip);
    }

    // Content this process owns is read without asking the X server.
    void readsOwnContent_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::newRow("clipboard") << QClipboard::Clipboard;
        QTest::newRow("primary") << QClipboard::Selection;
    }

    void readsOwnContent()
    {
        QFETCH(QClipboard::Mode, mode);
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("own: Grüße"));
        mime->setData(QStringLiteral("application/x-solvane-own"), QByteArray("bytes"));
        m_clipboard->setMimeData(mime, mode);
        QTRY_VERIFY(ownedHere(mode));
        QCOMPARE(readAndWait(mode, QStringLiteral("text/plain;charset=utf-8")).data(),
                 QStringLiteral("own: Grüße").toUtf8());
        QCOMPARE(readAndWait(mode, QStringLiteral("application/x-solvane-own")).data(), QByteArray("bytes"));
        QCOMPARE(readAndWait(mode, QStringLiteral("image/png")).status(), VelClipboardReadResult::NoSuchType);
        disown(mode);
    }

    // An image this process owns reads as another client reads it: PNG,
    // whether asked for by the toolkit's own type or by the image type.
    void readsOwnImage_data()
    {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("type");
        QTest::newRow("clipboard, toolkit image") << QClipboard::Clipboard << QStringLiteral("application/x-qt-image");
        QTest::newRow("clipboard, png") << QClipboard::Clipboard << QStringLiteral("image/png");
        QTest::newRow("primary, toolkit image") << QClipboard::Selection << QStringLiteral("application/x-qt-image");
        QTest::newRow("primary, png") << QClipboard::Selection << QStringLiteral("image/png");
    }

    void readsOwnImage()
    {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, type);
        const QImage image = ClipboardTestData::testImage().convertToFormat(QImage::Format_ARGB32);
        auto *mime = new QMimeData;
        mime->setImageData(image);
        m_clipboard->setMimeData(mime, mode);
        QTRY_VERIFY(ownedHere(mode));
        const VelClipboardReadResult result = readAndWait(mode, type);
        QCOMPARE(result.status(), VelClipboardReadResult::Data);
        QVERIFY2(result.data().startsWith("\x89PNG"), result.data().left(16).toHex().constData());
        QCOMPARE(QImage::fromData(result.data(), "PNG").convertToFormat(QImage::Format_ARGB32), image);
        // What another client reads of the same content.
        const QByteArray peer =
            PeerProcess::run(QStringLiteral("xclip"),
                             {QStringLiteral("-o"), QStringLiteral("-selection"), selectionName(mode),
                              QStringLiteral("-t"), QStringLiteral("image/png")});
        QCOMPARE(QImage::fromData(peer, "PNG").convertToFormat(QImage::Format_ARGB32), image);
        disown(mode);
    }

    void hostileOwnerNeverStallsTheLoop_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<VelClipboardReadResult::Error>("error");
        QTest::newRow("silent, clipboard")
            << QStringLiteral("silent") << QClipboard::Clipboard
            << QStringLiteral("the owner of the clipboard sent nothing for") << VelClipboardReadResult::OwnerSilent;
        QTest::newRow("silent, primary") << QStringLiteral("silent") << QClipboard::Selection
                                         << QStringLiteral("the owner of the primary selection sent nothing for")
                                         << VelClipboardReadResult::OwnerSilent;
        QTest::newRow("INCR without chunks")
            << QStringLiteral("stall-incr") << QClipboard::Clipboard
            << QStringLiteral("the owner of the clipboard sent nothing for") << VelClipboardReadResult::OwnerSilent;
        // Announces one byte, then sends without end: the chunks hit the limit.
        QTest::newRow("endless INCR") << QStringLiteral("endless-incr") << QClipboard::Clipboard
                                      << QStringLiteral("the owner of the clipboard sent more than")
                                      << VelClipboardReadResult::TooLarge;
    }

    void hostileOwnerNeverStallsTheLoop()
    {
        QFETCH(QString, behaviour);
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, message);
        QFETCH(VelClipboardReadResult::Error, error);
        // Small, so that the endless owner reaches it in a few round trips
        // even on a loaded machine, where each may take a while.
        m_clipboard->setMaximumReadSize(1024 * 1024);
        const TestTimeouts timeouts(shortSilence);
        auto owner = startHostileOwner(behaviour, mode);
        QVERIFY(owner);
        QTRY_VERIFY(!ownedHere(mode));

        // The result carries the reason: the library tells it in its debug
        // output, and warns of nothing.
        const DebugWithoutWarnings debugOnly;
        MessageRecorder recorder;
        // The event loop went on while the read waited: it made passes
        // before the result came (a read that blocked the loop until the
        // owner's silence or the limit ends within the pass that started it).
        // How long a pass may take is a speed figure, not this test's.
        const LoopPasses loop;
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        int passesBeforeResult = -1;
        QElapsedTimer elapsed;
        elapsed.start();
        m_clipboard->read(mode, QStringLiteral("text/plain"), this,
                          [&, result, calls](const VelClipboardReadResult &r) {
                              *result = r;
                              ++*calls;
                              passesBeforeResult = loop.passes();
                          });
        QTRY_COMPARE_WITH_TIMEOUT(*calls, 1, 60000);
        const qint64 ms = elapsed.elapsed();
        QCOMPARE(result->status(), VelClipboardReadResult::Failed);
        QCOMPARE(result->error(), error);
        QVERIFY(!result->errorString().isEmpty());
        if (behaviour != QLatin1String("endless-incr")) {
            // (The endless owner keeps the loop busy with its chunks, and a
            // timer of no interval waits for an idle loop.)
            QVERIFY2(passesBeforeResult >= 1, qPrintable(QString::number(passesBeforeResult)));
            // Not before the silence limit; that the limit ended it, and no
            // other cause, the message below tells.
            QVERIFY2(ms >= hostileSilenceMs, qPrintable(QString::number(ms)));
        }
        const QStringList messages = recorder.messages();
        const auto found = std::find_if(messages.begin(), messages.end(), [&](const QString &m) {
            return m.contains(message) && m.contains(QLatin1String("text/plain"));
        });
        QVERIFY2(found != messages.end(), qPrintable(messages.join(QLatin1Char('\n'))));
        const auto index = std::distance(messages.begin(), found);
        QCOMPARE(recorder.types().at(index), QtDebugMsg);
        QCOMPARE(recorder.categories().at(index), QStringLiteral("solvane"));
        QVERIFY2(!recorder.types().contains(QtWarningMsg), qPrintable(messages.join(QLatin1Char('\n'))));
        owner->kill();
        owner->waitForFinished();
    }

    // However an owner floods the read's property with notifications, or
    // however large it makes one value, the reader, taking it in shares
    // (readerTakesAShareAPass shows the shares), ends the read with every
    // byte: the INCR owner's end, stored right after the reader took the
    // last byte, is not lost to a deletion of the reader.
    void ownerCannotHoldTheLoop_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("bytes");
        // 2000 notifications, 16 per wake-up.
        QTest::newRow("INCR flood, a byte per append") << QStringLiteral("flood-incr") << 2000;
        // 1 MiB in slices of 4 KiB, two per wake-up.
        QTest::newRow("one large property") << QStringLiteral("large-property") << 1024 * 1024;
    }

    void ownerCannotHoldTheLoop()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, bytes);
        SolvaneClipboard::X11ReadBudget budget;
        budget.eventsPerWakeUp = 16;
        budget.sliceBytes = 4096;
        budget.slicesPerWakeUp = 2;
        const TestBudget testBudget(budget);
        QVERIFY(backendOf<QtClipboard>(m_clipboard)->selectionReader());
        auto owner = std::make_unique<QProcess>();
        owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner->start(QStringLiteral(HOSTILESELECTIONOWNER),
                     {behaviour, QStringLiteral("CLIPBOARD"), QString::number(bytes)});
        QVERIFY(owner->waitForReadyRead(10000));
        QVERIFY(owner->readLine().startsWith("ready"));
        QTRY_VERIFY(!ownedHere(QClipboard::Clipboard));

        MessageRecorder recorder;
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), result, calls);
        const bool flood = behaviour == QLatin1String("flood-incr");
        if (flood) {
            // The reader has taken the announcement; the whole flood reaches
            // its connection while this thread does not run the loop.
            QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 60000);
            QCOMPARE(owner->readLine(), QByteArray("incr\n"));
            owner->write("go\n");
            QVERIFY(owner->waitForBytesWritten(10000));
            while (!owner->canReadLine()) {
                QVERIFY(owner->waitForReadyRead(60000));
            }
            QCOMPARE(owner->readLine(), QByteArray("flooded\n"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(*calls == 1, 120000);
        if (flood) {
            // The flood's notifications, each of which the reader takes,
            // come after the result maybe: the end can come before them. The
            // server answers a read of the primary selection, which nobody
            // owns, at once and behind all of them, so once that read has
            // ended, the reader has taken every one.
            xcb_set_selection_owner(m_x, XCB_NONE, selectionAtom(QClipboard::Selection), XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
            QTRY_VERIFY(!ownedHere(QClipboard::Selection));
            QCOMPARE(readAndWait(QClipboard::Selection, QStringLiteral("text/plain")).status(),
                     VelClipboardReadResult::NoSuchType);
        }
        QCOMPARE(result->status(), VelClipboardReadResult::Data);
        QCOMPARE(result->data().size(), bytes);
        QCOMPARE(sha256(result->data()), sha256(ownerContent(bytes)));
        QCOMPARE(recorder.messages(), QStringList());
        owner->kill();
        owner->waitForFinished();
    }

    // The reader takes a bounded share of an owner's events and of a large
    // value per wake-up, and the loop runs in between, so the reads that
    // depend on different parts of the work end in different passes of the
    // loop. The test is the owner of reads that end at once, with a type
    // list that offers nothing readable, so that each read's result (which
    // comes through the loop) marks how far the reader got: "events" puts
    // 100 notifications the reader ignores before each answer, at 16 per
    // wake-up; "slices" answers all at once with type lists of 16, 32, ...
    // slices of 4 KiB, taken in turns at two per wake-up, so each ends at
    // least 16 slices after the one before. A pass of the loop wakes the
    // reader at most three times (its socket, its own timer, and a flush),
    // so no two of these reads end in the same pass, where a reader that
    // took all there is at once would end them all in one.
    void readerTakesAShareAPass_data()
    {
        QTest::addColumn<bool>("slices");
        QTest::newRow("events") << false;
        QTest::newRow("slices") << true;
    }

    void readerTakesAShareAPass()
    {
        QFETCH(bool, slices);
        SolvaneClipboard::X11ReadBudget budget;
        budget.eventsPerWakeUp = 16;
        budget.sliceBytes = 4096;
        budget.slicesPerWakeUp = 2;
        const TestBudget testBudget(budget);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        const xcb_window_t ownWindow = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, ownWindow, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_x, ownWindow, selectionAtom(QClipboard::Clipboard), XCB_CURRENT_TIME);
        QCOMPARE(owner(QClipboard::Clipboard), ownWindow);
        QTRY_VERIFY(!ownedHere(QClipboard::Clipboard));

        MessageRecorder recorder;
        constexpr int reads = 6;
        // The firing of the timer below at which each read's result came.
        std::array<int, reads> endedAt;
        endedAt.fill(-1);
        int firings = 0;
        for (int i = 0; i < reads; ++i) {
            m_clipboard->read(QClipboard::Clipboard, QStringLiteral("text/plain"), this,
                              [&endedAt, &firings, i](const VelClipboardReadResult &r) {
                                  QCOMPARE(r.status(), VelClipboardReadResult::NoSuchType);
                                  endedAt[size_t(i)] = firings;
                              });
        }
        // Every request for a type list, in the order of the reads, taken
        // without running the event loop.
        QList<xcb_selection_request_event_t> requests;
        while (requests.size() < reads) {
            xcb_generic_event_t *event = xcb_wait_for_event(m_x);
            QVERIFY(event);
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                requests.append(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
            }
            std::free(event);
        }
        const xcb_atom_t targetsAtom = atom("TARGETS");
        const xcb_atom_t ignored = atom("SOLVANE_TEST_IGNORED");
        const int atomsPerSlice = budget.sliceBytes / 4;
        for (int i = 0; i < reads; ++i) {
            const xcb_selection_request_event_t &request = requests.at(i);
            QCOMPARE(request.target, targetsAtom);
            if (!slices) {
                // Notifications of a property the reader does not read.
                for (int n = 0; n < 100; ++n) {
                    const char byte = 'x';
                    xcb_change_property(m_x, XCB_PROP_MODE_APPEND, requests.constFirst().requestor, ignored,
                                        XCB_ATOM_STRING, 8, 1, &byte);
                }
            }
            // Only TARGETS itself: nothing of text/plain.
            const std::vector<xcb_atom_t> offered(size_t(slices ? atomsPerSlice * 16 * (i + 1) : 1), targetsAtom);
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = request.property;
            xcb_send_event(m_x, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        }
        // A round trip: the server has passed everything on.
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));

        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&firings] {
            ++firings;
        });
        tick.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(std::count(endedAt.cbegin(), endedAt.cend(), -1) == 0, 60000);
        for (int i = 1; i < reads; ++i) {
            QVERIFY2(endedAt[size_t(i)] > endedAt[size_t(i - 1)],
                     qPrintable(QStringLiteral("read %1 ended at firing %2, the one before at %3")
                                    .arg(i)
                                    .arg(endedAt[size_t(i)])
                                    .arg(endedAt[size_t(i - 1)])));
        }
        QCOMPARE(recorder.messages(), QStringList());
        xcb_delete_property(m_x, requests.constFirst().requestor, ignored);
        xcb_set_selection_owner(m_x, XCB_NONE, selectionAtom(QClipboard::Clipboard), XCB_CURRENT_TIME);
        xcb_destroy_window(m_x, ownWindow);
        xcb_flush(m_x);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<VelClipboardReadResult::Status>("status");
        QTest::newRow("one property, over") << 100 * 1024 << qint64(1000) << VelClipboardReadResult::Failed;
        QTest::newRow("one property, exactly") << 100 * 1024 << qint64(100 * 1024) << VelClipboardReadResult::Data;
        QTest::newRow("no bytes allowed") << 1 << qint64(0) << VelClipboardReadResult::Failed;
        QTest::newRow("INCR, over") << 32 * 1024 * 1024 << qint64(1024 * 1024) << VelClipboardReadResult::Failed;
        QTest::newRow("INCR, exactly") << 32 * 1024 * 1024 << qint64(32 * 1024 * 1024) << VelClipboardReadResult::Data;
    }

    void sizeLimit()
    {
        QFETCH(int, size);
        QFETCH(qint64, limit);
        QFETCH(VelClipboardReadResult::Status, status);
        const QByteArray content = largeContent(size);
        auto xclip = startXclip(QClipboard::Clipboard, content);
        QVERIFY(xclip);
        m_clipboard->setMaximumReadSize(limit);
        MessageRecorder recorder;
        const VelClipboardReadResult result = readAndWait(QClipboard::Clipboard, QStringLiteral("text/plain"));
        QCOMPARE(result.status(), status);
        if (status == VelClipboardReadResult::Data) {
            QCOMPARE(sha256(result.data()), sha256(content));
            QCOMPARE(recorder.messages(), QStringList());
        } else {
            QVERIFY(result.data().isEmpty());
            QCOMPARE(result.error(), VelClipboardReadResult::TooLarge);
            // The result says why: nothing is printed at the default level.
            QCOMPARE(recorder.messages(), QStringList());
        }
        // A failed read leaves nothing behind that spoils the next one, while
        // the first owner may still be sending the rest to the failed read.
        m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        const QByteArray next = largeContent(size + 7).mid(3);
        auto nextOwner = startXclip(QClipboard::Clipboard, next);
        QVERIFY(nextOwner);
        QCOMPARE(sha256(readAndWait(QClipboard::Clipboard, QStringLiteral("text/plain")).data()), sha256(next));
        PeerProcess::stop(nextOwner);
        PeerProcess::stop(xclip);
    }

    void cancelThroughContext_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("waiting for the answer") << QStringLiteral("silent");
        QTest::newRow("during INCR") << QStringLiteral("endless-incr");
    }

    void cancelThroughContext()
    {
        QFETCH(QString, behaviour);
        const ClientIds reader = readerIds();
        QVERIFY(reader.base);
        auto owner = startHostileOwner(behaviour, QClipboard::Clipboard);
        QVERIFY(owner);
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());

        // A read still running would fail: on the silent owner by the
        // silence limit,
        // on the endless one by the size limit, large enough that the read
        // is still under way when it is cancelled.
        const TestTimeouts timeouts(shortSilence);
        constexpr qint64 limit = 16 * 1024 * 1024;
        m_clipboard->setMaximumReadSize(limit);
        const bool incremental = behaviour == QLatin1String("endless-incr");

        MessageRecorder recorder;
        auto context = std::make_unique<QObject>();
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), result, calls, context.get());
        // The read's window among them; the others, kept from earlier
        // reads, are asked nothing.
        const QList<xcb_window_t> windows = windowsOf(reader);
        QVERIFY(!windows.isEmpty());
        for (const xcb_window_t window : windows) {
            watchProperties(window);
        }
        if (incremental) {
            // The announcement and a first chunk: the transfer is under way.
            QVERIFY(waitForNewValues(windows, 2));
        }
        context.reset();
        if (incremental) {
            // The owner went on past the size limit, into the drained window.
            QVERIFY(waitForNewValues(windows, int(2 * limit / (64 * 1024))));
        } else {
            // A timer due after the silence limit of the read fires after
            // the read's own would have.
            QTimer pastTheLimit;
            pastTheLimit.setSingleShot(true);
            pastTheLimit.setTimerType(Qt::PreciseTimer);
            QSignalSpy fired(&pastTheLimit, &QTimer::timeout);
            pastTheLimit.start(2 * hostileSilenceMs);
            QVERIFY(fired.wait(60000));
        }
        QCOMPARE(*calls, 0);
        QCOMPARE(recorder.messages(), QStringList());
        QCOMPARE(m_clipboard->findChildren<SolvaneClipboard::PendingRead *>().size(), 0);

        // The cancelled read's owner may keep writing; the next reads get
        // their own content, whole.
        m_clipboard->setMaximumReadSize(VelSystemClipboard::defaultMaximumReadSize);
        owner->kill();
        owner->waitForFinished();
        const QByteArray content = largeContent(3 * 1024 * 1024);
        auto xclip = startXclip(QClipboard::Clipboard, content);
        QVERIFY(xclip);
        QCOMPARE(sha256(readAndWait(QClipboard::Clipboard, QStringLiteral("text/plain")).data()), sha256(content));
        PeerProcess::stop(xclip);
    }

    // An application that quits with reads in flight leaves in silence: its
    // program runs under QT_FATAL_WARNINGS=1, so one warning on the way out
    // (from a timer started while the event loop is gone, say) aborts it.
    void exitWithReadsInFlight_data()
    {
        QTest::addColumn<QString>("owner"); // xclip, or a hostileselectionowner mode
        QTest::addColumn<QClipboard::Mode>("mode");
        // The exit comes once the reads, both together, have reached this
        // count of this stage (see exitwithreadsinflight).
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("count");
        QTest::newRow("before xclip answers")
            << QStringLiteral("xclip") << QClipboard::Clipboard << QStringLiteral("type-lists") << 0;
        QTest::newRow("after the type list")
            << QStringLiteral("xclip") << QClipboard::Selection << QStringLiteral("type-lists") << 1;
        QTest::newRow("during xclip's INCR")
            << QStringLiteral("xclip") << QClipboard::Clipboard << QStringLiteral("chunk-bytes") << 1024 * 1024;
        QTest::newRow("silent owner") << QStringLiteral("silent") << QClipboard::Clipboard
                                      << QStringLiteral("type-lists") << 0;
        // Both type lists and both announcements.
        QTest::newRow("INCR without chunks")
            << QStringLiteral("stall-incr") << QClipboard::Selection << QStringLiteral("announcements") << 2;
    }

    void exitWithReadsInFlight()
    {
        QFETCH(QString, owner);
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QString, stage);
        QFETCH(int, count);
        // Large enough that xclip is far from done when the program quits.
        const std::unique_ptr<QProcess> peer = owner == QLatin1String("xclip")
            ? startXclip(mode, largeContent(50 * 1024 * 1024))
            : startHostileOwner(owner, mode);
        QVERIFY(peer);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(EXITWITHREADSINFLIGHT),
                      {mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard"), stage,
                       QString::number(count)});
        QVERIFY(program.waitForFinished(120000));
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
        // 3: a read ended before the exit, which then tested nothing.
        QVERIFY2(program.exitCode() == 0,
                 qPrintable(QString::number(program.exitCode()) + QLatin1Char(' ') + QString::fromLocal8Bit(errors) +
                            QString::fromLocal8Bit(program.readAllStandardOutput())));
        QCOMPARE(errors, QByteArray());
        // (xclip itself exits on the error it gets for a window gone with
        // the program.)
        peer->kill();
        peer->waitForFinished();
    }

    // The answer of an owner may reach the reader's connection while the
    // reader writes outside its event handling (here: dropping a cancelled
    // read), which takes it off the socket; the socket notifier does not
    // tell of it again, and the read must go on all the same. The test is
    // the owner, so that the answer is on the socket before the cancel.
    void answerTakenInWhileWriting()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        const xcb_window_t ownWindow = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, ownWindow, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_x, ownWindow, selectionAtom(QClipboard::Clipboard), XCB_CURRENT_TIME);
        QCOMPARE(owner(QClipboard::Clipboard), ownWindow);
        QTRY_VERIFY(!ownedHere(QClipboard::Clipboard));

        MessageRecorder recorder;
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), result, calls);
        auto context = std::make_unique<QObject>();
        auto cancelledResult = std::make_shared<VelClipboardReadResult>();
        auto cancelledCalls = std::make_shared<int>(0);
        startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), cancelledResult, cancelledCalls, context.get());

        // Both requests, in the order of the reads, taken without running
        // the event loop.
        QList<xcb_selection_request_event_t> requests;
        while (requests.size() < 2) {
            xcb_generic_event_t *event = xcb_wait_for_event(m_x);
            QVERIFY(event);
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                requests.append(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
            }
            std::free(event);
        }
        const xcb_atom_t targetsAtom = atom("TARGETS");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_selection_request_event_t first = requests.constFirst();
        QCOMPARE(first.target, targetsAtom);
        const auto answer = [&](const xcb_selection_request_event_t &request, xcb_atom_t type, uint8_t format,
                                uint32_t length, const void *data) {
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, request.requestor, request.property, type, format, length,
                                data);
            xcb_selection_notify_event_t notify {};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = request.property;
            xcb_send_event(m_x, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
            xcb_flush(m_x);
        };
        const xcb_atom_t offered[] = {targetsAtom, utf8};
        answer(first, XCB_ATOM_ATOM, 32, 2, offered);
        // A round trip: the server has passed the answer on.
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        context.reset();

        const QByteArray text("answered while the reader wrote");
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                        const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
                        if (request->requestor == first.requestor && request->target == utf8) {
                            answer(*request, utf8, 8, uint32_t(text.size()), text.constData());
                        }
                    }
                    std::free(event);
                }
                return *calls == 1;
            },
            120000));
        QCOMPARE(result->status(), VelClipboardReadResult::Data);
        QCOMPARE(result->data(), text);
        QCOMPARE(*cancelledCalls, 0);
        QCOMPARE(recorder.messages(), QStringList());
        xcb_destroy_window(m_x, ownWindow);
        xcb_flush(m_x);
        QTRY_COMPARE(owner(QClipboard::Clipboard), xcb_window_t(XCB_NONE));
    }

    // xclip answers one request after the other, and loses requests that
    // come during an INCR transfer: it serves the many small reads, and an
    // owner of this test's own the many INCR transfers at once.
    void manyReadsInFlight_data()
    {
        QTest::addColumn<bool>("incremental");
        QTest::newRow("one property each") << false;
        QTest::newRow("INCR") << true;
    }

    void manyReadsInFlight()
    {
        QFETCH(bool, incremental);
        QByteArray clipboardContent = largeContent(512 * 1024);
        const QByteArray primaryContent("primary text");
        std::unique_ptr<QProcess> clipboardOwner;
        if (incremental) {
            clipboardContent = QByteArray(4 * 1024 * 1024, Qt::Uninitialized);
            for (int i = 0; i < clipboardContent.size(); ++i) {
                clipboardContent[i] = char('a' + (i * 7 + i / 4093) % 26);
            }
            clipboardOwner = startHostileOwner(QStringLiteral("incr"), QClipboard::Clipboard);
        } else {
            clipboardOwner = startXclip(QClipboard::Clipboard, clipboardContent);
        }
        QVERIFY(clipboardOwner);
        auto primaryOwner = startXclip(QClipboard::Selection, primaryContent);
        QVERIFY(primaryOwner);

        MessageRecorder recorder;
        const int count = 40;
        QList<std::shared_ptr<VelClipboardReadResult>> results;
        auto calls = std::make_shared<int>(0);
        for (int i = 0; i < count; ++i) {
            results.append(std::make_shared<VelClipboardReadResult>());
            startRead(i % 2 ? QClipboard::Selection : QClipboard::Clipboard,
                      i % 3 ? QStringLiteral("text/plain") : QStringLiteral("image/png"), results.last(), calls);
        }
        QTRY_COMPARE_WITH_TIMEOUT(*calls, count, 120000);
        for (int i = 0; i < count; ++i) {
            const VelClipboardReadResult &result = *results.at(i);
            QCOMPARE(result.mode(), i % 2 ? QClipboard::Selection : QClipboard::Clipboard);
            if (i % 3 == 0) {
                QCOMPARE(result.status(), VelClipboardReadResult::NoSuchType);
            } else {
                QCOMPARE(result.status(), VelClipboardReadResult::Data);
                QCOMPARE(sha256(result.data()), sha256(i % 2 ? primaryContent : clipboardContent));
            }
        }
        QCOMPARE(recorder.messages(), QStringList());
        if (incremental) {
            clipboardOwner->kill();
            clipboardOwner->waitForFinished();
        } else {
            PeerProcess::stop(clipboardOwner);
        }
        PeerProcess::stop(primaryOwner);
    }

    // Ten reads at once, each to be Data or NoSuchType.
    void readBatch(int round)
    {
        QList<std::shared_ptr<VelClipboardReadResult>> results;
        auto calls = std::make_shared<int>(0);
        for (int i = 0; i < 10; ++i) {
            results.append(std::make_shared<VelClipboardReadResult>());
            startRead(QClipboard::Clipboard, i % 2 ? QStringLiteral("text/plain") : QStringLiteral("text/x-none"),
                      results.last(), calls);
        }
        QTRY_COMPARE(*calls, 10);
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(results.at(i)->status() ==
                         (i % 2 ? VelClipboardReadResult::Data : VelClipboardReadResult::NoSuchType),
                     qPrintable(QString::number(round)));
        }
    }

    // Reads give back what they take: descriptors, windows, atoms.
    void noResourceGrowth()
    {
        const ClientIds reader = readerIds();
        QVERIFY(reader.base);
        auto xclip = startXclip(QClipboard::Clipboard, QByteArray("steady"));
        QVERIFY(xclip);
        readBatch(-1);

        const int descriptors = PeerProcess::openFileDescriptors();
        const int windows = rootChildren();
        const int readerWindows = windowsOf(reader).size();
        const xcb_atom_t atomBefore = atom("_SOLVANE_TEST_ATOM_BEFORE");
        for (int round = 0; round < 30; ++round) {
            readBatch(round);
        }
        QCOMPARE(PeerProcess::openFileDescriptors(), descriptors);
        // Other clients' windows may go meanwhile, none may come.
        QVERIFY(rootChildren() <= windows);
        // Windows drained after earlier tests may go; in use at once were ten.
        QVERIFY(windowsOf(reader).size() <= readerWindows);
        QVERIFY(windowsOf(reader).size() <= 10);
        // The server numbers its atoms in order: 300 reads made none (a type
        // nobody offered gets no atom either).
        QVERIFY(atom("text/x-none", true) == XCB_ATOM_NONE);
        const xcb_atom_t atomAfter = atom("_SOLVANE_TEST_ATOM_AFTER");
        QCOMPARE(atomAfter, atomBefore + 1);
        PeerProcess::stop(xclip);
    }

    // No X server to connect to: start() declines, and the caller reads
    // through the toolkit. Warned once.
    void noConnection()
    {
        MessageRecorder recorder;
        SolvaneClipboard::X11SelectionReader reader(nullptr, QByteArrayLiteral(":4711"));
        const int descriptors = PeerProcess::openFileDescriptors();
        for (int i = 0; i < 3; ++i) {
            SolvaneClipboard::PendingRead read(nullptr, m_clipboard->maximumReadSize(), QClipboard::Clipboard,
                                               QStringLiteral("text/plain"), this,
                                               [](const VelClipboardReadResult &) {});
            QVERIFY(!reader.start(&read));
            QVERIFY(!read.isDone());
            // Nothing of the failed attempt stays: no connection, so no
            // windows either.
            QCOMPARE(PeerProcess::openFileDescriptors(), descriptors);
        }
        QCOMPARE(recorder.messages().size(), 1);
        QVERIFY(recorder.messages().constFirst().contains(QLatin1String("cannot connect to the X server :4711")));
    }

    // The X server dropping the reader's connection fails the reads in
    // flight; the next read opens another connection.
    void connectionLoss()
    {
        const ClientIds reader = readerIds();
        QVERIFY(reader.base);
        auto owner = startHostileOwner(QStringLiteral("silent"), QClipboard::Clipboard);
        QVERIFY(owner);
        auto result = std::make_shared<VelClipboardReadResult>();
        auto calls = std::make_shared<int>(0);
        MessageRecorder recorder;
        startRead(QClipboard::Clipboard, QStringLiteral("text/plain"), result, calls);
        const QList<xcb_window_t> windows = windowsOf(reader);
        QVERIFY(!windows.isEmpty());
        xcb_kill_client(m_x, windows.constFirst());
        xcb_flush(m_x);
        QTRY_COMPARE_WITH_TIMEOUT(*calls, 1, 60000);
        // The loss, not the silence limit (out of reach in this test),
        // ended the read.
        QCOMPARE(result->status(), VelClipboardReadResult::Failed);
        QCOMPARE(result->error(), VelClipboardReadResult::ConnectionLost);
        QCOMPARE(recorder.messages().size(), 1);
        // The server took the lost connection's windows with it.
        QVERIFY(windowsOf(reader).isEmpty());
        owner->kill();
        owner->waitForFinished();

        auto xclip = startXclip(QClipboard::Clipboard, QByteArray("after the loss"));
        QVERIFY(xclip);
        QCOMPARE(readAndWait(QClipboard::Clipboard, QStringLiteral("text/plain")).data(), QByteArray("after the loss"));
        PeerProcess::stop(xclip);
        // The reads went through a connection of its own again, which keeps
        // its window for the next read.
        const ClientIds again = readerIds();
        QVERIFY(again.base);
        QVERIFY(!windowsOf(again).isEmpty());
    }
};

QTEST_MAIN(X11ClipboardReadTest)
#include "x11clipboardreadtest.moc"
