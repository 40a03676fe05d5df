// The whole road over the gateway's Ethernet server (its listen ports are shared with other tests,
// which take turns): a recording played through, and the gateway killed and started again in the
// middle of one.
#include "tests/tools_road/RoadRun.h"

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "tests/support/ProbeRun.h"

namespace {

using RoadEthernet = road::RoadTest;
using RoadEthernetFaults = road::RoadTest;

TEST_P(RoadEthernet, TheRecordingReachesTheTraceFileAndTheArchive) {
    PlayThrough();
}

// The gateway dies 40 seconds in and is started again by the viewer after more than a minute (its
// program file was gone until then): the bed unlinks,
// relinks with the first frames of the new gateway, and the trace holds the seconds before the
// death, a gap mark a minute before the restart with a minute of empty dots, a new start mark and
// the seconds after, none lost on either side.
TEST_P(RoadEthernet, AGatewayKilledAndStartedAgainLeavesAGapMarkAndLosesNoSecond) {
    if (!Prepare()) {
        if (!sSkip.empty()) GTEST_SKIP() << sSkip;
        return;
    }
    StartRoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PlayUntilRow(40, 100000));
    viewer->Run(1500);
    ASSERT_TRUE(viewer->LiveBed().bLinked);
    ASSERT_TRUE(viewer->LiveBed().bRecord);
    // Its program file gone meanwhile, the viewer cannot start it again until it is back.
    const QString sProgram = env.ProgramDir() + "/" + mdlApp::kPoolFile;
    ASSERT_TRUE(QFile::rename(sProgram, sProgram + ".away"));
    ASSERT_EQ(::kill(static_cast<pid_t>(nVidoPid), SIGKILL), 0);
    const int nLastBefore = nLastRowSent;
    viewer->Run(10000, [&] { return !viewer->LiveBed().bLinked; });
    EXPECT_FALSE(viewer->LiveBed().bLinked) << "the bed stays linked without its gateway";
    const int32_t nDotsBefore = viewer->LiveBed().CTG.Count();

    // More than a minute without the gateway, then the viewer starts it again.
    viewer->Run(65000);
    EXPECT_EQ(viewer->LiveBed().CTG.Count(), nDotsBefore) << "dots recorded while unlinked";
    // Another test's gateway may have taken the listen port meanwhile: the monitor then goes on with
    // its next second to the new one.
    if (!QTcpServer().listen(QHostAddress::Any, static_cast<quint16>(nListenPort))) {
        TakeFreeListenPort();
        StartMonitor(nLastRowSent + 1);
    }
    ASSERT_TRUE(QFile::rename(sProgram + ".away", sProgram));
    ASSERT_TRUE(WaitNewVidoPid(nVidoPid, 60000)) << "the gateway did not start again";
    const int nFirstAfter = nLastRowSent + 1;
    viewer->Run(30000, [&] { return viewer->LiveBed().bLinked; });
    ASSERT_TRUE(viewer->LiveBed().bLinked) << "the bed did not link again";
    ASSERT_TRUE(PlayUntilRow(nFirstAfter + 40, 100000));
    StopMonitorAndSettle();

    const std::unique_ptr<clsDevice> saved = SavedTrace();
    const testsupport::RealCtg dots = road::Dots(*saved);
    const std::vector<road::Mark> marks = road::Marks(*saved);
    const auto gap = std::find_if(marks.begin(), marks.end(), [](const road::Mark& m) { return m.nID == 9; });
    ASSERT_NE(gap, marks.end()) << "no gap mark";
    const int32_t g = gap->nDot;
    const auto restart = std::find_if(gap, marks.end(), [](const road::Mark& m) { return m.nID == 10; });
    ASSERT_NE(restart, marks.end()) << "no start mark after the gap";
    EXPECT_EQ(restart->nDot, g + 60);
    EXPECT_NEAR(mdlFunLib::DateToSec(restart->t - gap->t), 60, 1);
    EXPECT_TRUE(testsupport::NullDots(dots, g, 60));

