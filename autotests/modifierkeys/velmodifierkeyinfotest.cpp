// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on a platform without a provider (offscreen): one
// warning per object, no keys, every answer empty, requests refused.
#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

// States are moved in the toolkit's containers as plain bytes.
static_assert(QTypeInfo<VelModifierKeyState>::isRelocatable);

class VelModifierKeyInfoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void warnsOncePerObject();
    void answersEmpty_data();
    void answersEmpty();
};

// File-level because a Qt message handler is a plain function pointer and can't carry state of its
// own.
static QStringList s_messages;

// Keeps messages of every type and category and passes none on, so any unrelated output while it
// is installed also ends up in the compared list.
static void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages << message;
}

void VelModifierKeyInfoTest::warnsOncePerObject()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    s_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    {
        // The inner scope destroys both objects while the collector is still installed, so
        // messages from their destructors would be caught too.
        VelModifierKeyInfo first;
        VelModifierKeyInfo second;
        // Queries and requests add nothing to the log.
        first.knownKeys();
        first.setKeyLocked(Qt::Key_CapsLock, true);
        second.setKeyLatched(Qt::Key_Shift, true);
        second.isKeyPressed(Qt::Key_Shift);
    }
    // Restored before the comparison: a failing QCOMPARE returns from the function at once and
    // would leave the collector in place for later tests.
    qInstallMessageHandler(previous);
    const QString warning = QStringLiteral("No modifierkeyinfo backend for platform \"offscreen\"");
    QCOMPARE(s_messages, (QStringList {warning, warning}));
}

void VelModifierKeyInfoTest::answersEmpty_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Shift") << Qt::Key_Shift;
    QTest::newRow("Caps Lock") << Qt::Key_CapsLock;
    QTest::newRow("Num Lock") << Qt::Key_NumLock;
    QTest::newRow("Alt") << Qt::Key_Alt;
}

void VelModifierKeyInfoTest::answersEmpty()
{
    QFETCH(Qt::Key, key);
    // Must precede the construction of info; QTest also fails the row if the announced warning
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg, "No modifierkeyinfo backend for platform \"offscreen\"");
    VelModifierKeyInfo info;
    QSignalSpy pressed(&info, &VelModifierKeyInfo::keyPressed);
    QSignalSpy latched(&info, &VelModifierKeyInfo::keyLatched);
    QSignalSpy locked(&info, &VelModifierKeyInfo::keyLocked);
    QSignalSpy added(&info, &VelModifierKeyInfo::keyAdded);

    QVERIFY(info.knownKeys().isEmpty());
    QVERIFY(!info.knowsKey(key));
    QVERIFY(!info.isKeyPressed(key));
    QVERIFY(!info.isKeyLatched(key));
    QVERIFY(!info.isKeyLocked(key));
    QVERIFY(!info.setKeyLatched(key, true));
    QVERIFY(!info.setKeyLocked(key, true));
    QVERIFY(!info.isButtonPressed(Qt::LeftButton));
    // Lets queued events run, so that a refused request taking effect late would show in the
    // repeated lock query or in the spies.
    QCoreApplication::processEvents();
    QVERIFY(!info.isKeyLocked(key));
    // Counts can't be negative, so a zero sum means that each of the four is zero.
    QCOMPARE(pressed.count() + latched.count() + locked.count() + added.count(), 0);
}

QTEST_MAIN(VelModifierKeyInfoTest)
#include "velmodifierkeyinfotest.moc"
