// The main timer's schedule: the 16-bit wrap of the second grid, catching up after a stall with the
// "Lag" line, the order of the per-second steps, the debug switch re-read, and one failing bed or
// step leaving the rest of that second to run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <stdexcept>
#include <utility>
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
#include "common/platform/Ports.h"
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
        clock.SetMs(static_cast<uint32_t>(c.nStart));
        loop.Start(list, c.nStart, mdlFunLib::Now());
        // The tick's time on the wide counter, as far past the start as the 16-bit tick says.
        EXPECT_EQ(loop.Tick(list, clock.Ms() + static_cast<uint32_t>(mdlFunLib::TickDiff(c.nNow, c.nStart))),
                  c.bRuns);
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
        ran.push_back(loop.Tick(list, clock.Ms(), &steps));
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
    EXPECT_TRUE(loop.Tick(list, clock.Ms()));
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
        nestedRan.push_back(loop.Tick(list, clock.Ms(), &nesting));
    };
    clock.SetMs(1000);
    EXPECT_TRUE(loop.Tick(list, 1000, &nesting));
    EXPECT_EQ(nestedRan, std::vector<bool>{false});
    EXPECT_EQ(live->TaskCount(), 1);
    EXPECT_EQ(nesting.nRefresh, 1);
    EXPECT_EQ(loop.StartTick(), 1000);

    nesting.nested = nullptr;
    nesting.bThrow = true;
    EXPECT_TRUE(loop.Tick(list, clock.Ms(), &nesting));
    EXPECT_EQ(live->TaskCount(), 2);
    EXPECT_EQ(loop.StartTick(), 2000);
    clock.AdvanceMs(1000);
    EXPECT_TRUE(loop.Tick(list, clock.Ms(), &nesting));
    EXPECT_EQ(live->TaskCount(), 3);
}

// A box that stays open until the test's nested loop has run: the event loop a modal box runs,
// in which the main timer goes on ticking.
struct HeldBox final : platform::MsgBoxPort {
    explicit HeldBox(platform::MsgBoxPort* back) : m_back(back) { platform::SetMsgBoxPort(this); }
    ~HeldBox() override { platform::SetMsgBoxPort(m_back); }
    HeldBox(const HeldBox&) = delete;
    HeldBox& operator=(const HeldBox&) = delete;
    int MsgBoxEx(const QString& sPrompt, int, const QString&) override {
        prompts.push_back(sPrompt);
        if (const std::function<void()> open = std::exchange(whileOpen, nullptr)) open();
        return msgbox::kOK;
    }
    std::function<void()> whileOpen;
    std::vector<QString> prompts;
    platform::MsgBoxPort* m_back;
};

// A save that fails on a full disk asks for its box inside the per-second work. The box opens
// after that second has returned, and while the user leaves it open for five minutes the main
// timer runs in its loop: every second gets its dot at its own time, and the save is tried again
// at each periodic save, successfully once the disk has room.
TEST_F(MainScheduleTest, ABoxLeftOpenForMinutesNeitherPausesTheRecordingNorItsSave) {
    clsDevice* live = list.Item("Dev255");
    live->nConfig = 1;
    live->GetConfig();
    live->AlarmInit();
    live->StartMonitor();
    loop.Start(list, mdlFunLib::TickCount(), mdlFunLib::Now());
    // The main window's 100 ms timer as the event loop runs it; the monitor's second reaches the
    // bed 300 ms into each second, its supply clock counted as the decoder counts it.
    const auto run = [&](int nSeconds) {
        for (int i = 0; i < nSeconds * 10; ++i) {
            clock.AdvanceMs(100);
            if (clock.Ms() % 1000 == 300) {
                live->CountSupplied(clock.Ms());
                live->RTNum.nUS1 = 150;
                live->RTNum.nUS1Cable = 1;
                live->RTNum.nTOCO = 20;
                live->RTNum.nTOCOCable = 1;
                live->CheckData(true);
            }
            (void)loop.Tick(list, clock.Ms());
            QCoreApplication::processEvents();
        }
    };
    const QString sTrc = live->MyTrc.sFileName;
    const auto failedSaves = [&] { return ErrorLogText().count(sTrc + QStringLiteral(" : write fail!")); };
    run(70);
    ASSERT_TRUE(live->bRecord);
    ASSERT_TRUE(QFile::exists(sTrc));

    // The save cannot put its file in place, as on a full disk: a folder took the trace's name.
    ASSERT_TRUE(QFile::remove(sTrc));
    ASSERT_TRUE(QDir().mkpath(sTrc));
    HeldBox box(platform::GetMsgBoxPort());
    int32_t nDotsAtOpen = -1, nDotsAtClose = -1;
    int nFailedAtOpen = 0, nFailedAtClose = 0;
    box.whileOpen = [&] {
        nDotsAtOpen = live->CTG.Count();
        nFailedAtOpen = failedSaves();
        run(300);
        nDotsAtClose = live->CTG.Count();
        nFailedAtClose = failedSaves();
    };
    run(60);
    ASSERT_EQ(box.prompts.size(), 1U) << "no box for the failed save";
    EXPECT_TRUE(box.prompts.front().contains(sTrc));
    EXPECT_EQ(nDotsAtClose - nDotsAtOpen, 300) << "the recording paused while the box stood";
    EXPECT_EQ(nFailedAtClose - nFailedAtOpen, 5) << "the save was not tried again each minute";
    EXPECT_TRUE(live->HasSaveFault());
    // Every dot stands at the second whose task recorded it: the last one at this second.
    EXPECT_EQ(live->DotTime(live->CTG.Count() - 1), mdlFunLib::Now());

    ASSERT_TRUE(QDir().rmdir(sTrc));
    run(60);
    EXPECT_FALSE(live->HasSaveFault());
    EXPECT_EQ(box.prompts.size(), 1U);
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

// The start waits for the wall clock to enter its next second, pumping events meanwhile; its grid
// stands on that second's start, also when the loop notices it late (a busy machine).
TEST_F(MainScheduleTest, TaskStartWaitsForTheNextWallClockSecond) {
    const struct {
        int nFromMs, nPumpMs, nPumps, nLateMs;
    } cases[] = {{300, 100, 7, 0}, {300, 250, 3, 50}, {900, 700, 1, 600}, {100, 950, 1, 50}};
    for (const auto& c : cases) {
        clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, c.nFromMs)));
        int pumps = 0;
        const int32_t nTick = bed::MainLoopClock::TaskStart([&] {
            ++pumps;
            clock.AdvanceMs(static_cast<uint32_t>(c.nPumpMs));
        });
        EXPECT_EQ(pumps, c.nPumps) << c.nPumpMs;
        EXPECT_EQ(mdlFunLib::TickDiff(mdlFunLib::TickCount(), nTick), c.nLateMs) << c.nPumpMs;
        EXPECT_EQ(clock.Now().time(), QTime(7, 8, 10, c.nLateMs));
    }
}

}  // namespace