    // Before the death: every second up to the last one that reached the bed, once. The few seconds
    // between the death and the unlink hold the bed's last values, or none once they timed out.
    testsupport::DotAlignment before;
    int nStale = 0;
    for (int t = 5; t >= 0; --t) {
        const testsupport::DotAlignment a =
            testsupport::AlignDots(recording, nFirstRowSent + 3, nLastBefore, dots, 0, g - t);
        // The stale dots are the tail that the run with the fewest stray seconds leaves over.
        if (!before.bMatched || (a.bMatched && a.nRepeats + a.nSkips <= before.nRepeats + before.nSkips)) {
            before = a;
            nStale = t;
        }
    }
    ASSERT_TRUE(before.bMatched) << before.sWhy.toStdString();
    EXPECT_LE(before.nSkips + before.nRepeats, kStraySeconds)
        << before.nRepeats << " seconds recorded twice, " << before.nSkips << " lost before the death";
    EXPECT_GE(before.LastRow(), nLastBefore - 1) << "the last seconds before the death are missing";
    const auto staleOrNone = [](const QByteArray& ch, const QByteArray& rec, int i, int r) {
        return ch[i] == rec[r] || static_cast<uint8_t>(ch[i]) == 255;
    };
    for (int i = g - nStale; i < g; ++i) {
        const int r = before.LastRow();
        EXPECT_TRUE(staleOrNone(dots.fhr1, recording.fhr1, i, r) &&
                    staleOrNone(dots.fhr2, recording.fhr2, i, r) && staleOrNone(dots.ua, recording.ua, i, r))
            << "dot " << i;
    }
    // After the restart: the new run from the new gateway's identification second on.
    const int nAfter = static_cast<int>(dots.fhr1.size()) - (g + 60);
    ASSERT_GT(nAfter, 30);
    (void)ExpectRun(dots, g + 60, nAfter, nFirstAfter);
}

INSTANTIATE_TEST_SUITE_P(EthernetV11, RoadEthernet,
                         ::testing::Values(road::Case{"EthernetV11WithMaternal", road::Link::Ethernet,
                                                      monitorsim::Protocol::V11,
                                                      road::kAP | road::kECG | road::kSpO2 | road::kNIBP},
                                           // A monitor clock that drifts through the gateway's
                                           // and the viewer's phases.
                                           road::Case{"EthernetV11SlowClock", road::Link::Ethernet,
                                                      monitorsim::Protocol::V11, road::kAP, 0, 1011}),
                         road::CaseName);

// A save inside the live bed's first minute, before its periodic save (the one Patient Information's
// OK makes, then the viewer killed): the trace names every channel the monitor sent, holds each dot
// as the bed shows it and starts at the recording's start mark.
using RoadEthernetEarlySave = road::RoadTest;

TEST_P(RoadEthernetEarlySave, ASaveInTheFirstMinuteHoldsTheChannelsTheDotsAndTheStart) {
    if (!Prepare()) {
        if (!sSkip.empty()) GTEST_SKIP() << sSkip;
        return;
    }
    StartRoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PlayUntilRow(nFirstRowSent + 12, 60000));
    viewer->Run(1500);
    clsDevice& live = viewer->LiveBed();
    ASSERT_TRUE(live.bRecord);
    ASSERT_GE(live.CTG.Count(), 5);
    ASSERT_LT(live.CTG.Count(), 50) << "past the periodic save";
    ASSERT_TRUE(live.SaveFile());

    clsDevice saved;
    saved.Init(live.nDeviceNo, 0, clsDevice::kFile, false, live.sFileName, QString());
    const clsExamInfo& e = saved.ExamInfo;
    // The case's monitor sends both heart rates and the contractions, the mother's heart rate and
    // her oxygen saturation.
    EXPECT_NE(e.nFHR1Exist, 0);
    EXPECT_NE(e.nFHR2Exist, 0);
    EXPECT_NE(e.nUAExist, 0);
    EXPECT_NE(e.nMHRExist, 0);
    EXPECT_NE(e.nMSpO2Exist, 0);
    ASSERT_EQ(saved.CTG.Count(), live.CTG.Count());
    const auto channels = [](const clsDevice& bed) {
        const int32_t n = bed.CTG.Count();
        std::vector<QByteArray> c(6, QByteArray(n, '\0'));
        const auto p = [](QByteArray& b) { return reinterpret_cast<uint8_t*>(b.data()); };
        (void)bed.CTG.GetBuf(p(c[0]), p(c[1]), p(c[2]), p(c[3]), p(c[4]), p(c[5]), n, 0);
        return c;
    };
    const std::vector<QByteArray> kept = channels(saved), shown = channels(live);
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k], shown[k]) << "channel " << k;
    EXPECT_NE(shown[0].count(static_cast<char>(255)), shown[0].size()) << "no heart rate recorded";
    const std::vector<road::Mark> marks = road::Marks(saved);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(e.tStart, marks.front().t);
    EXPECT_GE(vb::Year(e.tStart), 2000);
}

