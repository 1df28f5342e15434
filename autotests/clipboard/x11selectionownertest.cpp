// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// X11SelectionOwner under a real X server (Xvfb), in an application without
// the toolkit's GUI, read by xclip and by requests of the test's own made
// with raw xcb, and the clipboard-manager check against a stand-in manager
// (hostileselectionowner owning CLIPBOARD_MANAGER).
#include "debugwithoutwarnings.h"
#include "messagerecorder.h"
#include "peerprocess.h"
#include "testtimeouts.h"
#include "x11selectionowner_p.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

using SolvaneClipboard::X11Selection;
using SolvaneClipboard::X11SelectionContent;
using SolvaneClipboard::X11SelectionOwner;

Q_DECLARE_METATYPE(SolvaneClipboard::X11Selection)
Q_DECLARE_METATYPE(SolvaneClipboard::X11SelectionContent)

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A PNG of noise, which does not compress: several chunks of INCR.
const QByteArray &largePng()
{
    static const QByteArray png = [] {
        QImage image(800, 600, QImage::Format_ARGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                line[x] = random.generate();
            }
        }
        return pngOf(image);
    }();
    return png;
}

QByteArray smallPng()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(qRgba(200, 30, 90, 255));
    return pngOf(image);
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    }
    return bytes;
}

const QString utf8Type = QStringLiteral("text/plain;charset=utf-8");
const QString plainType = QStringLiteral("text/plain");
const QString pngType = QStringLiteral("image/png");
const QString ownType = QStringLiteral("application/x-solvane-test");
const QByteArray utf8Text = QStringLiteral("kept: Grüße ☃").toUtf8();
// Different bytes for the other text type, so that a reader's bytes tell
// which type served it.
const QByteArray plainText("kept: plain");
const QByteArray ownBytes("\x01\x02 binary \x00 tail", 16);

// Text of both kinds, a large image and a type of the application's own.
QList<X11SelectionContent> standardContent()
{
    return {{utf8Type, utf8Text}, {plainType, plainText}, {pngType, largePng()}, {ownType, ownBytes}};
}

QString xclipName(X11Selection selection)
{
    return selection == X11Selection::Primary ? QStringLiteral("primary") : QStringLiteral("clipboard");
}

// The limit of the tests that wait for it: short, so that waiting costs
// nothing.
constexpr int shortSilenceMs = 100;

} // namespace

class X11SelectionOwnerTest : public QObject
{
    Q_OBJECT

private:
    xcb_connection_t *m_x = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    // The test connection's events not taken yet, in order.
    std::deque<EventPtr> m_events;
    std::unique_ptr<TestTimeouts> m_patient;

    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_atom_t selectionAtom(X11Selection selection)
    {
        return selection == X11Selection::Primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : atom("CLIPBOARD");
    }

