// The bed collection: the live bed it starts with, its searches, the device table file, the
// main loop's grid of seconds, and demo mode.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <set>

#include "Viewer/bed/DemoRandom.h"
#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/mdlDemo.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QStringPrint.h"

namespace {

// Each test builds its own cltDevice or clsDevice over a scratch program folder, with a fake clock
// and recorded message boxes, and checks what the beds hold afterwards. The fixture publishes its
// application object through the global gAppEx before a test creates a list, and withdraws it at
// the end. Lists pick up bed files from the folder when they are built, so files a test prepares
// have to exist first. The demo tests add a second layer: they replace the shared demo curve and
// the random source, then drive a bed one second at a time through TaskRun.
class DeviceListTest : public bedtest::AlarmWorld {
protected:
    DeviceListTest() {
        // The name has to be in place before a list is built; it comes back as the name of area 0.
        app.sComputerName = QStringLiteral("ward-3");
        gAppEx = &app;
    }
    // The application object is a member and dies with the fixture, so the global pointer must not
    // outlive it.
    ~DeviceListTest() override { gAppEx = nullptr; }
    // A file that cannot be opened gives a visible marker instead of an empty string, so a
    // comparison tells a missing file from an empty one.
    [[nodiscard]] QString ReadAll(const QString& sFile) const {
        QFile f(sFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<missing>");
    }
    clsAppEx app;
};

TEST_F(DeviceListTest, StartsWithTheLiveBedInTheProgramFolder) {
    cltDevice list;
    ASSERT_EQ(list.Count(), 1);
    clsDevice* live = list.Item("Dev255");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->sFileName, env.ProgramDir() + QStringLiteral("/dev255"));
    EXPECT_EQ(live->nAreaIndex, 0);
    EXPECT_TRUE(live->bWritable);
    EXPECT_EQ(list.nAreaCount, 1);
    EXPECT_FALSE(list.bMultiArea);
    EXPECT_EQ(list.GetAreaName(0), "ward-3");
    EXPECT_EQ(list.GetAreaCaption(0), "");
    EXPECT_EQ(list.GetAreaName(10), "");
    // The second argument takes part in the match: the same number 255 is found with 1 but not
    // with 4.
    EXPECT_TRUE(list.FindDevice(255, 1));
    EXPECT_FALSE(list.FindDevice(255, 4));
    EXPECT_TRUE(list.FindDeviceFile(env.ProgramDir() + QStringLiteral("/dev255")));
    // File names are compared with letter case, unlike the keys of the collection.
    EXPECT_FALSE(list.FindDeviceFile(env.ProgramDir() + QStringLiteral("/DEV255")));
    EXPECT_EQ(list.GetRealtimeDevCount(), 1);
    EXPECT_EQ(list.sDeviceListFile, "d:\\fmfiles\\devtablenew.txt");
}

// Only a live bed's unarchived data keeps the program from closing without asking.
TEST_F(DeviceListTest, WaitsForArchiveOnlyForALiveBedWithData) {
    const QString recStem = env.ProgramDir() + QStringLiteral("/rec");
    {
        // The inner block ends this bed's life before another one opens the same files, so the
        // beds below get the data from disk.
        clsDevice rec;
        rec.Init(7, 0, clsDevice::kArchive, true, recStem, QString());
        bedtest::FillRecording(rec, 100, vb::MakeDate(2024, 4, 30, 8, 0, 0));
        ASSERT_TRUE(rec.SaveFile());
    }
    cltDevice list;
    EXPECT_FALSE(list.CheckWaitArchive());
    clsDevice* rec = list.Add(QStringLiteral("Rec7"));
    rec->Init(7, 0, clsDevice::kArchive, true, recStem, QString());
    ASSERT_TRUE(rec->HaveData());
    EXPECT_FALSE(list.CheckWaitArchive());
    EXPECT_EQ(list.Add(QStringLiteral("rec7")), nullptr);  // keys without letter case

    // The live bed with data on disk from an earlier run.
    ASSERT_TRUE(
        QFile::copy(recStem + QStringLiteral(".trc"), env.ProgramDir() + QStringLiteral("/dev255.trc")));
    // The first list made its live bed before the trace file was copied. A new list finds the file
    // as it is built, and the .trc alone is enough to count as data.
    cltDevice list2;
    EXPECT_TRUE(list2.CheckWaitArchive());
    list2.Item("Dev255")->Clear(true, true);
    EXPECT_FALSE(list2.CheckWaitArchive());
}

// One line of the table and what the parser must make of it; a line without a readable number
// gives 0, one without a caption gives an empty string.
struct LineCase {
    const char* line;
    int32_t nDeviceNo;
    const char* caption;
};

class DevTableLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DevTableLine, ReadsNumberAndCaption) {
    const LineCase& c = GetParam();
    // The line end is added here, so even the empty case is a line and yields one entry, and the
    // closing line end starts no second one.
    const auto lines = cltDevice::ParseDevTable(QByteArray(c.line) + "\r\n");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].nDeviceNo, c.nDeviceNo);
    EXPECT_EQ(lines[0].sCaption, QString::fromLatin1(c.caption));
}