INSTANTIATE_TEST_SUITE_P(EthernetV11, RoadEthernetEarlySave,
                         ::testing::Values(road::Case{"EthernetV11WithMaternal", road::Link::Ethernet,
                                                      monitorsim::Protocol::V11,
                                                      road::kAP | road::kECG | road::kSpO2 | road::kNIBP}),
                         road::CaseName);

// A second viewer started on the same settings while the first records (the runtime folder refused,
// so no single-instance lock keeps it out) leaves the first's gateway running, and ends none at its
// close: the first records every row on. Then the first's gateway dies: the viewer starts it again
// within seconds, says so once in the error log, and records again.
using RoadEthernetGateway = road::RoadTest;

TEST_P(RoadEthernetGateway, ASecondViewerLeavesTheGatewayAndOneThatDiesIsStartedAgain) {
    if (!Prepare()) {
        if (!sSkip.empty()) GTEST_SKIP() << sSkip;
        return;
    }
    StartRoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PlayUntilRow(nFirstRowSent + 8, 60000));
    const qint64 nGateway = nVidoPid;

    const QString sRuntime = env.Root() + "/open-runtime";
    ASSERT_TRUE(QDir().mkpath(sRuntime));
    ASSERT_EQ(::chmod(QFile::encodeName(sRuntime).constData(), 0755), 0);
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("CALVORA_RUNTIME_DIR"), sRuntime);
    QProcess second;
    second.setProcessEnvironment(pe);
    second.start(testsupport::ProbePath(), {QStringLiteral("live"), env.ProgramDir(), QStringLiteral("6"),
                                            QStringLiteral("--start-vido")});
    ASSERT_TRUE(second.waitForStarted(10000));
    viewer->Run(90000, [&] { return second.state() == QProcess::NotRunning; });
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second viewer did not end";
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    const int nAfterSecond = nLastRowSent + 1;
    const int32_t nDotsAfterSecond = viewer->LiveBed().CTG.Count();
    ASSERT_TRUE(PlayUntilRow(nAfterSecond + 10, 30000));
    viewer->Run(1500);
    EXPECT_TRUE(road::Alive(nGateway)) << "the second viewer ended the first's gateway";
    EXPECT_TRUE(viewer->LiveBed().bLinked);
    {
        const testsupport::RealCtg dots = road::Dots(viewer->LiveBed());
        const int nNew = static_cast<int>(dots.fhr1.size()) - nDotsAfterSecond;
        ASSERT_GE(nNew, 10) << "the first viewer stopped recording";
        const testsupport::DotAlignment a =
            testsupport::AlignDots(recording, nAfterSecond - 3, nLastRowSent, dots, nDotsAfterSecond, nNew);
        EXPECT_TRUE(a.bMatched) << a.sWhy.toStdString();
        EXPECT_EQ(a.nSkips + a.nRepeats, 0);
    }

    // The gateway dies (a crash): started again by the viewer within seconds.
    ASSERT_EQ(::kill(static_cast<pid_t>(nGateway), SIGKILL), 0);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(WaitNewVidoPid(nGateway, 30000)) << "the gateway was not started again";
    const qint64 nStarted = since.elapsed();
    // Recording again: a row sent after the new gateway's start reaches a dot.
    const int nAfterRestart = nLastRowSent + 1;
    const auto recordedAgain = [&] {
        const testsupport::RealCtg dots = road::Dots(viewer->LiveBed());
        const int n = static_cast<int>(dots.fhr1.size());
        return n > 0 && nLastRowSent > nAfterRestart &&
               testsupport::AlignDots(recording, nAfterRestart, nLastRowSent, dots, n - 1, 1).bMatched;
    };
    viewer->Run(30000, recordedAgain);
    ASSERT_TRUE(recordedAgain()) << "nothing recorded after the gateway's restart";
    const qint64 nBack = since.elapsed();
    std::printf("the gateway started again %lld ms and the bed recorded again %lld ms after the crash\n",
                static_cast<long long>(nStarted), static_cast<long long>(nBack));
    EXPECT_LE(nBack, 20000);
    StopMonitorAndSettle();
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("ended while the viewer ran"), 1) << text.constData();
}

INSTANTIATE_TEST_SUITE_P(EthernetV11, RoadEthernetGateway,
                         ::testing::Values(road::Case{"EthernetV11", road::Link::Ethernet,
                                                      monitorsim::Protocol::V11, road::kAP}),
                         road::CaseName);

// Seconds damaged, cut and dropped between the monitor and the gateway's Ethernet server: no dot
// stands more than a second from its second, every second that arrived is recorded once.
TEST_P(RoadEthernetFaults, LostSecondsMoveNoDot) {
    PlayThrough();
}

