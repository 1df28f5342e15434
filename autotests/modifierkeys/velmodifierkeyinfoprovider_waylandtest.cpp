// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on Wayland, against the test compositor offering the
// key-state global at version 3: the three lock keys, their states as the
// compositor reports them, the requests the client sends and does not send.
#include "modifiersignallog.h"
#include "testcompositor.h"

#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString fetchRecord = QStringLiteral("request org_tavo_brun_keystate fetchStates");

QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

void collectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_messages << message;
    s_previousHandler(type, context, message);
}

QList<Qt::Key> sortedKeys(QList<Qt::Key> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The entries of a log without the keys the keyboard's keymap adds: the
// seat keyboard of the compositor comes with one, whenever it arrives.
QStringList withoutKeymapKeys(QStringList entries)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QString &entry) {
                                     return entry.startsWith(QLatin1String("added "));
                                 }),
                  entries.end());
    return entries;
}

} // namespace

class VelModifierKeyInfoWaylandTest : public QObject
{
    Q_OBJECT
public:
    explicit VelModifierKeyInfoWaylandTest(TestCompositor *compositor) : m_compositor(compositor) { }

private Q_SLOTS:
    void init();
    void lockKeysKnownFromStart();
    void boundAtVersion3WithoutWarning();
    void fetchStatesAnswered();
    void stateChanged_data();
    void stateChanged();
    void requestsSendNothing();
    void destroySentOnDeletion();

private:
    // A new info object, once its global is bound and its fetchStates
    // answered; fails the test otherwise.
    std::unique_ptr<VelModifierKeyInfo> boundInfo();

    TestCompositor *m_compositor;
};

void VelModifierKeyInfoWaylandTest::init()
{
    // Every test starts from a compositor with all keys unlocked.
    for (int key = 0; key < 3; ++key) {
        QVERIFY(m_compositor->command(QStringLiteral("keystate %1 0").arg(key)));
    }
    m_compositor->clearRecords();
}

std::unique_ptr<VelModifierKeyInfo> VelModifierKeyInfoWaylandTest::boundInfo()
{
    auto info = std::make_unique<VelModifierKeyInfo>();
    if (!m_compositor->waitForRecord(fetchRecord) || !m_compositor->sync()) {
        return nullptr;
    }
    // And the keymap of the seat keyboard.
    if (!QTest::qWaitFor([&] {
            return info->knowsKey(Qt::Key_Shift);
        })) {
        return nullptr;
    }
    return info;
}