// The parser does not judge the range: 0 and 120 come through. A fraction is rounded (9.6 gives
// 10) and a caption ends at the next comma. It is cut to 20 characters before its blanks are
// trimmed: "Delivery room 12345 6" is cut after the blank that follows 12345, and trimming leaves
// 19 characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, DevTableLine,
    ::testing::Values(LineCase{" 5 ,Delivery room 1", 5, "Delivery room 1"}, LineCase{"7", 7, ""},
                      LineCase{"120,Far", 120, "Far"}, LineCase{"0,Zero", 0, "Zero"},
                      LineCase{"no number,x", 0, "x"}, LineCase{"3, Room A , spare", 3, "Room A"},
                      LineCase{"4,A caption of more than twenty", 4, "A caption of more th"},
                      LineCase{"  9.6 ,Nine", 10, "Nine"},
                      LineCase{"6,Delivery room 12345 6", 6, "Delivery room 12345"}, LineCase{"", 0, ""}));

TEST_F(DeviceListTest, LoadsTheTableSkippingNumbersOutOfRangeAndDuplicates) {
    const QString sFile = env.WriteProgramFile(
        QStringLiteral("devtable.txt"), " 5 ,Delivery room 1\r\n7\r\n120,Far\r\n0,Zero\r\n5,Again\r\n");
    cltDevice list;
    list.LoadDevTable(sFile, 2, false);
    // The live bed plus 5 and 7. Numbers 120 and 0 are left out silently, while the second 5 shows
    // one message and leaves the first one's caption standing.
    ASSERT_EQ(list.Count(), 3);
    clsDevice* five = list.Item("Dev5");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->sCaption, "Delivery room 1");
    EXPECT_EQ(five->nAreaIndex, 2);
    EXPECT_FALSE(five->bWritable);
    EXPECT_EQ(five->sFileName, env.ProgramDir() + QStringLiteral("/dev5"));
    EXPECT_EQ(list.Item("Dev7")->sCaption, "");
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith(QStringLiteral("5\r\n")));
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);

    // A table that cannot be read leaves the beds already in the list alone.
    list.LoadDevTable(env.ProgramDir() + QStringLiteral("/missing.txt"), 0, false);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(env.msgBox.shown.size(), 2U);  // the read failure is shown
}

