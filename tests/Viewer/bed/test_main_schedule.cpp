// The main timer's schedule: the 16-bit wrap of the second grid, catching up after a stall with the
// "Lag" line, the order of the per-second steps, the debug switch re-read, and one failing bed or
// step leaving the rest of that second to run.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <stdexcept>
#include <vector>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/bed/cltDevice.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

struct RecordingSteps final : bed::SecondSteps {
    void StatusBar_Refresh() override {
        calls.emplace_back("StatusBar_Refresh");
        if (bFailRefresh) throw std::runtime_error("strip gone");
    }
    void TovraComm_TaskRun() override { calls.emplace_back("TovraComm_TaskRun"); }
    void Area_Notify() override { calls.emplace_back("Area_Notify"); }
    std::vector<std::string> calls;
    bool bFailRefresh = false;
};

// A database that fails the first time a bed asks it anything.
struct FailingOnceDatabase final : bed::DatabasePort {
    [[nodiscard]] bool bInitOK() const override {
        if (nCalls++ == 0) throw std::runtime_error("database gone");
        return false;
    }
    [[nodiscard]] int32_t nAutoArchiveTimer() const override { return 0; }
    [[nodiscard]] QString sDBPath() const override { return {}; }
    int32_t Exam_Add(clsExamInfo&, bool) override { return 0; }
    int32_t Exam_Update(const clsExamInfo&) override { return 0; }
    int32_t Exam_Del(int32_t) override { return 0; }
    mutable int nCalls = 0;
};