void VelModifierKeyInfoWaylandTest::lockKeysKnownFromStart()
{
    VelModifierKeyInfo info;
    ModifierSignalLog log(&info);
    const QList<Qt::Key> lockKeys {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
    QCOMPARE(sortedKeys(info.knownKeys()), sortedKeys(lockKeys));
    QVERIFY(!info.knowsKey(Qt::Key_Shift));
    for (Qt::Key key : lockKeys) {
        QVERIFY(info.knowsKey(key));
        QVERIFY(!info.isKeyLocked(key));
        QVERIFY(!info.isKeyLatched(key));
    }
    // Binding and the answer to fetchStates (all unlocked) change nothing;
    // the keyboard's keymap adds its modifier keys.
    QVERIFY(m_compositor->waitForRecord(fetchRecord));
    QVERIFY(m_compositor->sync());
    QTRY_VERIFY(info.knowsKey(Qt::Key_Shift));
    QCOMPARE(withoutKeymapKeys(log.entries), QStringList());
    QVERIFY(log.entries.contains(QStringLiteral("added Shift")));
    QCOMPARE(m_compositor->records().count(fetchRecord), 1);
}

void VelModifierKeyInfoWaylandTest::boundAtVersion3WithoutWarning()
{
    s_messages.clear();
    s_previousHandler = qInstallMessageHandler(collectMessage);
    auto info = boundInfo();
    qInstallMessageHandler(s_previousHandler);
    QVERIFY(info);
    QVERIFY(m_compositor->records().contains(QStringLiteral("bind org_tavo_brun_keystate 3")));
    QCOMPARE(s_messages, QStringList());
}

void VelModifierKeyInfoWaylandTest::fetchStatesAnswered()
{
    QVERIFY(m_compositor->command(QStringLiteral("keystate 0 2")));
    QVERIFY(m_compositor->command(QStringLiteral("keystate 2 1")));
    VelModifierKeyInfo info;
    ModifierSignalLog log(&info);
    QVERIFY(!info.isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(m_compositor->waitForRecord(fetchRecord));
    QVERIFY(m_compositor->sync());
    QCOMPARE(withoutKeymapKeys(log.entries),
             (QStringList {ModifierSignalLog::entry("locked", Qt::Key_CapsLock, true),
                           ModifierSignalLog::entry("latched", Qt::Key_ScrollLock, true)}));
    QVERIFY(info.isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(info.isKeyLatched(Qt::Key_ScrollLock));
    QVERIFY(!info.isKeyLocked(Qt::Key_NumLock));
}

void VelModifierKeyInfoWaylandTest::stateChanged_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("expected");
    const auto entry = &ModifierSignalLog::entry;

    QTest::newRow("caps locked") << QStringList {QStringLiteral("0 2")}
                                 << QStringList {entry("locked", Qt::Key_CapsLock, true)};
    QTest::newRow("repeated state is silent") << QStringList {QStringLiteral("0 2"), QStringLiteral("0 2")}
                                              << QStringList {entry("locked", Qt::Key_CapsLock, true)};
    QTest::newRow("locked to latched") << QStringList {QStringLiteral("1 2"), QStringLiteral("1 1")}
                                       << QStringList {entry("locked", Qt::Key_NumLock, true),
                                                       entry("latched", Qt::Key_NumLock, true),
                                                       entry("locked", Qt::Key_NumLock, false)};
    QTest::newRow("latched to unlocked") << QStringList {QStringLiteral("2 1"), QStringLiteral("2 0")}
                                         << QStringList {entry("latched", Qt::Key_ScrollLock, true),
                                                         entry("latched", Qt::Key_ScrollLock, false)};
    QTest::newRow("unlocked while unlocked") << QStringList {QStringLiteral("2 0")} << QStringList();
    QTest::newRow("unknown key ignored") << QStringList {QStringLiteral("3 2")} << QStringList();
    QTest::newRow("unknown state ignored")
        << QStringList {QStringLiteral("0 3"), QStringLiteral("1 4294967295")} << QStringList();
    QTest::newRow("valid after ignored") << QStringList {QStringLiteral("7 1"), QStringLiteral("0 1")}
                                         << QStringList {entry("latched", Qt::Key_CapsLock, true)};
}

void VelModifierKeyInfoWaylandTest::stateChanged()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, expected);
    auto info = boundInfo();
    QVERIFY(info);
    const QList<Qt::Key> knownBefore = sortedKeys(info->knownKeys());
    ModifierSignalLog log(info.get());
    for (const QString &event : qAsConst(events)) {
        QVERIFY(m_compositor->command(QStringLiteral("keystate ") + event));
    }
    QVERIFY(m_compositor->sync());
    QCOMPARE(log.entries, expected);
    // Ignored values never add keys.
    QCOMPARE(sortedKeys(info->knownKeys()), knownBefore);
    // The global reports no presses, and without focus the keyboard none.
    QVERIFY(!info->isKeyPressed(Qt::Key_CapsLock));
    QVERIFY(!info->isKeyPressed(Qt::Key_NumLock));
}

void VelModifierKeyInfoWaylandTest::requestsSendNothing()
{
    auto info = boundInfo();
    QVERIFY(info);
    m_compositor->clearRecords();
    QVERIFY(!info->setKeyLocked(Qt::Key_CapsLock, true));
    QVERIFY(!info->setKeyLatched(Qt::Key_NumLock, true));
    QVERIFY(!info->setKeyLocked(Qt::Key_Shift, true));
    QVERIFY(m_compositor->sync());
    QCOMPARE(m_compositor->records(), QStringList());
    QVERIFY(!info->isKeyLocked(Qt::Key_CapsLock));
    QVERIFY(!info->isButtonPressed(Qt::LeftButton));
}

void VelModifierKeyInfoWaylandTest::destroySentOnDeletion()
{
    auto info = boundInfo();
    QVERIFY(info);
    m_compositor->clearRecords();
    info.reset();
    QVERIFY(m_compositor->sync());
    QCOMPARE(m_compositor->records(), QStringList {QStringLiteral("request org_tavo_brun_keystate destroy")});
    // The compositor has no object left to send to.
    QVERIFY(m_compositor->command(QStringLiteral("keystate 0 2")));
    QVERIFY(m_compositor->sync());
}

int main(int argc, char **argv)
{
    TestCompositor compositor;
    if (!compositor.start({QStringLiteral("org_tavo_brun_keystate=3")})) {
        return 1;
    }
    int result = 0;
    VelModifierKeyInfo *outlivesApplication = nullptr;
    {
        QGuiApplication app(argc, argv);
        VelModifierKeyInfoWaylandTest test(&compositor);
        result = QTest::qExec(&test, argc, argv);

        // An info object still alive when the application object goes away
        // must let go of the Wayland integration before it is freed; the
        // delete below must neither crash nor touch freed memory.
        compositor.clearRecords();
        outlivesApplication = new VelModifierKeyInfo;
        if (!compositor.waitForRecord(fetchRecord)) {
            qWarning("the last info object never bound its global");
            result = 1;
        }
    }
    delete outlivesApplication;
    return result;
}

#include "velmodifierkeyinfoprovider_waylandtest.moc"
