// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "messagerecorder.h"

#include <VelCursorSaver>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <optional>
#include <type_traits>

// A move hands the entry over without allocating, so it cannot throw.
static_assert(std::is_nothrow_move_constructible_v<VelCursorSaver>);
static_assert(std::is_nothrow_move_assignable_v<VelCursorSaver>);

namespace {

const QString s_notOwnedWarning =
    QStringLiteral("This VelCursorSaver doesn't own the cursor anymore, invalid call to restoreCursor().");

// The shape on top of the override-cursor stack, as a number: -1 stands for
// an empty stack, which no Qt::CursorShape value can express.
const int NoOverride = -1;

int topShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : NoOverride;
}

} // namespace

class VelCursorSaverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void restoreCursorThenWarns();
    void destructorRestores();
    void nestedSaversUnwind();
    void moveConstructionHandsOver();
    void moveConstructionFromReleased();
    void movedFromRestoresNothing();
    void moveAssignment_data();
    void moveAssignment();
};

// Every test starts from and must return to an empty override-cursor stack.
void VelCursorSaverTest::init()
{
    QCOMPARE(topShape(), NoOverride);
}

void VelCursorSaverTest::cleanup()
{
    bool leftOver = false;
    while (QGuiApplication::overrideCursor()) {
        leftOver = true;
        QGuiApplication::restoreOverrideCursor();
    }
    QVERIFY2(!leftOver, "an override cursor was left on the stack");
}

void VelCursorSaverTest::restoreCursorThenWarns()
{
    // An entry of someone else below the saver's shows whether the saver pops
    // more than its own.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        MessageRecorder capture("solvane");
        VelCursorSaver saver(Qt::WaitCursor);
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        saver.restoreCursor();
        QCOMPARE(topShape(), int(Qt::CrossCursor));
        QVERIFY(capture.messages().isEmpty());

        saver.restoreCursor();
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), 1);
        QCOMPARE(topShape(), int(Qt::CrossCursor));
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
}

void VelCursorSaverTest::destructorRestores()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        VelCursorSaver saver(Qt::WaitCursor);
        QCOMPARE(topShape(), int(Qt::WaitCursor));
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
}

void VelCursorSaverTest::nestedSaversUnwind()
{
    MessageRecorder capture("solvane");
    {
        VelCursorSaver outer(Qt::WaitCursor);
        {
            VelCursorSaver inner(Qt::BusyCursor);
            QCOMPARE(topShape(), int(Qt::BusyCursor));
        }
        QCOMPARE(topShape(), int(Qt::WaitCursor));
    }
    QCOMPARE(topShape(), NoOverride);
    QVERIFY(capture.messages().isEmpty());
}

void VelCursorSaverTest::moveConstructionHandsOver()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        MessageRecorder capture("solvane");
        VelCursorSaver source(Qt::WaitCursor);
        VelCursorSaver moved(std::move(source));
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        // The moved-from saver is no longer responsible for the entry...
        source.restoreCursor();
        QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), 1);
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        // ...the new one is, and pops it exactly once.
        moved.restoreCursor();
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(topShape(), int(Qt::CrossCursor));
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));

    {
        VelCursorSaver source(Qt::WaitCursor);
        {
            VelCursorSaver moved(std::move(source));
        }
        // The new saver's destruction took the entry away, not the source's.
        QCOMPARE(topShape(), int(Qt::CrossCursor));
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
}

void VelCursorSaverTest::moveConstructionFromReleased()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        MessageRecorder capture("solvane");
        VelCursorSaver source(Qt::WaitCursor);
        source.restoreCursor();
        VelCursorSaver moved(std::move(source));
        moved.restoreCursor();
        QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), 1);
        QCOMPARE(topShape(), int(Qt::CrossCursor));
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
}