INSTANTIATE_TEST_SUITE_P(EthernetV11, RoadEthernetFaults,
                         ::testing::Values(road::Case{"EthernetV11Faults", road::Link::Ethernet,
                                                      monitorsim::Protocol::V11, road::kAP, 333, 1000, true}),
                         road::CaseName);

// Late rows (350, 850, 1500 ms) and stalls of the gateway and of the viewer (3, 6, 8 s); frames
// held a second, a monitor's silence and a stop of the viewer past the gateway's patience: every
// row that reached the bed once, each dot at most 1.25 s after the moment its row was sent, none
// before it; only the rows of a restart after a stall that unlinked the bed may be lost. After a
// silence the first rows recorded reach the chart within 3 s.
using RoadEthernetHolds = road::RoadTest;

// A stop takes the gateway inside the work a wake-up gives it about two times in five; six stops
// leave a gateway that judges silence before reading its sockets about one run in twenty unseen.
const std::vector<road::Hold> kStoppedAtWork = {
    {14, road::Hold::kGatewayAtWork, 4000}, {21, road::Hold::kGatewayAtWork, 4000},
    {28, road::Hold::kGatewayAtWork, 4000}, {35, road::Hold::kGatewayAtWork, 4000},
    {42, road::Hold::kGatewayAtWork, 4000}, {49, road::Hold::kGatewayAtWork, 12000}};
constexpr int kStoppedAtWorkRows = 68;

// The viewer stopped while its tick works (its timer has marked the loop running, the sockets hold
// what came meanwhile), past the gateway's patience; then stopped for a minute, past what its loop
// catches up. After each, every later dot at its own second, none twice.
const std::vector<road::Hold> kViewerStoppedAMinute = {{14, road::Hold::kViewerAtWork, 12000},
                                                       {34, road::Hold::kViewer, 62000}};
constexpr int kViewerStoppedAMinuteRows = 34 + 62 + 25;
// Past the turn of the viewer's 16-bit tick (65.5 s), caught at work.
const std::vector<road::Hold> kViewerStoppedPastTheTicksTurn = {{14, road::Hold::kViewerAtWork, 75000}};
constexpr int kViewerStoppedPastTheTicksTurnRows = 14 + 75 + 25;
// Stopped 40 s at the start of a timer tick, after the tick read the time and before any of its
// work: past the 16-bit tick's reach either way (32.8 s) and past the gateway's patience.
const std::vector<road::Hold> kViewerStoppedAtTheTicksStart = {{14, road::Hold::kViewerAtTickStart, 40000}};
constexpr int kViewerStoppedAtTheTicksStartRows = 14 + 40 + 20;
// Run by hand (--gtest_also_run_disabled_tests): two minutes and ten minutes.
const std::vector<road::Hold> kViewerStoppedMinutes = {{14, road::Hold::kViewer, 130000},
                                                       {174, road::Hold::kViewerAtWork, 600000}};
constexpr int kViewerStoppedMinutesRows = 174 + 600 + 30;

// The gateway stopped for a minute with a monitor that sends its maternal modules too (more than
// the gateway's receive buffer holds): every row that waited in its socket is recorded once, at its
// own second; only the restart's rows may be lost. Both programs stopped together for 45 s, and
// by hand for 85 s.
const std::vector<road::Hold> kGatewayStoppedLong = {{14, road::Hold::kGateway, 60000}};
constexpr int kGatewayStoppedLongRows = 14 + 60 + 16;
const std::vector<road::Hold> kBothStoppedLong = {{14, road::Hold::kBoth, 85000}};
constexpr int kBothStoppedLongRows = 14 + 85 + 16;
const std::vector<road::Hold> kBothStopped45s = {{14, road::Hold::kBoth, 45000}};
constexpr int kBothStopped45sRows = 14 + 45 + 16;

// The viewer's loop standing 0.5-1.5 s right after a row is due (a loaded machine), six times.
const std::vector<road::Hold> kLoaded = {{8, road::Hold::kViewer, 500},  {14, road::Hold::kViewer, 1500},
                                         {20, road::Hold::kViewer, 700}, {26, road::Hold::kViewer, 1200},
                                         {32, road::Hold::kViewer, 900}, {38, road::Hold::kViewer, 1350}};