    xcb_window_t ownerOf(xcb_atom_t selection)
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, selection), nullptr);
        const xcb_window_t result = reply ? reply->owner : xcb_window_t(XCB_NONE);
        std::free(reply);
        return result;
    }

    // A requestor window of the test's own, whose property changes it sees.
    xcb_window_t makeWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_x);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_x);
        return window;
    }

    // The events of the test's connection up to the first that matches,
    // which comes last; the event loop runs meanwhile, so that the owner in
    // this process answers. Empty when none came within a minute.
    std::vector<EventPtr> eventsUntil(const std::function<bool(const xcb_generic_event_t *)> &matches)
    {
        std::vector<EventPtr> taken;
        const bool found = QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
                    m_events.emplace_back(event);
                }
                while (!m_events.empty()) {
                    taken.push_back(std::move(m_events.front()));
                    m_events.pop_front();
                    if (matches(taken.back().get())) {
                        return true;
                    }
                }
                return false;
            },
            60000);
        if (!found) {
            taken.clear();
        }
        return taken;
    }

    static std::function<bool(const xcb_generic_event_t *)> notifyFor(xcb_window_t window, xcb_atom_t target)
    {
        return [window, target](const xcb_generic_event_t *event) {
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify->requestor == window &&
                notify->target == target;
        };
    }

    static bool isNewValue(const xcb_generic_event_t *event, xcb_window_t window, xcb_atom_t property)
    {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window &&
            notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
    }

    struct Property
    {
        xcb_atom_t type = XCB_ATOM_NONE;
        uint8_t format = 0;
        QByteArray value;
    };

    Property property(xcb_window_t window, xcb_atom_t name, bool remove = false)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_x, xcb_get_property(m_x, remove, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
        Property result;
        if (reply) {
            result.type = reply->type;
            result.format = reply->format;
            result.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply));
        }
        std::free(reply);
        return result;
    }

    static QList<uint32_t> words(const QByteArray &value)
    {
        QList<uint32_t> result;
        for (int i = 0; i + 4 <= value.size(); i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, value.constData() + i, sizeof word);
            result.append(word);
        }
        return result;
    }

    // Asks the owner of selection for target into property of window and
    // returns the property its answer names (None for a refusal, or when no
    // answer came).
    xcb_atom_t request(xcb_window_t window, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
                       xcb_timestamp_t time = XCB_CURRENT_TIME)
    {
        xcb_convert_selection(m_x, window, selection, target, property, time);
        xcb_flush(m_x);
        const std::vector<EventPtr> events = eventsUntil(notifyFor(window, target));
        if (events.empty()) {
            return XCB_ATOM_NONE;
        }
        return reinterpret_cast<const xcb_selection_notify_event_t *>(events.back().get())->property;
    }

    // Takes an INCR transfer into property of window, whose announcement is
    // stored: deletes it, then each chunk as it comes, up to the empty one.
    // chunks counts those that held bytes. Null when a chunk did not come.
    QByteArray readIncrementally(xcb_window_t window, xcb_atom_t name, int *chunks = nullptr)
    {
        QByteArray data("");
        int count = 0;
        xcb_delete_property(m_x, window, name);
        xcb_flush(m_x);
        for (;;) {
            if (eventsUntil([&](const xcb_generic_event_t *event) {
                    return isNewValue(event, window, name);
                }).empty()) {
                return QByteArray();
            }
            const Property chunk = property(window, name, true);
            xcb_flush(m_x);
            if (chunk.value.isEmpty()) {
                break;
            }
            data.append(chunk.value);
            ++count;
        }
        if (chunks) {
            *chunks = count;
        }
        return data;
    }

    // Sends an event of the test's making to window's client, as any client
    // can.
    void sendForged(xcb_window_t window, const void *event)
    {
        xcb_send_event(m_x, 0, window, XCB_EVENT_MASK_NO_EVENT, static_cast<const char *>(event));
        xcb_flush(m_x);
    }

    QByteArray xclipOut(X11Selection selection, const QString &target = QString())
    {
        QStringList arguments {QStringLiteral("-o"), QStringLiteral("-selection"), xclipName(selection)};
        if (!target.isEmpty()) {
            arguments << QStringLiteral("-t") << target;
        }
        return PeerProcess::run(QStringLiteral("xclip"), arguments, QByteArray(), 120000);
    }

    // xclip taking selection with content, once the server says it owns it.
    std::unique_ptr<QProcess> xclipIn(X11Selection selection, const QByteArray &content)
    {
        const xcb_window_t before = ownerOf(selectionAtom(selection));
        auto xclip = PeerProcess::start(
            QStringLiteral("xclip"),
            {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"), xclipName(selection)},
            content);
        if (!xclip ||
            !QTest::qWaitFor(
                [&] {
                    const xcb_window_t now = ownerOf(selectionAtom(selection));
                    return now != before && now != XCB_NONE;
                },
                20000)) {
            return nullptr;
        }
        return xclip;
    }

    std::unique_ptr<QProcess> startSelectionHolder(const QString &selection)
    {
        auto holder = std::make_unique<QProcess>();
        holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder->start(QStringLiteral(HOSTILESELECTIONOWNER), {QStringLiteral("silent"), selection});
        if (!holder->waitForReadyRead(10000) || !holder->readAll().startsWith("ready")) {
            return nullptr;
        }
        return holder;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<X11Selection>();
        m_x = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(m_x));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        // xclip and the test's own requests answer within any limit, but the
        // machine's load may make them late; the tests of stalled readers
        // make it short.
        m_patient = std::make_unique<TestTimeouts>([](SolvaneClipboard::ClipboardTimeouts &timeouts) {
            timeouts.pipeWriteSilenceMs = TestTimeouts::patientMs;
        });
        QVERIFY(largePng().size() > 4 * SolvaneClipboard::x11SelectionChunkBytes);
    }

    void cleanupTestCase()
    {
        m_patient.reset();
        m_events.clear();
        xcb_disconnect(m_x);
    }

    // Each type as xclip reads it, byte for byte: UTF-8 text by UTF8_STRING
    // (xclip's default) from the first text type, every type by its own name,
    // content over a chunk by INCR.
    void servesEachType_data()
    {
        QTest::addColumn<X11Selection>("selection");
        QTest::addColumn<QList<X11SelectionContent>>("content");
        QTest::addColumn<QString>("target"); // xclip -t; empty: its default, UTF8_STRING
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("utf-8 text by UTF8_STRING")
            << X11Selection::Clipboard << standardContent() << QString() << utf8Text;
        QTest::newRow("utf-8 text by UTF8_STRING, primary")
            << X11Selection::Primary << standardContent() << QString() << utf8Text;
        QTest::newRow("utf-8 text by its MIME name")
            << X11Selection::Clipboard << standardContent() << utf8Type << utf8Text;
        QTest::newRow("plain text") << X11Selection::Primary << standardContent() << plainType << plainText;
        QTest::newRow("plain text alone, by UTF8_STRING")
            << X11Selection::Clipboard << QList<X11SelectionContent> {{plainType, plainText}} << QString() << plainText;
        QTest::newRow("large png, by INCR") << X11Selection::Clipboard << standardContent() << pngType << largePng();
        QTest::newRow("large png, by INCR, primary")
            << X11Selection::Primary << standardContent() << pngType << largePng();
        QTest::newRow("small png") << X11Selection::Clipboard << QList<X11SelectionContent> {{pngType, smallPng()}}
                                   << pngType << smallPng();
        QTest::newRow("own binary type") << X11Selection::Clipboard << standardContent() << ownType << ownBytes;
        QTest::newRow("empty text") << X11Selection::Clipboard << QList<X11SelectionContent> {{utf8Type, ""}}
                                    << QString() << QByteArray("");
        // The most a keeper holds.
        const QByteArray large = patterned(64 * 1024 * 1024);
        QTest::newRow("64 MiB text, by INCR")
            << X11Selection::Clipboard << QList<X11SelectionContent> {{utf8Type, large}} << QString() << large;
    }

    void servesEachType()
    {
        QFETCH(X11Selection, selection);
        QFETCH(QList<X11SelectionContent>, content);
        QFETCH(QString, target);
        QFETCH(QByteArray, expected);
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(selection, content) && owner.take());
        QVERIFY(owner.owns());
        const QByteArray read = xclipOut(selection, target);
        QCOMPARE(read.size(), expected.size());
        QCOMPARE(sha256(read), sha256(expected));
    }

    void listsTargets()
    {
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        // UTF8_STRING once, from the first text type.
        QCOMPARE(QString::fromUtf8(xclipOut(X11Selection::Clipboard, QStringLiteral("TARGETS")))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("MULTIPLE"),
                              QStringLiteral("UTF8_STRING"), utf8Type, plainType, pngType, ownType}));
    }

    // Content of one chunk goes in one property; one byte more goes by INCR,
    // announcing its size, in chunks of at most that size.
    void chunkBoundary_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunks"); // 0: no INCR
        const int chunk = SolvaneClipboard::x11SelectionChunkBytes;
        QTest::newRow("one chunk") << chunk << 0;
        QTest::newRow("one byte more") << chunk + 1 << 2;
        QTest::newRow("three chunks") << 3 * chunk << 3;
    }

    void chunkBoundary()
    {
        QFETCH(int, size);
        QFETCH(int, chunks);
        const QByteArray content = patterned(size);
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, {{ownType, content}}) && owner.take());
        const xcb_window_t window = makeWindow();
        const xcb_atom_t target = atom(ownType.toUtf8());
        const xcb_atom_t name = atom("_SOLVANE_TEST");
        QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), target, name), name);
        const Property answer = property(window, name);
        if (chunks == 0) {
            QCOMPARE(answer.type, target);
            QCOMPARE(answer.format, uint8_t(8));
            QCOMPARE(sha256(answer.value), sha256(content));
        } else {
            QCOMPARE(answer.type, atom("INCR"));
            QCOMPARE(answer.format, uint8_t(32));
            QCOMPARE(words(answer.value), QList<uint32_t>({uint32_t(size)}));
            int received = 0;
            const QByteArray data = readIncrementally(window, name, &received);
            QCOMPARE(received, chunks);
            QCOMPARE(sha256(data), sha256(content));
        }
        xcb_destroy_window(m_x, window);
    }

    // Requests as the conventions have them, including those the owner
    // refuses.
    void answersRequests_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("noProperty"); // the request names no property
        QTest::addColumn<bool>("stale"); // a time long before the owner took the selection
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("text") << QByteArray("UTF8_STRING") << false << false << true << QByteArray("UTF8_STRING")
                              << utf8Text;
        QTest::newRow("no property: the target names it")
            << QByteArray("UTF8_STRING") << true << false << true << QByteArray("UTF8_STRING") << utf8Text;
        QTest::newRow("own type") << ownType.toUtf8() << false << false << true << ownType.toUtf8() << ownBytes;
        QTest::newRow("missing type") << QByteArray("text/html") << false << false << false << QByteArray()
                                      << QByteArray();
        QTest::newRow("from before the owner took it")
            << QByteArray("UTF8_STRING") << false << true << false << QByteArray() << QByteArray();
        QTest::newRow("MULTIPLE without a property")
            << QByteArray("MULTIPLE") << true << false << false << QByteArray() << QByteArray();
    }

    void answersRequests()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, noProperty);
        QFETCH(bool, stale);
        QFETCH(bool, answered);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, value);
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        const xcb_window_t window = makeWindow();
        const xcb_atom_t targetAtom = atom(target);
        const xcb_atom_t asked = noProperty ? xcb_atom_t(XCB_ATOM_NONE) : atom("_SOLVANE_TEST");
        // Xvfb's time is its uptime in milliseconds: 1 is before anything.
        const xcb_atom_t answer = request(window, selectionAtom(X11Selection::Clipboard), targetAtom, asked,
                                          stale ? xcb_timestamp_t(1) : xcb_timestamp_t(XCB_CURRENT_TIME));
        if (!answered) {
            QCOMPARE(answer, xcb_atom_t(XCB_ATOM_NONE));
            return;
        }
        QCOMPARE(answer, noProperty ? targetAtom : asked);
        const Property stored = property(window, answer);
        QCOMPARE(stored.type, atom(type));
        QCOMPARE(stored.value, value);
        xcb_destroy_window(m_x, window);
    }

    // TIMESTAMP: the server's time at which the owner took the selection.
    void timestamp()
    {
        const xcb_window_t window = makeWindow();
        const xcb_atom_t name = atom("_SOLVANE_TEST");
        const auto serverTime = [&] {
            xcb_change_property(m_x, XCB_PROP_MODE_APPEND, window, name, XCB_ATOM_STRING, 8, 0, nullptr);
            xcb_flush(m_x);
            const std::vector<EventPtr> events = eventsUntil([&](const xcb_generic_event_t *event) {
                return isNewValue(event, window, name);
            });
            return events.empty() ? 0u
                                  : reinterpret_cast<const xcb_property_notify_event_t *>(events.back().get())->time;
        };
        const uint32_t before = serverTime();
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        const uint32_t after = serverTime();
        const xcb_atom_t answer =
            request(window, selectionAtom(X11Selection::Clipboard), atom("TIMESTAMP"), atom("_SOLVANE_STAMP"));
        QCOMPARE(answer, atom("_SOLVANE_STAMP"));
        const Property stored = property(window, answer);
        QCOMPARE(stored.type, xcb_atom_t(XCB_ATOM_INTEGER));
        QCOMPARE(stored.format, uint8_t(32));
        const QList<uint32_t> time = words(stored.value);
        QCOMPARE(time.size(), 1);
        QVERIFY2(before <= time.first() && time.first() <= after,
                 qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before).arg(time.first()).arg(after)));
        xcb_destroy_window(m_x, window);
    }

    // MULTIPLE: each pair converted as on its own, INCR included; a refused
    // pair has its property replaced by None.
    void multiple()
    {
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QList<X11SelectionContent> content = standardContent();
        content.append({QStringLiteral("image/x-small"), smallPng()});
        QVERIFY(owner.prepare(X11Selection::Clipboard, content) && owner.take());
        const xcb_window_t window = makeWindow();
        const xcb_atom_t list = atom("_SOLVANE_LIST");
        const xcb_atom_t p[] = {atom("_SOLVANE_P1"), atom("_SOLVANE_P2"), atom("_SOLVANE_P3"),
                                atom("_SOLVANE_P4"), atom("_SOLVANE_P5"), atom("_SOLVANE_P6")};
        const uint32_t pairs[] = {atom("UTF8_STRING"), p[0], atom("image/x-small"), p[1], atom("text/html"), p[2],
                                  atom("MULTIPLE"),    p[3], atom("image/png"),     p[4], atom("TARGETS"),   p[5]};
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, window, list, atom("ATOM_PAIR"), 32, 12, pairs);
        QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), atom("MULTIPLE"), list), list);

        const QList<uint32_t> answered = words(property(window, list).value);
        QList<uint32_t> expected(std::begin(pairs), std::end(pairs));
        expected[5] = XCB_ATOM_NONE; // text/html is not offered
        expected[7] = XCB_ATOM_NONE; // MULTIPLE inside MULTIPLE
        QCOMPARE(answered, expected);
        QCOMPARE(property(window, p[0]).value, utf8Text);
        QCOMPARE(property(window, p[1]).value, smallPng());
        QCOMPARE(property(window, p[2]).type, xcb_atom_t(XCB_ATOM_NONE));
        QCOMPARE(property(window, p[3]).type, xcb_atom_t(XCB_ATOM_NONE));
        QCOMPARE(property(window, p[5]).type, xcb_atom_t(XCB_ATOM_ATOM));
        QCOMPARE(property(window, p[4]).type, atom("INCR"));
        QCOMPARE(sha256(readIncrementally(window, p[4])), sha256(largePng()));

        // A list that is not one is refused as a whole.
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, window, list, XCB_ATOM_STRING, 8, 5, "bogus");
        QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), atom("MULTIPLE"), list),
                 xcb_atom_t(XCB_ATOM_NONE));
        xcb_destroy_window(m_x, window);
    }

    // Several xclips at once, each by INCR: every one gets every byte.
    void manyReadersAtOnce()
    {
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        struct Reader
        {
            std::unique_ptr<QTemporaryFile> output;
            std::unique_ptr<QProcess> process;
            QByteArray expected;
        };
        std::vector<Reader> readers;
        for (int i = 0; i < 8; ++i) {
            Reader reader;
            reader.output = std::make_unique<QTemporaryFile>();
            QVERIFY(reader.output->open());
            reader.process = std::make_unique<QProcess>();
            reader.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            reader.process->setStandardOutputFile(reader.output->fileName());
            const bool image = i % 4 != 3;
            reader.process->start(QStringLiteral("xclip"),
                                  {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                   QStringLiteral("-t"), image ? pngType : utf8Type});
            reader.expected = image ? largePng() : utf8Text;
            readers.push_back(std::move(reader));
        }
        for (Reader &reader : readers) {
            QTRY_COMPARE_WITH_TIMEOUT(reader.process->state(), QProcess::NotRunning, 120000);
            QCOMPARE(reader.process->exitCode(), 0);
            QCOMPARE(sha256(reader.output->readAll()), sha256(reader.expected));
        }
    }

    // A requestor that takes the INCR announcement and then nothing holds
    // only its own transfer: xclips read meanwhile, and its transfer is still
    // there when it goes on.
    void stalledReaderCostsOthersNothing()
    {
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        const xcb_window_t window = makeWindow();
        const xcb_atom_t name = atom("_SOLVANE_TEST");
        QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), atom("image/png"), name), name);
        QCOMPARE(property(window, name).type, atom("INCR"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sha256(xclipOut(X11Selection::Clipboard, pngType)), sha256(largePng()));
        }
        QCOMPARE(sha256(readIncrementally(window, name)), sha256(largePng()));
        xcb_destroy_window(m_x, window);
    }

    // A transfer whose requestor took nothing for the limit, whose window
    // went, or which asked again into the same property, is abandoned; the
    // owner goes on serving.
    void abandonsTransfer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("takes nothing") << QStringLiteral("silent")
                                       << QStringLiteral("it took nothing for %1 ms").arg(shortSilenceMs);
        QTest::newRow("window destroyed") << QStringLiteral("destroy") << QStringLiteral("its window is gone");
        QTest::newRow("asks again") << QStringLiteral("again") << QStringLiteral("it asked again");
    }

    void abandonsTransfer()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        // Only the silent requestor waits for the limit; the others would
        // fail if it came first.
        std::unique_ptr<TestTimeouts> limit;
        if (how == QLatin1String("silent")) {
            limit = std::make_unique<TestTimeouts>([](SolvaneClipboard::ClipboardTimeouts &timeouts) {
                timeouts.pipeWriteSilenceMs = shortSilenceMs;
            });
        }
        DebugWithoutWarnings debug;
        MessageRecorder recorder;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        const xcb_window_t window = makeWindow();
        const xcb_atom_t name = atom("_SOLVANE_TEST");
        const xcb_atom_t png = atom("image/png");
        QElapsedTimer sinceAnnounced;
        QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), png, name), name);
        sinceAnnounced.start();
        QCOMPARE(property(window, name).type, atom("INCR"));
        const QString message = QStringLiteral("Clipboard: the transfer of the clipboard to window 0x%1 ends "
                                               "unfinished: %2")
                                    .arg(window, 0, 16)
                                    .arg(reason);
        if (how == QLatin1String("destroy")) {
            xcb_destroy_window(m_x, window);
            xcb_flush(m_x);
        } else if (how == QLatin1String("again")) {
            QCOMPARE(request(window, selectionAtom(X11Selection::Clipboard), png, name), name);
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QtDebugMsg, message), 1, 60000);
        if (how == QLatin1String("silent")) {
            QVERIFY(sinceAnnounced.elapsed() >= shortSilenceMs);
            // Taking the announcement now brings no chunk: the answer to a
            // request made after the deletion comes first, and nothing
            // before it.
            xcb_delete_property(m_x, window, name);
            const xcb_atom_t stamp = atom("_SOLVANE_STAMP");
            xcb_convert_selection(m_x, window, selectionAtom(X11Selection::Clipboard), atom("TIMESTAMP"), stamp,
                                  XCB_CURRENT_TIME);
            xcb_flush(m_x);
            const std::vector<EventPtr> events = eventsUntil(notifyFor(window, atom("TIMESTAMP")));
            QVERIFY(!events.empty());
            for (const EventPtr &event : events) {
                QVERIFY(!isNewValue(event.get(), window, name));
            }
        } else if (how == QLatin1String("again")) {
            // The second transfer is whole.
            QCOMPARE(sha256(readIncrementally(window, name)), sha256(largePng()));
        }
        QCOMPARE(sha256(xclipOut(X11Selection::Clipboard, pngType)), sha256(largePng()));
        if (how != QLatin1String("destroy")) {
            xcb_destroy_window(m_x, window);
        }
    }

    // Requests that the server would never send, made by a client: answered
    // only where the conventions allow, and nothing breaks.
    void forgedRequests_data()
    {
        QTest::addColumn<QString>("forgery");
        QTest::addColumn<bool>("refused"); // answered with None; else not answered at all
        QTest::newRow("no requestor") << QStringLiteral("no requestor") << false;
        QTest::newRow("another owner's window") << QStringLiteral("other owner") << false;
        QTest::newRow("another selection") << QStringLiteral("other selection") << true;
        QTest::newRow("INCR to a window that does not exist") << QStringLiteral("no such window") << false;
    }

    void forgedRequests()
    {
        QFETCH(QString, forgery);
        QFETCH(bool, refused);
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent()) && owner.take());
        const xcb_atom_t clipboard = selectionAtom(X11Selection::Clipboard);
        const xcb_window_t ownerWindow = ownerOf(clipboard);
        const xcb_window_t window = makeWindow();
        const xcb_atom_t png = atom("image/png");
        xcb_selection_request_event_t event = {};
        event.response_type = XCB_SELECTION_REQUEST;
        event.time = XCB_CURRENT_TIME;
        event.owner = forgery == QLatin1String("other owner") ? m_root : ownerWindow;
        event.requestor = forgery == QLatin1String("no requestor") ? xcb_window_t(XCB_WINDOW_NONE)
            : forgery == QLatin1String("no such window")           ? xcb_generate_id(m_x)
                                                                   : window;
        event.selection = forgery == QLatin1String("other selection") ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboard;
        event.target = png;
        event.property = atom("_SOLVANE_FORGED");
        sendForged(ownerWindow, &event);
        // A real request after it: its answer comes after any to the forged
        // one.
        const xcb_atom_t name = atom("_SOLVANE_TEST");
        const xcb_atom_t text = atom("UTF8_STRING");
        xcb_convert_selection(m_x, window, clipboard, text, name, XCB_CURRENT_TIME);
        xcb_flush(m_x);
        const std::vector<EventPtr> events = eventsUntil(notifyFor(window, text));
        QVERIFY(!events.empty());
        int forgedAnswers = 0;
        for (const EventPtr &e : events) {
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(e.get());
            if (notifyFor(window, png)(e.get())) {
                ++forgedAnswers;
                QCOMPARE(notify->property, xcb_atom_t(XCB_ATOM_NONE));
            }
        }
        QCOMPARE(forgedAnswers, refused ? 1 : 0);
        QCOMPARE(property(window, name).value, utf8Text);
        QCOMPARE(sha256(xclipOut(X11Selection::Clipboard, pngType)), sha256(largePng()));
        xcb_destroy_window(m_x, window);
    }

    // Losing the selection to xclip is reported once; a clear that a client
    // made up is not a loss; a transfer under way goes on to its end, and only
    // then is the owner finished.
    void reportsLoss_data()
    {
        QTest::addColumn<X11Selection>("selection");
        QTest::addColumn<bool>("transferUnderWay");
        QTest::newRow("clipboard") << X11Selection::Clipboard << false;
        QTest::newRow("primary") << X11Selection::Primary << false;
        QTest::newRow("with a transfer under way") << X11Selection::Clipboard << true;
    }

    void reportsLoss()
    {
        QFETCH(X11Selection, selection);
        QFETCH(bool, transferUnderWay);
        DebugWithoutWarnings debug;
        X11SelectionOwner owner;
        QSignalSpy lost(&owner, &X11SelectionOwner::lost);
        QSignalSpy finished(&owner, &X11SelectionOwner::finished);
        QVERIFY(owner.prepare(selection, standardContent()) && owner.take());
        const xcb_atom_t selectionName = selectionAtom(selection);
        const xcb_window_t ownerWindow = ownerOf(selectionName);
        const xcb_window_t window = makeWindow();
        const xcb_atom_t name = atom("_SOLVANE_TEST");

        // Made up: the server still names the owner.
        xcb_selection_clear_event_t clear = {};
        clear.response_type = XCB_SELECTION_CLEAR;
        clear.time = XCB_CURRENT_TIME;
        clear.owner = ownerWindow;
        clear.selection = selectionName;
        sendForged(ownerWindow, &clear);
        // Answered after the clear was handled.
        QCOMPARE(request(window, selectionName, atom("TIMESTAMP"), name), name);
        QCoreApplication::processEvents();
        QCOMPARE(lost.count(), 0);
        QVERIFY(owner.owns());

        if (transferUnderWay) {
            QCOMPARE(request(window, selectionName, atom("image/png"), name), name);
            QCOMPARE(property(window, name).type, atom("INCR"));
        }
        auto xclip = xclipIn(selection, "taken by xclip");
        QVERIFY(xclip);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 60000);
        QVERIFY(!owner.owns());
        if (transferUnderWay) {
            // Both signals are queued at once when nothing is left.
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 0);
            QCOMPARE(sha256(readIncrementally(window, name)), sha256(largePng()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(xclipOut(selection), QByteArray("taken by xclip"));
        QCOMPARE(lost.count(), 1);
        PeerProcess::stop(xclip);
        xcb_destroy_window(m_x, window);
    }

    // An X server of the test's own that stops: the owner has lost the
    // selection and is finished, with a transfer under way or not.
    void serverGoesAway()
    {
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec Xvfb -displayfd 3 -screen 0 64x64x24 -nolisten tcp -noreset 3>&1")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        const QByteArray display = ':' + server.readLine().trimmed();
        X11SelectionOwner owner;
        QSignalSpy lost(&owner, &X11SelectionOwner::lost);
        QSignalSpy finished(&owner, &X11SelectionOwner::finished);
        QVERIFY(owner.prepare(X11Selection::Clipboard, standardContent(), display) && owner.take());
        // A transfer under way on that server: a requestor of the test's
        // own has taken the INCR announcement.
        xcb_connection_t *x = xcb_connect(display.constData(), nullptr);
        const auto disconnect = qScopeGuard([x] {
            xcb_disconnect(x);
        });
        QVERIFY(!xcb_connection_has_error(x));
        const xcb_window_t window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0,
                          1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const auto internOn = [x](const char *name) {
            xcb_intern_atom_reply_t *reply =
                xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name), nullptr);
            const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return result;
        };
        const xcb_atom_t name = internOn("_SOLVANE_TEST");
        xcb_convert_selection(x, window, internOn("CLIPBOARD"), internOn("image/png"), name, XCB_CURRENT_TIME);
        xcb_flush(x);
        QVERIFY(QTest::qWaitFor(
            [x] {
                EventPtr event(xcb_poll_for_event(x));
                return event && (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            },
            60000));
        MessageRecorder recorder;
        server.terminate();
        QVERIFY(server.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(!owner.owns());
        QCOMPARE(
            recorder.count(QtWarningMsg,
                           QStringLiteral("Clipboard: the X server closed the connection of the clipboard's keeper")),
            1);
    }

    void takeFails_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("noTypes");
        QTest::addColumn<QString>("before"); // what the owner did before: prepare, take or nothing
        QTest::addColumn<QString>("warning");
        QTest::newRow("no server") << QByteArray(":9999") << false << QString()
                                   << QStringLiteral("Clipboard: cannot connect to the X server :9999 to keep the "
                                                     "clipboard");
        QTest::newRow("no types") << QByteArray() << true << QString()
                                  << QStringLiteral("Clipboard: no type to offer; the clipboard is not taken");
        QTest::newRow("prepared twice")
            << QByteArray() << false << QStringLiteral("prepare")
            << QStringLiteral(
                   "Clipboard: this X11 owner has prepared a selection already; it cannot take the clipboard");
        QTest::newRow("taken twice") << QByteArray() << false << QStringLiteral("take")
                                     << QStringLiteral("Clipboard: this X11 owner has prepared a selection already; "
                                                       "it cannot take the clipboard");
    }

    void takeFails()
    {
        QFETCH(QByteArray, display);
        QFETCH(bool, noTypes);
        QFETCH(QString, before);
        QFETCH(QString, warning);
        X11SelectionOwner owner;
        if (!before.isEmpty()) {
            QVERIFY(owner.prepare(X11Selection::Primary, standardContent()));
        }
        if (before == QLatin1String("take")) {
            QVERIFY(owner.take());
        }
        MessageRecorder recorder;
        QVERIFY(!owner.prepare(X11Selection::Clipboard, noTypes ? QList<X11SelectionContent>() : standardContent(),
                               display));
        QCOMPARE(recorder.count(QtWarningMsg, warning), 1);
        // What was prepared before is still to be taken, once; nothing
        // else is.
        QCOMPARE(owner.take(), before == QLatin1String("prepare"));
        QCOMPARE(recorder.count(QtWarningMsg,
                                QStringLiteral("Clipboard: this X11 owner has no selection prepared "
                                               "to take")),
                 before == QLatin1String("prepare") ? 0 : 1);
    }

    // Ownership by the server's word: a window of the connection's own
    // owns the selection until another client's does.
    void ownedBy_data()
    {
        QTest::addColumn<X11Selection>("selection");
        QTest::newRow("clipboard") << X11Selection::Clipboard;
        QTest::newRow("primary") << X11Selection::Primary;
    }

    void ownedBy()
    {
        QFETCH(X11Selection, selection);
        const xcb_window_t window = makeWindow();
        xcb_set_selection_owner(m_x, window, selectionAtom(selection), XCB_CURRENT_TIME);
        QCOMPARE(ownerOf(selectionAtom(selection)), window);
        QVERIFY(SolvaneClipboard::x11OwnedBy(m_x, selection));
        {
            // Another client's window: this process's owner, on a
            // connection of its own.
            X11SelectionOwner owner;
            QVERIFY(owner.prepare(selection, standardContent()) && owner.take());
            QVERIFY(!SolvaneClipboard::x11OwnedBy(m_x, selection));
        }
        QCOMPARE(ownerOf(selectionAtom(selection)), xcb_window_t(XCB_WINDOW_NONE));
        QVERIFY(!SolvaneClipboard::x11OwnedBy(m_x, selection));
        QVERIFY(!SolvaneClipboard::x11OwnedBy(nullptr, selection));
        xcb_destroy_window(m_x, window);
    }

    // Whether a manager takes the content over at exit: only the clipboard,
    // and only while a client owns CLIPBOARD_MANAGER.
    void clipboardManager_data()
    {
        QTest::addColumn<bool>("managerRuns");
        QTest::addColumn<X11Selection>("selection");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("no manager, clipboard") << false << X11Selection::Clipboard << false;
        QTest::newRow("no manager, primary") << false << X11Selection::Primary << false;
        QTest::newRow("manager, clipboard") << true << X11Selection::Clipboard << true;
        QTest::newRow("manager, primary") << true << X11Selection::Primary << false;
    }

    void clipboardManager()
    {
        QFETCH(bool, managerRuns);
        QFETCH(X11Selection, selection);
        QFETCH(bool, keeps);
        std::unique_ptr<QProcess> manager;
        if (managerRuns) {
            manager = startSelectionHolder(QStringLiteral("CLIPBOARD_MANAGER"));
            QVERIFY(manager);
        } else {
            QCOMPARE(ownerOf(atom("CLIPBOARD_MANAGER")), xcb_window_t(XCB_WINDOW_NONE));
        }
        QCOMPARE(SolvaneClipboard::x11ClipboardManagerKeeps(m_x, selection), keeps);
        if (manager) {
            manager->kill();
            manager->waitForFinished();
            // The manager gone, nobody keeps the content.
            QTRY_COMPARE(ownerOf(atom("CLIPBOARD_MANAGER")), xcb_window_t(XCB_WINDOW_NONE));
            QVERIFY(!SolvaneClipboard::x11ClipboardManagerKeeps(m_x, selection));
        }
    }
};

QTEST_GUILESS_MAIN(X11SelectionOwnerTest)

#include "x11selectionownertest.moc"