TEST_F(DeviceListTest, SavesTheTableAndKeepsTheOldOneWhenWritingFails) {
    cltDevice list;
    list.sDeviceListFile = env.ProgramDir() + QStringLiteral("/devtable.txt");
    list.SaveDevTable({5, 12}, {QStringLiteral("A"), QStringLiteral("B")}, 2);
    EXPECT_EQ(ReadAll(list.sDeviceListFile), " 5 ,A\r\n 12 ,B\r\n");
    // The blanks written around the number must not disturb reading the file back.
    const auto back = cltDevice::ParseDevTable(ReadAll(list.sDeviceListFile).toLatin1());
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(back[1].nDeviceNo, 12);
    EXPECT_EQ(back[1].sCaption, "B");

    // A disk that takes no more than four bytes: the write fails.
    {
        // The old table is written directly and closed by the end of the block, before the size
        // limit applies.
        QFile f(list.sDeviceListFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(" 1 ,Old\r\n");
    }
    {
        // The new line " 5 ,New" with its line end takes nine bytes, so it cannot fit. The limit
        // is lifted at the end of the block, before the file is read again.
        const testsupport::FileSizeLimit full(4);
        // Without a working limit the save would succeed and the checks below would say nothing
        // about a failed write.
        ASSERT_TRUE(full.Active());
        list.SaveDevTable({5}, {QStringLiteral("New")}, 1);
    }
    // The old line survives whole, so a save may not empty the existing file before the new
    // content is written.
    EXPECT_EQ(ReadAll(list.sDeviceListFile), " 1 ,Old\r\n");
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
}

TEST_F(DeviceListTest, SettingsKeyOfTheTableFile) {
    cltDevice list;
    list.sDeviceListFile = QStringLiteral("/x/devtable.txt");
    list.SaveAttr();
    // Resetting the field in between shows that LoadAttr brings the value back from the stored
    // settings, not from what the object still held.
    list.DefaultAttr();
    EXPECT_EQ(list.sDeviceListFile, "d:\\fmfiles\\devtablenew.txt");
    list.LoadAttr();
    EXPECT_EQ(list.sDeviceListFile, "/x/devtable.txt");
}

// The per-second tasks run on the grid of the start tick; a timer that was held up catches up one
// second per tick, and a second run more than 4 s after its scheduled tick drops stale values.
TEST_F(DeviceListTest, MainLoopRunsOnAFixedGridAndCatchesUp) {
    cltDevice list;
    clsDevice* live = list.Item("Dev255");
    bed::MainLoopClock loop;
    const int32_t nStart = mdlFunLib::TickCount();
    loop.Start(list, nStart, mdlFunLib::Now());
    // The supply clock starts one second before the start tick, in the wide tick count.
    EXPECT_EQ(live->nReceiveData, mdlFunLib::WideTick(nStart) - 1000);
    int seconds = 0;
    // A hundred ticks of 100 ms make 10 s; only every tenth tick reaches a grid second, and the
    // others return false.
    for (int i = 0; i < 100; ++i) {
        clock.AdvanceMs(100);
        if (loop.Tick(list, clock.Ms())) ++seconds;
    }
    EXPECT_EQ(seconds, 10);
    EXPECT_EQ(live->TaskCount(), 10);
    EXPECT_EQ(loop.StartTick(), mdlFunLib::TickAdd(nStart, 10000));

    // Held up for 5.5 s: each tick runs one second of the backlog, each on its own grid tick.
    clock.AdvanceMs(5500);
    // 150 is a marker: it turns into 255, the empty value, if the task drops the measurements.
    live->RTNum.nUS1 = 150;
    ASSERT_TRUE(loop.Tick(list, clock.Ms()));
    EXPECT_EQ(loop.StartTick(), mdlFunLib::TickAdd(nStart, 11000));
    EXPECT_EQ(live->RTNum.nUS1, 255);  // 4.5 s late: the values were dropped
    live->RTNum.nUS1 = 150;
    ASSERT_TRUE(loop.Tick(list, clock.Ms()));
    EXPECT_EQ(live->RTNum.nUS1, 150);  // 3.5 s late: kept
    // From 15.5 s on, the first three ticks work off seconds 13, 14 and 15, then 16 and 17 run on
    // time: five more, 12 + 5 = 17.
    seconds = 0;
    for (int i = 0; i < 20; ++i) {
        clock.AdvanceMs(100);
        if (loop.Tick(list, clock.Ms())) ++seconds;
    }
    // 17.5 s after the start: seconds 1..17 have run, each once.
    EXPECT_EQ(live->TaskCount(), 12 + seconds);
    EXPECT_EQ(live->TaskCount(), 17);
    EXPECT_EQ(mdlFunLib::TickDiff(loop.StartTick(), nStart) % 1000, 0);
    EXPECT_LT(mdlFunLib::TickDiff(mdlFunLib::TickCount(), loop.StartTick()), 1000);
}

class DemoTest : public DeviceListTest {
protected:
    DemoTest() {
        // The demo tables are global, so they are kept here and put back by the destructor for the
        // tests that follow.
        saved = {mdlDemo::FHR1Demo, mdlDemo::FHR2Demo, mdlDemo::UADemo, mdlDemo::AFMDemo};
        // The values run from 100 to 196 and never meet 255, which would read as no value.
        for (int i = 0; i < mdlDemo::kFetalCount; ++i) mdlDemo::FHR1Demo[static_cast<size_t>(i)] = Pattern(i);
        bed::SetDemoRandom([this] { return draws.empty() ? 0.5 : Next(); });
    }
    ~DemoTest() override {
        // The installed function holds a pointer to this fixture and must be gone before the
        // fixture is.
        bed::SetDemoRandom({});
        mdlDemo::FHR1Demo = saved[0];
        mdlDemo::FHR2Demo = saved[1];
        mdlDemo::UADemo = saved[2];
        mdlDemo::AFMDemo = saved[3];
    }
    static uint8_t Pattern(int i) { return static_cast<uint8_t>(100 + i % 97); }
    // Goes round the list of draws without end. The list must not be empty, as the remainder would
    // divide by zero; the installed function checks that first.
    double Next() {
        const double d = draws[nDraw % draws.size()];
        ++nDraw;
        return d;
    }
    // One second of the main loop for the bed.
    void Run(clsDevice& bed) {
        // The task gets the tick before the clock moves on, so successive calls are exactly 1000
        // ms apart.
        bed.TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    std::array<std::array<uint8_t, mdlDemo::kFetalCount>, 4> saved{};
    std::vector<double> draws;
    size_t nDraw = 0;
};

TEST_F(DemoTest, LiveBedPlaysTheDemoWithNibpAtTheFirstSecondAndEveryTenMinutes) {
    cltDevice list;
    list.SetDemo();
    clsDevice& bed = *list.Item("Dev255");
    bed.StartMonitor();
    EXPECT_EQ(bed.WorkMode(), 1);
    EXPECT_TRUE(bed.bLinked);
    EXPECT_EQ(bed.sName, "Demo");
    EXPECT_TRUE(bed.bHaveFMAP && bed.bHaveECG && bed.bHaveSpO2 && bed.bHaveNIBP);
    EXPECT_EQ(bed.RTNum.nDECGCable, 0);
    // Unlinking first makes a repeated mode change visible: if it ran again, it would link the
    // bed.
    bed.SetLinked(false);
    bed.SetWorkMode(1);  // already in demo mode: nothing happens
    EXPECT_FALSE(bed.bLinked);
    bed.SetLinked(true);

    // Draws near both ends of the range push the simulated values towards their limits.
    draws = {0.0, 0.999, 0.5, 0.25};
    std::vector<int> nibpAt;
    const uint32_t nReceive = bed.nReceiveData;
    // One second more than twenty minutes, so that the third pressure reading falls inside the
    // run.
    for (int s = 1; s <= 1201; ++s) {
        Run(bed);
        const clsRTNum& r = bed.RTNum;
        ASSERT_GE(r.nECGHR, 75);
        ASSERT_LE(r.nECGHR, 78);
        ASSERT_GE(r.nSpO2, 97);
        ASSERT_LE(r.nSpO2, 100);
        ASSERT_EQ(r.nUS1, Pattern(s - 1));
        if (r.nNewSYS != 255) {
            nibpAt.push_back(s);
            EXPECT_GE(r.nNewSYS, 116);
            EXPECT_LE(r.nNewSYS, 124);
            EXPECT_GE(r.nNewDIA, 76);
            EXPECT_LE(r.nNewDIA, 84);
            // The mean counts the lower pressure twice: 120 over 80 gives 280 / 3 = 93.3, so 93.
            EXPECT_EQ(r.nNewMAP, vb::CLng((2.0 * r.nNewDIA + r.nNewSYS) / 3.0));
            // Taking the reading away keeps the next second from counting it again.
            bed.RTNum.nNewSYS = 255;
        }
    }
    EXPECT_EQ(nibpAt, (std::vector<int>{1, 601, 1201}));
    // The demo's own seconds keep the supply clock going: the bed stays linked.
    EXPECT_EQ(bed.nReceiveData, nReceive + 1201 * 1000);
    EXPECT_TRUE(bed.bLinked);
    EXPECT_GT(bed.CTG.Count(), 1000);
}

TEST_F(DemoTest, FetalCurvesRepeatAfterFortyMinutes) {
    clsDevice bed;
    bed.Init(4, 0, clsDevice::kLive, true, env.ProgramDir() + QStringLiteral("/dev4"), QString());
    bed.SetWorkMode(1);
    EXPECT_TRUE(bed.bHaveFMAP);
    // The bed number decides which measurements the demo offers: 255 Mod 4 is 3, so the live bed
    // above has them all.
    EXPECT_FALSE(bed.bHaveECG || bed.bHaveSpO2 || bed.bHaveNIBP);  // 4 Mod 4 is not 3
    for (int s = 0; s < mdlDemo::kFetalCount; ++s) Run(bed);
    EXPECT_EQ(bed.RTNum.nUS1, Pattern(mdlDemo::kFetalCount - 1));
    // One second past the last entry starts the curve again at its first.
    Run(bed);
    EXPECT_EQ(bed.RTNum.nUS1, Pattern(0));
    EXPECT_EQ(bed.RTNum.nECGHR, 255);
}

TEST_F(DemoTest, ABedThatKnowsItsMonitorKeepsItsConfiguration) {
    clsDevice bed;
    // Number 255 would get an ECG in the demo, so its absence at the end shows that the
    // configuration was kept.
    bed.Init(255, 0, clsDevice::kLive, true, env.ProgramDir() + QStringLiteral("/dev255"), QString());
    bed.sName = QStringLiteral("FM-20");
    bed.nConfig = 1;
    bed.GetConfig();
    // This flag marks the monitor as known; it is set before the mode change, which then leaves
    // the name and the measurements alone.
    bed.bInitDevice = true;
    bed.SetWorkMode(1);
    EXPECT_EQ(bed.sName, "FM-20");
    EXPECT_FALSE(bed.bHaveECG);
}

}  // namespace