constexpr int kLoadedRows = 44;
// A loaded viewer whose loop stands 0.5-1.5 s every eleven rows, so that the monitor's spread is
// known again before each stand.
const std::vector<road::Hold> kLoadedEveryEleven = [] {
    std::vector<road::Hold> out;
    for (const testsupport::Stand& s : testsupport::kStandsEveryEleven)
        out.push_back({s.nRow, road::Hold::kViewer, s.nMs});
    return out;
}();
// Stands every seven rows, too close together for the monitor's spread to be learnt again between
// them.
const std::vector<road::Hold> kLoadedEverySeven = {
    {7, road::Hold::kViewer, 600},   {14, road::Hold::kViewer, 1400}, {21, road::Hold::kViewer, 900},
    {28, road::Hold::kViewer, 1200}, {35, road::Hold::kViewer, 500},  {42, road::Hold::kViewer, 1500},
    {49, road::Hold::kViewer, 800},  {56, road::Hold::kViewer, 1100}, {63, road::Hold::kViewer, 1300},
    {70, road::Hold::kViewer, 700},  {77, road::Hold::kViewer, 1000}, {84, road::Hold::kViewer, 1450},
    {91, road::Hold::kViewer, 550},  {98, road::Hold::kViewer, 1250}, {105, road::Hold::kViewer, 850},
    {112, road::Hold::kViewer, 1150}};

// The bed model's loaded viewer (its loop standing 0.5-1.5 s every seven rows), replayed with the
// model's jitter of one of its runs.
const std::vector<road::Hold> kModelStallsEvery7 = road::ModelStalls(7, 85);

// The bed unlinked and linked again: a monitor that closes its connection and makes it again 5 s
// later, twice; the viewer stopped 12 s (past the gateway's patience), twice; a monitor that comes
// back while the viewer's loop stands (from its last silent second on, 4.5 s: a loaded machine),
// twice. The first row recorded after each relink stands at or after its sending, within 1.25 s of it.
const std::vector<road::Hold> kReconnects = {{14, road::Hold::kSilent, 5000},
                                             {30, road::Hold::kSilent, 5000}};
constexpr int kReconnectsRows = 30 + 5 + 12;
const std::vector<road::Hold> kViewerStops = {{14, road::Hold::kViewer, 12000},
                                              {40, road::Hold::kViewer, 12000}};
constexpr int kViewerStopsRows = 40 + 12 + 12;
const std::vector<road::Hold> kReconnectsInAStand = {{10, road::Hold::kSilent, 5000},
                                                     {14, road::Hold::kViewer, 4500},
                                                     {24, road::Hold::kSilent, 5000},
                                                     {28, road::Hold::kViewer, 4500}};
constexpr int kReconnectsInAStandRows = 24 + 5 + 14;
// A monitor that connects again 1.3 s before its next row, the viewer's loop standing 4.5 s from
// 100 ms later, twice: the new link's first rows are read after the stand, with no row before them
// since the stand's start. Dated by the stand's start, the first row recorded stood before its
// sending (at phase 745 by 0.75 s).
const std::vector<road::Hold> kReconnectsThenAStand = {{14, road::Hold::kSilent, 5000, 1300, 4500},
                                                       {30, road::Hold::kSilent, 5000, 1300, 4500}};

TEST_P(RoadEthernetHolds, LateRowsAndStallsMoveNoDot) {
    PlayThrough();
}

