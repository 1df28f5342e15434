// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on Wayland when the compositor offers no key-state
// global, and no window has keyboard focus: the three lock keys are known,
// unlocked and of unknown state, the keymap adds the other modifier keys,
// nothing is sent, nothing is logged.
#include "modifiersignallog.h"
#include "testcompositor.h"

#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QTest>

class VelModifierKeyInfoNoGlobalTest : public QObject
{
    Q_OBJECT
public:
    explicit VelModifierKeyInfoNoGlobalTest(TestCompositor *compositor) : m_compositor(compositor) { }

private Q_SLOTS:
    void withoutGlobal();

private:
    TestCompositor *m_compositor;
};

static QStringList s_messages;

static void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages << message;
}

void VelModifierKeyInfoNoGlobalTest::withoutGlobal()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    VelModifierKeyInfo info;
    ModifierSignalLog log(&info);
    // Let the registry be processed, as it would be for a present global.
    QVERIFY(m_compositor->sync());
    QVERIFY(m_compositor->sync());
    qInstallMessageHandler(previous);

    QCOMPARE(s_messages, QStringList());
    QCOMPARE(m_compositor->records(), QStringList());
    QTRY_VERIFY(info.knowsKey(Qt::Key_Shift));
    for (const QString &entry : qAsConst(log.entries)) {
        QVERIFY2(entry.startsWith(QLatin1String("added ")), qPrintable(entry));
    }
    for (Qt::Key key : {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Shift}) {
        QVERIFY(info.knowsKey(key));
        QVERIFY(!info.isKeyLocked(key));
        // Off, as far as anyone knows: without focus nothing reported it.
        QCOMPARE(info.stateSource(key), VelModifierKeyInfo::NoSource);
    }
    QVERIFY(!info.setKeyLocked(Qt::Key_CapsLock, true));
}

int main(int argc, char **argv)
{
    TestCompositor compositor;
    if (!compositor.start()) {
        return 1;
    }
    QGuiApplication app(argc, argv);
    VelModifierKeyInfoNoGlobalTest test(&compositor);
    return QTest::qExec(&test, argc, argv);
}

#include "velmodifierkeyinfoprovider_waylandnoglobaltest.moc"
