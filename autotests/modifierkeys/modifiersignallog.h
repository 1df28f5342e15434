// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef MODIFIERSIGNALLOG_H
#define MODIFIERSIGNALLOG_H

#include <VelModifierKeyInfo>

#include <QMetaEnum>
#include <QStringList>

// Collects every signal of a VelModifierKeyInfo as one readable line, in the
// order of emission: "pressed Shift 1", "locked CapsLock 0", "added Hyper",
// "button MiddleButton 1".
class ModifierSignalLog : public QObject
{
public:
    // The log is the context object of each connection, so destroying it, or info, ends the
    // recording. Entries start with the first signal after construction; earlier state is not
    // recorded.
    explicit ModifierSignalLog(VelModifierKeyInfo *info)
    {
        connect(info, &VelModifierKeyInfo::keyPressed, this, [this](Qt::Key key, bool on) {
            entries << entry("pressed", key, on);
        });
        connect(info, &VelModifierKeyInfo::keyLatched, this, [this](Qt::Key key, bool on) {
            entries << entry("latched", key, on);
        });
        connect(info, &VelModifierKeyInfo::keyLocked, this, [this](Qt::Key key, bool on) {
            entries << entry("locked", key, on);
        });
        connect(info, &VelModifierKeyInfo::keyAdded, this, [this](Qt::Key key) {
            entries << QStringLiteral("added ") + keyName(key);
        });
        connect(info, &VelModifierKeyInfo::keyRemoved, this, [this](Qt::Key key) {
            entries << QStringLiteral("removed ") + keyName(key);
        });
        connect(info, &VelModifierKeyInfo::buttonPressed, this, [this](Qt::MouseButton button, bool on) {
            // The bool is formatted as a number, so a press of the middle button gives "button
            // Middle 1" and its release "button Middle 0".
            entries << QStringLiteral("button %1 %2").arg(buttonName(button)).arg(on);
        });
    }

    static QString keyName(Qt::Key key)
    {
        // For a value that is not in the enum valueToKey returns null, and the name becomes empty.
        return QLatin1String(QMetaEnum::fromType<Qt::Key>().valueToKey(key)).mid(4); // without "Key_"
    }
    static QString buttonName(Qt::MouseButton button)
    {
        switch (button) {
        case Qt::LeftButton:
            return QStringLiteral("Left");
        case Qt::MiddleButton:
            return QStringLiteral("Middle");
        case Qt::RightButton:
            return QStringLiteral("Right");
        case Qt::XButton1:
            return QStringLiteral("X1");
        case Qt::XButton2:
            return QStringLiteral("X2");
        default:
            // Other buttons show their flag value in hexadecimal.
            return QString::number(int(button), 16);
        }
    }
    // Public and static so that tests build their expected lines with the same formatting as the
    // recorded ones.
    static QString entry(const char *what, Qt::Key key, bool on)
    {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(what), keyName(key)).arg(on);
    }

    // Open to the tests, which compare the whole list and may clear it between steps.
    QStringList entries;
};

#endif