INSTANTIATE_TEST_SUITE_P(
    EthernetV11, RoadEthernetHolds,
    ::testing::Values(
        road::Case{"EthernetV11Holds", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 100, 1000,
                   false, &road::kHolds, road::kHoldRows},
        // A third into the second, where held frames shifted a loaded run for good.
        road::Case{"EthernetV11HeldAndLong", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 300,
                   1000, false, &road::kHeldAndLong, road::kHeldAndLongRows},
        // The gateway stopped in the middle of its work, past its patience with a silent
        // monitor (3 s) and with a silent viewer (10 s): what waited in its sockets is
        // read before either is judged silent, so no link is dropped and no row lost.
        road::Case{"EthernetV11GatewayStoppedAtWork", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 300, 1000, false, &kStoppedAtWork, kStoppedAtWorkRows},
        // Three quarters into the second, where a gateway whose passes stood a quarter
        // second after the monitor's first chunk forwarded every row right at the
        // viewer's task: each row's dot within 1.25 s of its sending, none twice.
        road::Case{"EthernetV11AtTheTask", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 745,
                   1000, false, &road::kNoHolds, 40},
        // The gateway stopped a minute, its monitor's seconds past its buffer.
        road::Case{"EthernetV11GatewayStoppedLong", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP | road::kECG | road::kSpO2 | road::kNIBP, 300, 1000, false, &kGatewayStoppedLong,
                   kGatewayStoppedLongRows},
        road::Case{"EthernetV11ViewerStoppedAMinute", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 600, 1000, false, &kViewerStoppedAMinute, kViewerStoppedAMinuteRows},
        road::Case{"EthernetV11ViewerStoppedPastTheTicksTurn", road::Link::Ethernet,
                   monitorsim::Protocol::V11, road::kAP, 900, 1000, false, &kViewerStoppedPastTheTicksTurn,
                   kViewerStoppedPastTheTicksTurnRows},
        // A monitor clock 2 % fast, three quarters into the second: the extra row is
        // dropped, every other row's dot within 1.25 s of its sending to the end.
        road::Case{"EthernetV11FastClock", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 745,
                   980, false, &road::kNoHolds, 70},
        road::Case{"EthernetV11ViewerStoppedAtTheTicksStart", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 750, 1000, false, &kViewerStoppedAtTheTicksStart,
                   kViewerStoppedAtTheTicksStartRows},
        // Both programs stopped together 45 s (a paused virtual machine): the gateway
        // keeps its viewer's link and forwards every second that waited, all recorded.
        road::Case{"EthernetV11BothStopped45s", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP | road::kECG | road::kSpO2 | road::kNIBP, 300, 1000, false, &kBothStopped45s,
                   kBothStopped45sRows},
        // A loaded viewer: its loop stands 0.5-1.5 s with a row waiting in its socket, with a
        // monitor clock 2 % slow whose rows first reach the viewer right at its task. Every row's
        // dot at or after its sending, within 1.25 s of it, none twice.
        road::Case{"EthernetV11SlowClockLoaded", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP,
                   975, 1020, false, &kLoaded, kLoadedRows}),
    road::CaseName);

// The same checks of a monitor that comes and goes or jitters, in the other chain of Ethernet roads
// (the two chains take about as long).
using RoadEthernetMonitors = road::RoadTest;

TEST_P(RoadEthernetMonitors, LateRowsAndStallsMoveNoDot) {
    PlayThrough();
}

INSTANTIATE_TEST_SUITE_P(
    EthernetV11, RoadEthernetMonitors,
    ::testing::Values(
        // A monitor that closes its connection and comes back 5 s later while the viewer's loop
        // stands (kReconnectsThenAStand), twice: the first row recorded after each relink at or
        // after its sending, within 1.25 s of it.
        road::Case{"EthernetV11Reconnects", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 745,
                   1000, false, &kReconnectsThenAStand, kReconnectsRows, 0, 2},
        // A monitor that jitters ±300 ms around three quarters into the second: no dot before its
        // row's sending.
        road::Case{"EthernetV11Jitter300", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP, 745,
                   1000, false, &road::kNoHolds, 48, 300},
        // A clock 2 % slow that jitters ±150 ms, just before the viewer's task: no row taken as held
        // on the way for its jitter alone (before, the link's first rows and one of them later
        // stood up to 82 ms before their sending).
        road::Case{"EthernetV11SlowClockJitter150", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 900, 1020, false, &road::kNoHolds, 120, 150},
        // The same clock jittering ±100 ms halfway into the second, on a loaded viewer whose loop
        // stands 0.5-1.5 s every eleven rows: the rows read after a stand stand no earlier than the
        // line through the monitor's row puts their sending (before, row 27 of the link stood 67 ms
        // before its sending, dated one a second from the stand's start).
        road::Case{"EthernetV11SlowClockJitter100Loaded", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 500, 1020, false, &kLoadedEveryEleven, 120, 100},
        // A clock 1 % slow jittering ±100 ms on a viewer whose loop stands every seven rows, too
        // often for the monitor's spread to be learnt again between them (a run of the bed model):
        // a few arrivals that found the beat by chance made it look steady, and rows 76 and 78,
        // late by their jitter, were taken as held and stood up to 82 ms before their sending.
        road::Case{"EthernetV11ModelReplayJitter100StallEvery7", road::Link::Ethernet,
                   monitorsim::Protocol::V11, road::kAP, 250, 1010, false, &kModelStallsEvery7, 85, 100, 0,
                   -1, 0, 627U},
        // A clock 2 % slow jittering ±100 ms at the same stands (a run of the bed model): the row
        // that learns the monitor's line started again at each stand, never long enough for a
        // line, and rows 56 and 57, read after a stand, stood 64 ms before their sending.
        road::Case{"EthernetV11ModelReplayJitter100StallEvery7Seed224", road::Link::Ethernet,
                   monitorsim::Protocol::V11, road::kAP, 900, 1020, false, &kModelStallsEvery7, 60, 100, 0,
                   -1, 0, 224U},
        // A clock 2 % slow jittering ±150 ms on an idle viewer (a run of the bed model): the line
        // through the link's first arrivals missed the clock by chance, and row 10, late by its
        // jitter alone, was taken as held and stood 63-70 ms before its sending.
        road::Case{"EthernetV11ModelReplayJitter150Idle", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 745, 1020, false, &road::kNoHolds, 30, 150, 0, -1, 0, 1867U}),
    road::CaseName);