// A moved-from saver holds nothing: ending it, restoring through it or moving
// it on pops nothing, and it can take over another saver's entry again.
void VelCursorSaverTest::movedFromRestoresNothing()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        MessageRecorder capture("solvane");
        std::optional<VelCursorSaver> source;
        source.emplace(Qt::WaitCursor);
        VelCursorSaver moved(std::move(*source));

        // Moving the empty saver on hands over nothing.
        VelCursorSaver second(std::move(*source));
        second.restoreCursor();
        QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), 1);
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        // Assigning an empty saver to an empty one changes nothing.
        *source = std::move(second);
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        // The empty saver takes over a live entry again and pops it once.
        {
            VelCursorSaver busy(Qt::BusyCursor);
            *source = std::move(busy);
        }
        QCOMPARE(topShape(), int(Qt::BusyCursor));
        source.reset();
        QCOMPARE(topShape(), int(Qt::WaitCursor));

        moved.restoreCursor();
        QCOMPARE(topShape(), int(Qt::CrossCursor));
        QCOMPARE(capture.messages().size(), 1);
    }
    QCOMPARE(topShape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
}

enum class AssignCase {
    BothOwnSourceNewer,
    BothOwnTargetNewer,
    TargetReleased,
    SourceReleased,
    Self,
};
Q_DECLARE_METATYPE(AssignCase)

void VelCursorSaverTest::moveAssignment_data()
{
    QTest::addColumn<AssignCase>("scenario");
    // The top of the stack right after the assignment.
    QTest::addColumn<Qt::CursorShape>("shownAfter");
    // Whether the target owns an entry afterwards.
    QTest::addColumn<bool>("targetOwns");

    QTest::newRow("both own, source pushed last") << AssignCase::BothOwnSourceNewer << Qt::BusyCursor << true;
    QTest::newRow("both own, target pushed last") << AssignCase::BothOwnTargetNewer << Qt::BusyCursor << true;
    QTest::newRow("target already restored") << AssignCase::TargetReleased << Qt::BusyCursor << true;
    QTest::newRow("source already restored") << AssignCase::SourceReleased << Qt::CrossCursor << false;
    QTest::newRow("self") << AssignCase::Self << Qt::WaitCursor << true;
}

void VelCursorSaverTest::moveAssignment()
{
    QFETCH(AssignCase, scenario);
    QFETCH(Qt::CursorShape, shownAfter);
    QFETCH(bool, targetOwns);

    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        MessageRecorder capture("solvane");
        std::optional<VelCursorSaver> target;
        std::optional<VelCursorSaver> source;
        // Savers end in the reverse order of their creation, so a saver that
        // restores early is the one created last.
        switch (scenario) {
        case AssignCase::BothOwnTargetNewer:
            source.emplace(Qt::BusyCursor);
            target.emplace(Qt::WaitCursor);
            break;
        case AssignCase::TargetReleased:
            target.emplace(Qt::WaitCursor);
            target->restoreCursor();
            source.emplace(Qt::BusyCursor);
            break;
        case AssignCase::SourceReleased:
            target.emplace(Qt::WaitCursor);
            source.emplace(Qt::BusyCursor);
            source->restoreCursor();
            break;
        case AssignCase::BothOwnSourceNewer:
        case AssignCase::Self:
            target.emplace(Qt::WaitCursor);
            source.emplace(Qt::BusyCursor);
            break;
        }

        if (scenario == AssignCase::Self) {
            source.reset();
            VelCursorSaver &alias = *target;
            *target = std::move(alias);
        } else {
            *target = std::move(*source);
        }
        QCOMPARE(topShape(), int(shownAfter));

        // The source never pops anything after it has been moved from.
        if (source) {
            const int before = capture.count(QtWarningMsg, s_notOwnedWarning);
            source->restoreCursor();
            QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), before + 1);
            source.reset();
            QCOMPARE(topShape(), int(shownAfter));
        }

        // The target pops the one entry it stands for, which uncovers the
        // entry that was there before either saver.
        const int before = capture.count(QtWarningMsg, s_notOwnedWarning);
        target->restoreCursor();
        QCOMPARE(capture.count(QtWarningMsg, s_notOwnedWarning), targetOwns ? before : before + 1);
        QCOMPARE(topShape(), int(Qt::CrossCursor));
        target.reset();
        QCOMPARE(topShape(), int(Qt::CrossCursor));
    }
    QGuiApplication::restoreOverrideCursor();
}

QTEST_MAIN(VelCursorSaverTest)

#include "velcursorsavertest.moc"
