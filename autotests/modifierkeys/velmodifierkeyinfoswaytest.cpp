// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// VelModifierKeyInfo on a real compositor without the key-state global
// (headless sway): while its window has keyboard focus, the application
// follows Shift and Caps Lock as a virtual keyboard (wtype) sets them
// through the keyboard's modifier state.
#include "modifiersignallog.h"

#include <VelModifierKeyInfo>

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// sway maps (and focuses) a window only once it has content.
class PaintedWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }
};

} // namespace

class VelModifierKeyInfoSwayTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        m_window = std::make_unique<PaintedWindow>();
        m_window->resize(200, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->isActive());
        m_info = std::make_unique<VelModifierKeyInfo>();
        QTRY_VERIFY(m_info->knowsKey(Qt::Key_Shift));
    }
    void cleanupTestCase()
    {
        m_info.reset();
        m_window.reset();
    }

    void followedWhileFocused_data()
    {
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shift") << QStringLiteral("shift") << Qt::Key_Shift
                               << QStringList {ModifierSignalLog::entry("pressed", Qt::Key_Shift, true),
                                               ModifierSignalLog::entry("pressed", Qt::Key_Shift, false)};
        QTest::newRow("caps lock") << QStringLiteral("capslock") << Qt::Key_CapsLock
                                   << QStringList {ModifierSignalLog::entry("locked", Qt::Key_CapsLock, true),
                                                   ModifierSignalLog::entry("locked", Qt::Key_CapsLock, false)};
    }
    void followedWhileFocused()
    {
        QFETCH(QString, modifier);
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, expected);
        ModifierSignalLog log(m_info.get());
        // Each wtype run adds a keyboard: the window gets leave and enter,
        // and with the enter the current modifier state.
        QProcess wtype;
        wtype.start(QStringLiteral("wtype"),
                    {QStringLiteral("-M"), modifier, QStringLiteral("-s"), QStringLiteral("300"), QStringLiteral("-m"),
                     modifier});
        // wtype's keyboard brings a keymap of its own, which may bind other
        // modifier keys (Meta, say): those come as added and removed keys.
        const auto states = [&log] {
            QStringList entries = log.entries;
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [](const QString &entry) {
                                             return entry.startsWith(QLatin1String("added ")) ||
                                                 entry.startsWith(QLatin1String("removed "));
                                         }),
                          entries.end());
            return entries;
        };
        QTRY_COMPARE(states().mid(0, 1), expected.mid(0, 1));
        QCOMPARE(m_info->stateSource(key), VelModifierKeyInfo::KeyboardFocus);
        QTRY_COMPARE(states(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(wtype.state() == QProcess::NotRunning, 15000);
        QCOMPARE(states(), expected);
    }

private:
    std::unique_ptr<PaintedWindow> m_window;
    std::unique_ptr<VelModifierKeyInfo> m_info;
};

QTEST_MAIN(VelModifierKeyInfoSwayTest)

#include "velmodifierkeyinfoswaytest.moc"