// By hand: the stops of minutes, and a steady monitor at every phase against the viewer's tasks
// (50 ms steps, 10 ms where its rows meet the task), each dot's time and every repeat checked.
std::vector<road::Case> ByHandCases() {
    static std::deque<std::string> names;
    std::vector<road::Case> out = {
        road::Case{"EthernetV11ViewerStoppedMinutes", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 450, 1000, false, &kViewerStoppedMinutes, kViewerStoppedMinutesRows},
        road::Case{"EthernetV11BothStoppedLong", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP | road::kECG | road::kSpO2 | road::kNIBP, 300, 1000, false, &kBothStoppedLong,
                   kBothStoppedLongRows},
        // Ten minutes of a monitor clock 1 % slow and 2 % fast, and of one that jitters ±300 ms.
        road::Case{"EthernetV11SlowClockTenMinutes", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 745, 1010, false, &road::kNoHolds, 600},
        road::Case{"EthernetV11FastClockTenMinutes", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 745, 980, false, &road::kNoHolds, 600},
        road::Case{"EthernetV11Jitter300TenMinutes", road::Link::Ethernet, monitorsim::Protocol::V11,
                   road::kAP, 745, 1000, false, &road::kNoHolds, 600, 300},
        // Two minutes of a clock 2 % fast and one 2 % slow that both jitter ±50 ms.
        road::Case{"EthernetV11FastClockJitter50", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP,
                   745, 980, false, &road::kNoHolds, 120, 50},
        road::Case{"EthernetV11SlowClockJitter50", road::Link::Ethernet, monitorsim::Protocol::V11, road::kAP,
                   745, 1020, false, &road::kNoHolds, 120, 50}};
    // Two minutes of a clock 1 % slow that jitters ±100 ms at two phases, and of one 2 % slow that
    // jitters ±150 ms at the phase the integration tier does not run.
    for (const auto& [phase, period, jitter] :
         {std::tuple{0, 1010, 100}, std::tuple{900, 1010, 100}, std::tuple{0, 1020, 150}}) {
        names.push_back("EthernetV11SlowClock" + std::to_string(period) + "Jitter" + std::to_string(jitter) +
                        "Phase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, period, false, &road::kNoHolds, 120, jitter});
    }
    // Two minutes of a loaded viewer with a clock 1-2 % slow that jitters ±100 to ±300 ms, at 13 phases.
    for (const int period : {1010, 1020})
        for (const int jitter : {100, 150, 300})
            for (const int phase : {0, 100, 200, 250, 300, 400, 500, 600, 700, 745, 800, 900, 975}) {
                names.push_back("EthernetV11SlowClock" + std::to_string(period) + "Jitter" +
                                std::to_string(jitter) + "LoadedPhase" + std::to_string(phase));
                out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet,
                                         monitorsim::Protocol::V11, road::kAP, phase, period, false,
                                         &kLoadedEveryEleven, 120, jitter});
            }
    // A clock on the viewer's second that jitters ±300 ms on the same loaded viewer, where its
    // line, tilted by the jitter, looks slow at a stand.
    for (const int phase : {600, 625, 650, 675, 700}) {
        names.push_back("EthernetV11Clock1000Jitter300LoadedPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &kLoadedEveryEleven, 120, 300});
    }
    // And with the viewer's loop standing every seven rows.
    for (const int period : {1010, 1020})
        for (const int jitter : {50, 100, 150, 300})
            for (const int phase : {0, 250, 500, 745, 900}) {
                names.push_back("EthernetV11SlowClock" + std::to_string(period) + "Jitter" +
                                std::to_string(jitter) + "StallEvery7Phase" + std::to_string(phase));
                out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet,
                                         monitorsim::Protocol::V11, road::kAP, phase, period, false,
                                         &kLoadedEverySeven, 120, jitter});
            }
    // And a loaded viewer with a clock 1-2 % fast that jitters: the extra second dropped, every
    // other row within its bound.
    for (const int period : {980, 990})
        for (const int jitter : {50, 150, 300})
            for (const int phase : {0, 250, 500, 745, 900})
                for (const int every : {7, 11}) {
                    if (every == 11 && phase == 250) continue;
                    names.push_back("EthernetV11FastClock" + std::to_string(period) + "Jitter" +
                                    std::to_string(jitter) + "StallEvery" + std::to_string(every) + "Phase" +
                                    std::to_string(phase));
                    out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet,
                                             monitorsim::Protocol::V11, road::kAP, phase, period, false,
                                             every == 7 ? &kLoadedEverySeven : &kLoadedEveryEleven, 120,
                                             jitter});
                }
    // Runs of the bed model that put a row of a clock 1-2 % slow that jitters before its sending,
    // or one of a clock 2 % fast too late, or lost one of a clock on the viewer's second, or kept
    // every row of such a clock a slot late after a stall early in the run, replayed: the model's
    // jitter and its loaded viewer's stands (every 0: an idle viewer).
    static std::deque<std::vector<road::Hold>> stalls;
    for (const auto& [period, jitter, phase, seed, every] :
         {std::tuple{1010, 100, 250, 162U, 11}, std::tuple{1010, 150, 250, 255U, 11},
          std::tuple{1010, 100, 250, 627U, 7},  std::tuple{1020, 100, 250, 627U, 7},
          std::tuple{1020, 100, 500, 627U, 7},  std::tuple{1010, 50, 0, 627U, 7},
          std::tuple{1020, 150, 745, 1867U, 0}, std::tuple{1010, 150, 900, 2394U, 0},
          std::tuple{1020, 100, 900, 224U, 7},  std::tuple{1010, 100, 250, 162U, 7},
          std::tuple{1020, 50, 0, 162U, 7},     std::tuple{1020, 300, 900, 720U, 11},
          std::tuple{1020, 150, 0, 162U, 7},    std::tuple{1020, 300, 0, 38U, 7},
          std::tuple{1020, 300, 900, 100U, 7},  std::tuple{980, 50, 0, 10U, 7},
          std::tuple{980, 50, 745, 5U, 7},      std::tuple{980, 50, 745, 13U, 7},
          std::tuple{1020, 300, 0, 10U, 11},    std::tuple{1020, 300, 900, 11U, 11},
          std::tuple{1010, 300, 745, 23U, 7},   std::tuple{1020, 300, 500, 13U, 7},
          std::tuple{1000, 300, 500, 40U, 11},  std::tuple{1020, 300, 500, 19U, 7},
          std::tuple{1000, 150, 745, 3U, 11},   std::tuple{1000, 300, 500, 17U, 11},
          std::tuple{1000, 300, 500, 27U, 7},   std::tuple{1000, 300, 500, 24U, 7}}) {
        stalls.push_back(road::ModelStalls(every, 120));
        names.push_back("EthernetV11ModelReplay" + std::to_string(period) + "Jitter" +
                        std::to_string(jitter) + "Phase" + std::to_string(phase) + "Seed" +
                        std::to_string(seed) + (every > 0 ? "Every" + std::to_string(every) : "Idle"));
        road::Case c{names.back().c_str(),
                     road::Link::Ethernet,
                     monitorsim::Protocol::V11,
                     road::kAP,
                     phase,
                     period,
                     false,
                     &stalls.back(),
                     120,
                     jitter};
        c.nJitterSeed = seed;
        out.push_back(c);
    }
    // The relinks at phases across the second (the busy runs pin the programs to a loaded core).
    for (const int phase : {0, 300, 745, 900, 985}) {
        names.push_back("EthernetV11ReconnectsPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &kReconnects, kReconnectsRows, 0, 2});
        names.push_back("EthernetV11ViewerStopsPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &kViewerStops, kViewerStopsRows, 0, 2});
        names.push_back("EthernetV11ReconnectsThenAStandPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &kReconnectsThenAStand, kReconnectsRows, 0,
                                 2});
        names.push_back("EthernetV11ReconnectsInAStandPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &kReconnectsInAStand, kReconnectsInAStandRows,
                                 0, 2});
    }
    for (int phase = 0; phase < 1000; phase += phase >= 680 && phase < 780 ? 10 : 50) {
        names.push_back("EthernetV11SteadyPhase" + std::to_string(phase));
        out.push_back(road::Case{names.back().c_str(), road::Link::Ethernet, monitorsim::Protocol::V11,
                                 road::kAP, phase, 1000, false, &road::kNoHolds, 40});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(DISABLED_ByHand, RoadEthernetHolds, ::testing::ValuesIn(ByHandCases()),
                         road::CaseName);

}  // namespace