class MainScheduleTest : public bedtest::AlarmWorld {
protected:
    [[nodiscard]] static QString ErrorLogText() {
        QFile f(mdlFunLib::ErrorLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    cltDevice list;
    bed::MainLoopClock loop;
    RecordingSteps steps;
};

struct WrapCase {
    int32_t nStart;
    int32_t nNow;
    bool bRuns;
    int32_t nStartAfter;
};

// The grid is kept modulo 65536: a second is due exactly when the tick is 1000 past the start tick.
TEST_F(MainScheduleTest, SecondIsDueOnTheSixteenBitGrid) {
    const WrapCase cases[] = {
        {65000, 464, true, 464}, {65000, 463, false, 65000}, {64536, 0, true, 0},
        {0, 999, false, 0},      {100, 1100, true, 1100},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.nStart);
        SCOPED_TRACE(c.nNow);
        loop.Start(list, c.nStart, mdlFunLib::Now());
        EXPECT_EQ(loop.Tick(list, c.nNow), c.bRuns);
        EXPECT_EQ(loop.StartTick(), c.nStartAfter);
    }
}

// After a 5 s stall the schedule runs one second per tick; while still a second or more behind,
// each logs "Lag" with the tick and the advanced start tick. The window's steps follow the beds.
TEST_F(MainScheduleTest, StallCatchesUpOneSecondPerTickAndLogsLag) {
    env.app.debug = 1;
    const int32_t nStart = 60000;
    clock.SetMs(nStart);
    loop.Start(list, nStart, mdlFunLib::Now());
    clsDevice* live = list.Item("Dev255");
    clock.AdvanceMs(5050);
    std::vector<bool> ran;
    for (int i = 0; i < 6; ++i) {
        ran.push_back(loop.Tick(list, mdlFunLib::TickCount(), &steps));
        clock.AdvanceMs(100);
    }
    EXPECT_EQ(ran, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(live->TaskCount(), 5);
    EXPECT_EQ(loop.StartTick(), mdlFunLib::TickAdd(nStart, 5000));
    ASSERT_EQ(env.app.events.size(), 4U);
    for (size_t i = 0; i < 4; ++i) {
        const int32_t nNow = mdlFunLib::TickAdd(nStart, 5050 + 100 * static_cast<int32_t>(i));
        const int32_t nStartTime = mdlFunLib::TickAdd(nStart, 1000 * static_cast<int32_t>(i + 1));
        EXPECT_EQ(env.app.events[i].sType, "Lag");
        EXPECT_EQ(env.app.events[i].sSource, QStringLiteral("nNow=%1").arg(nNow));
        EXPECT_EQ(env.app.events[i].sMessage, QStringLiteral("nStartTime=%1").arg(nStartTime));
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), {"StatusBar_Refresh", "TovraComm_TaskRun", "Area_Notify"});
    EXPECT_EQ(steps.calls, expected);

    // Without the debug switch the same stall logs nothing.
    env.app.debug = 0;
    clock.AdvanceMs(5000);
    EXPECT_TRUE(loop.Tick(list, mdlFunLib::TickCount()));
    EXPECT_EQ(env.app.events.size(), 4U);
}

// One bed failing its second, or one step failing, is logged; the other beds and the later steps of
// that second still run, and the next second runs normally.
TEST_F(MainScheduleTest, FailingBedOrStepDoesNotStopTheRestOfTheSecond) {
    clsDevice* second = list.Add(QStringLiteral("Dev3"));
    second->Init(3, 0, clsDevice::kLive, true, platform::JoinPath(env.ProgramDir(), QStringLiteral("dev3")),
                 QString());
    clsDevice* live = list.Item("Dev255");
    FailingOnceDatabase db;
    bed::SetDatabasePort(&db);
    steps.bFailRefresh = true;
    loop.Start(list, 0, mdlFunLib::Now());
    clock.SetMs(1000);
    EXPECT_TRUE(loop.Tick(list, 1000, &steps));
    bed::SetDatabasePort(nullptr);
    EXPECT_EQ(live->TaskCount(), 1);
    EXPECT_EQ(second->TaskCount(), 1);
    EXPECT_EQ(db.nCalls, 2);
    EXPECT_EQ(steps.calls,
              (std::vector<std::string>{"StatusBar_Refresh", "TovraComm_TaskRun", "Area_Notify"}));
    const QString sLog = ErrorLogText();
    EXPECT_EQ(sLog.count(QStringLiteral("frmMDI.TaskRun")), 2);
    EXPECT_TRUE(sLog.contains(QStringLiteral("database gone")));
    EXPECT_TRUE(sLog.contains(QStringLiteral("strip gone")));

    steps.bFailRefresh = false;
    EXPECT_TRUE(loop.Tick(list, 2000, &steps));
    EXPECT_EQ(live->TaskCount(), 2);
    EXPECT_EQ(second->TaskCount(), 2);
}

// A step that runs a nested event loop (a message box) reaches the timer's slot again: the nested
// tick returns at once without running a bed, a step or even the indicators, the outer second
// finishes, and the second that fell due meanwhile runs at the next tick. A throwing step releases
// the guard too.
TEST_F(MainScheduleTest, NestedTickFromInsideASecondReturnsAtOnce) {
    struct NestingSteps final : bed::SecondSteps {
        void StatusBar_Refresh() override {
            ++nRefresh;
            if (nested) nested();
        }
        void TovraComm_TaskRun() override {}
        void Area_Notify() override {
            if (bThrow) throw std::runtime_error("area gone");
        }
        std::function<void()> nested;
        int nRefresh = 0;
        bool bThrow = false;
    } nesting;
    clsDevice* live = list.Item("Dev255");
    loop.Start(list, 0, mdlFunLib::Now());
    std::vector<bool> nestedRan;
    nesting.nested = [&] {
        clock.AdvanceMs(1000);
        nestedRan.push_back(loop.Tick(list, mdlFunLib::TickCount(), &nesting));
    };
    clock.SetMs(1000);
    EXPECT_TRUE(loop.Tick(list, 1000, &nesting));
    EXPECT_EQ(nestedRan, std::vector<bool>{false});
    EXPECT_EQ(live->TaskCount(), 1);
    EXPECT_EQ(nesting.nRefresh, 1);
    EXPECT_EQ(loop.StartTick(), 1000);

    nesting.nested = nullptr;
    nesting.bThrow = true;
    EXPECT_TRUE(loop.Tick(list, mdlFunLib::TickCount(), &nesting));
    EXPECT_EQ(live->TaskCount(), 2);
    EXPECT_EQ(loop.StartTick(), 2000);
    clock.AdvanceMs(1000);
    EXPECT_TRUE(loop.Tick(list, mdlFunLib::TickCount(), &nesting));
    EXPECT_EQ(live->TaskCount(), 3);
}

// The debug switch set or cleared in the settings store takes effect at the next second.
TEST_F(MainScheduleTest, DebugSwitchIsReadAgainEachSecond) {
    clsAppEx app;
    const testsupport::ScopedGlobal setApp(gAppEx, &app);
    loop.Start(list, 0, mdlFunLib::Now());
    int32_t nNow = 0;
    for (const char* value : {"1", "0", "3"}) {
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppEx"), QStringLiteral("nDEBUG"),
                                 QString::fromLatin1(value));
        nNow += 1000;
        EXPECT_TRUE(loop.Tick(list, nNow));
        EXPECT_EQ(app.nDEBUG, QString::fromLatin1(value).toInt());
    }
}

// The start waits for the wall clock to enter its next second, pumping events meanwhile.
TEST_F(MainScheduleTest, TaskStartWaitsForTheNextWallClockSecond) {
    clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 300)));
    int pumps = 0;
    const int32_t nTick = bed::MainLoopClock::TaskStart([&] {
        ++pumps;
        clock.AdvanceMs(100);
    });
    EXPECT_EQ(pumps, 7);
    EXPECT_EQ(nTick, mdlFunLib::TickCount());
    EXPECT_EQ(clock.Now().time(), QTime(7, 8, 10));
}

}  // namespace
