// The seconds that reach a live bed and the dots they go to: arrivals between tasks, seconds that
// never come, come late or in bursts after stalls, on a fake clock across the monitor's phases.
#include <gtest/gtest.h>
#include <QFile>

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>

#include "Viewer/bed/DataSeconds.h"
#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/bed/BedFixture.h"
#include "tests/support/ModelDraws.h"

namespace {

using bedtest::BedTest;
using bedtest::Input;
using bedtest::Mark;

// The seconds that reach the bed between two of its tasks: one each, none (a second just late, or
// the monitor gone) or several (the late one with its successor, or a burst after a stall). Every
// received second is recorded once and in order, at the second it belongs to: seconds that arrive
// together are counted back from the newest once regular arrivals show where they stand; a second
// that no arrival claims is held back for up to two tasks, then recorded with the values the bed
// holds as the recording rules say (a late second that turns out to belong to it fills it).
struct ArrivalCase {
    const char* name;
    std::vector<int> arrivals;  // seconds arriving before each task
    std::vector<int> dots;      // the UA of the dots recorded (second i carries UA i), -1 none
};

std::ostream& operator<<(std::ostream& os, const ArrivalCase& c) {
    return os << c.name;
}

class Arrivals : public BedTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrivals, EveryReceivedSecondIsRecordedOnceInOrder) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    int nSent = 0;
    for (const int n : GetParam().arrivals) {
        for (int k = 0; k < n; ++k) Arrive(*bed, Input{140, 255, nSent++});
        Task(*bed);
    }
    std::vector<int> got;
    for (const uint8_t v : Channel(*bed, clsCTG::UA)) got.push_back(v == 255 ? -1 : v);
    EXPECT_EQ(got, GetParam().dots);
}

INSTANTIATE_TEST_SUITE_P(
    Bed, Arrivals,
    ::testing::Values(
        ArrivalCase{"OneBeforeEachTask", {1, 1, 1, 1}, {0, 1, 2, 3}},
        // The monitor's phase on the task's: its seconds fall before or after it.
        ArrivalCase{
            "JitterAroundTheTask", {1, 0, 2, 1, 0, 2, 1, 1, 0, 2, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // A second two seconds after the one before, and regular ones after it, follows one that
        // never came: that one's dot holds what the bed held, and no dot stays behind its second.
        ArrivalCase{"LateFromThenOn", {1, 0, 1, 1, 1, 2, 0, 1, 0, 0}, {0, 0, 1, 2, 3, 4, 5, 6}},
        ArrivalCase{"TwoLateInARow", {1, 0, 0, 3, 1, 1}, {0, 1, 2, 3, 4, 5}},
        // Held up together (the viewer or the gateway stalled): none is lost.
        ArrivalCase{"BurstAfterAStall", {1, 0, 0, 5, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}},
        // A fast monitor clock: one dot a second; a second on the beat of the one before that
        // finds its slot taken and would stand more than kLatestMs late is dropped, none piles up.
        ArrivalCase{"AFastMonitorClock",
                    {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1},
                    {0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 13, 14}},
        // The monitor stops: two dots held back, then the values the bed holds: the
        // last second's, until they time out more than 3000 ms after it.
        ArrivalCase{"MonitorStops", {1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 2, -1, -1}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A monitor on a clock of its own sends a second each period at its phase after the bed's task;
// some seconds are damaged on the way (counted bad, like a garbage or a cut frame), never come (a
// short drop, and one long enough to unlink the bed), come late (350, 850, 1500 ms), or are held
// up by a stall of the gateway (they come as a burst when it goes on; 6 s unlink the bed) or of
// the viewer (nothing runs, then the seconds come at once and the tasks catch up one per 100 ms
// tick). Every second that arrives is recorded once, in order, its dot never before the moment it
// was sent and at most one second after it; the marks of a second stand at its dot.
struct FaultCase {
    const char* name;
    int nPhaseMs;         // the first second's send time after a task
    int nPeriodMs;        // the monitor's second on the bed's clock
    bool bTimes;          // each dot's time is checked (a monitor clock that gains cannot keep it)
    int nJitterMs = 0;    // every second reaches the bed up to this much later (a loaded machine)
    int nTaskLateMs = 0;  // every task runs up to this much after its scheduled tick
    unsigned nSeed = 1;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
    return os << c.name;
}

class SecondsThatNeverCome : public BedTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SecondsThatNeverCome, LeaveNoDotEarlyAndEveryReceivedSecondOnce) {
    const FaultCase c = GetParam();
    auto bed = LiveBed();
    bed->bForceRecord = true;
    enum Fate { kArrives, kDamaged, kLost };
    // Seconds 0..169 (each carrying its number: UA the last two digits, FHR2 100 and the first): a garbage
    // frame, a cut frame, seconds lost alone and a second apart, drops of 2 and 5 seconds (the latter unlinks
    // the bed); then late seconds and stalls.
    const auto fate = [](int n) {
        if (n == 20 || n == 41) return kDamaged;
        if (n == 30 || n == 56 || n == 58 || (n >= 60 && n < 62) || (n >= 70 && n < 75) || n == 90 || n == 92)
            return kLost;
        return kArrives;
    };
    const auto lateMs = [](int n) { return n == 105 ? 350 : n == 110 ? 850 : n == 115 ? 1500 : 0; };
    const int64_t t0 = 1000;  // the first task after the clock's start
    const auto secondMs = [&](int n) { return t0 + c.nPhaseMs + static_cast<int64_t>(n) * c.nPeriodMs; };
    // Stalls [from, to) in ms: the gateway's hold the seconds sent meanwhile, the viewer's hold it all.
    const std::pair<int64_t, int64_t> gateway[] = {{secondMs(120) - 200, secondMs(120) + 2800},
                                                   {secondMs(155) - 200, secondMs(155) + 5800}};
    const std::pair<int64_t, int64_t> viewer[] = {{secondMs(130) - 300, secondMs(130) + 2700},
                                                  {secondMs(140) - 300, secondMs(140) + 7700}};
    const auto within = [](const auto& stalls, int64_t ms) -> int64_t {
        for (const auto& [from, to] : stalls)
            if (ms >= from && ms < to) return to;
        return -1;
    };
    // The seconds that carry an event bit: right after a lost second, a drop, a late one, in bursts.
    const auto marked = [](int n) {
        return n == 31 || n == 57 || n == 62 || n == 75 || n == 111 || n == 116 || n == 121 || n == 141;
    };
    const int nSeconds = 170;
    std::vector<int64_t> sentMs(nSeconds, -1);
    std::vector<int> received;
    std::deque<std::pair<int64_t, int>> onTheWay;  // when each second reaches the bed
    int next = 0, nUnlinks = 0;
    int64_t nextTaskMs = t0;
    unsigned nRand = c.nSeed;
    const auto rnd = [&](int nMax) -> int64_t {
        nRand = nRand * 1103515245U + 12345U;
        return nMax <= 0 ? 0 : static_cast<int64_t>((nRand >> 8) % static_cast<unsigned>(nMax + 1));
    };
    int64_t nTaskLate = rnd(c.nTaskLateMs);
    bool bWasLinked = false;
    for (int64_t ms = 0; ms <= t0 + 1000LL * (nSeconds + 4); ms += 10) {
        if (next < nSeconds && ms >= secondMs(next)) {
            sentMs[static_cast<size_t>(next)] = secondMs(next);
            if (fate(next) != kLost) {
                int64_t at = ms + lateMs(next) + rnd(c.nJitterMs);
                if (const int64_t end = within(gateway, at); end >= 0) at = end;
                if (!onTheWay.empty()) at = std::max(at, onTheWay.back().first);
                onTheWay.emplace_back(at, next);
            }
            ++next;
        }
        if (within(viewer, ms) < 0) {
            while (!onTheWay.empty() && onTheWay.front().first <= ms) {
                const int n = onTheWay.front().second;
                onTheWay.pop_front();
                // A chunk that arrives counts on the supply clock, good or not; a lost one does not.
                bed->CountSupplied(clock.Ms());
                if (fate(n) == kDamaged) {
                    bed->CheckData(false);
                    continue;
                }
                if (marked(n)) bed->nEvent = 1;
                Arrive(*bed, Input{140, 100 + n / 100, n % 100});
                received.push_back(n);
            }
            if (ms % 100 == 0) {
                bed->CheckSupply(clock.Ms());
                // The main loop's grid: one task a tick until it has caught up.
                if (ms >= nextTaskMs + nTaskLate) {
                    bed->TaskRun(
                        mdlFunLib::TickAdd(mdlFunLib::TickCount(), static_cast<int32_t>(nextTaskMs - ms)));
                    nextTaskMs += 1000;
                    nTaskLate = rnd(c.nTaskLateMs);
                }
            }
        }
        if (bWasLinked && !bed->bLinked && next < nSeconds) ++nUnlinks;
        bWasLinked = bed->bLinked;
        clock.AdvanceMs(10);
    }
    const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA), fhr2 = Channel(*bed, clsCTG::FHR2);
    const auto secondAt = [&](int32_t i) {
        const auto k = static_cast<size_t>(i);
        return ua[k] == 255 ? -1 : (fhr2[k] - 100) * 100 + ua[k];
    };
    std::vector<int> recorded;  // each second's first dot; later dots of it hold what the bed held
    std::map<int, int32_t> dotOf;
    for (int32_t i = 0; i < static_cast<int32_t>(ua.size()); ++i) {
        const int v = secondAt(i);
        if (v < 0 || (!recorded.empty() && recorded.back() == v)) continue;
        recorded.push_back(v);
        dotOf[v] = i;
        if (!c.bTimes) continue;
        const QDateTime sent = clockStart.addMSecs(sentMs[static_cast<size_t>(v)]);
        const qint64 nOff = sent.msecsTo(vb::ToQDateTime(bed->DotTime(i)));
        EXPECT_GE(nOff, 0) << "the dot of second " << v << " stands " << -nOff << " ms before it was sent";
        // A second held up on the way cannot be told from one sent that much later.
        EXPECT_LE(nOff, 1000 + c.nJitterMs)
            << "the dot of second " << v << " stands " << nOff << " ms after it was sent";
    }
    const auto text = [](const std::vector<int>& v) {
        QStringList l;
        for (const int x : v) l << QString::number(x);
        return l.join(u' ').toStdString();
    };
    EXPECT_EQ(recorded, received) << "recorded " << text(recorded) << "\nreceived " << text(received);
    // The drop of five seconds and the gateway's stall of six unlink the bed: lost seconds do not
    // add up on its supply clock, nor do the viewer's stalls.
    EXPECT_EQ(nUnlinks, 2);
    // Each mark at the dot of its own second.
    int nMarks = 0;
    for (const Mark& m : Marks(*bed)) {
        if (m.nID != clsEventList::kMarkMonitor) continue;
        ++nMarks;
        ASSERT_LT(m.nDot, static_cast<int32_t>(ua.size()));
        const int v = secondAt(m.nDot);
        EXPECT_TRUE(marked(v)) << "a mark at dot " << m.nDot << " of second " << v;
        EXPECT_EQ(dotOf.count(v) == 1 ? dotOf[v] : -1, m.nDot) << "the mark of second " << v;
        EXPECT_EQ(m.tTime, bed->DotTime(m.nDot)) << "the mark of second " << v;
    }
    EXPECT_EQ(nMarks, 8);
}

INSTANTIATE_TEST_SUITE_P(Bed, SecondsThatNeverCome,
                         ::testing::Values(FaultCase{"JustAfterTheTask", 10, 1000, true},
                                           FaultCase{"AThirdAfter", 333, 1000, true},
                                           FaultCase{"TwoThirdsAfter", 667, 1000, true},
                                           FaultCase{"FourFifthsAfter", 800, 1000, true},
                                           FaultCase{"JustBeforeTheTask", 990, 1000, true},
                                           FaultCase{"ASlowClock", 0, 1011, true},
                                           FaultCase{"AFastClock", 990, 989, false},
                                           // A busy machine: every second held up on the way by up to
                                           // 250 ms, every task run up to 500 ms after its tick.
                                           FaultCase{"BusyLateInTheSecond", 900, 1000, true, 250, 0, 4},
                                           FaultCase{"BusyLateTasks", 10, 1000, true, 0, 500, 5},
                                           FaultCase{"BusyAThirdAfter", 333, 1000, true, 250, 500, 10},
                                           FaultCase{"BusyFourFifthsAfter", 800, 1000, true, 250, 500, 12},
                                           FaultCase{"BusySlowClock", 0, 1011, true, 250, 500, 13}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The busy machine across the phases: arrivals held up by up to 250 ms with tasks up to 500 ms late,
// reads held up by up to 400 ms, tasks up to 800 ms late.
std::vector<FaultCase> BusyCases() {
    static std::vector<std::string> names;
    const struct {
        const char* name;
        int nJitterMs, nTaskLateMs;
    } loads[] = {{"Busy", 250, 500}, {"HeldReads", 400, 0}, {"LateTasks", 0, 800}};
    std::vector<FaultCase> out;
    names.reserve(std::size(loads) * 10);
    for (const auto& load : loads)
        for (int phase = 0; phase <= 900; phase += 100) {
            names.push_back(std::string(load.name) + "Phase" + std::to_string(phase));
            out.push_back({names.back().c_str(), phase, 1000, true, load.nJitterMs, load.nTaskLateMs,
                           static_cast<unsigned>(20 + phase / 100)});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(BusyMachine, SecondsThatNeverCome, ::testing::ValuesIn(BusyCases()),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(BedTest, ASecondOlderThanTheQueuesDepthIsDroppedWithANote) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    const int n = bed::DataSeconds::kDepth + 2;
    for (int i = 0; i < n; ++i) Arrive(*bed, Input{140, 255, i});
    const clsMsg& msgs = bed->DevMsg;
    const QString last = msgs.Entry(msgs.nWP() - 1).sNote;
    EXPECT_TRUE(last.startsWith(QStringLiteral("Second dropped"))) << last.toStdString();
    for (int i = 0; i < 2 * bed::DataSeconds::kDepth && bed->WaitingSeconds().Waiting() > 0; ++i) Task(*bed);
    const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA);
    ASSERT_EQ(static_cast<int>(ua.size()), bed::DataSeconds::kDepth);
    for (int i = 0; i < bed::DataSeconds::kDepth; ++i) EXPECT_EQ(ua[static_cast<size_t>(i)], i + 2) << i;
    // The loss is told in the error log once the bed has caught up, in one line for the outage.
    QFile f(mdlFunLib::ErrorLogFile());
    const QString log = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    EXPECT_EQ(log.count(QStringLiteral("came too late for the recording")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(": 2 second(s) received"))) << log.toStdString();
}

// A monitor 2 % fast for two minutes, half an hour later again, and 40 minutes after that: the
// seconds it sent more than the viewer's clock had are dropped and counted, and the error log
// tells them once, then again only an hour after.
TEST_F(BedTest, ExtraSecondsOfAFastClockAreToldOnceAnHour) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    int nSent = 0;
    const auto play = [&](int nSeconds) {
        int64_t nNextRow = 500, nNextTask = 1000;
        for (int64_t ms = 0; ms < nSeconds * 1000LL; ms += 10) {
            if (ms >= nNextRow) {
                Arrive(*bed, Input{140, 100 + nSent % 100, nSent % 100});
                ++nSent;
                nNextRow += 980;
            }
            if (ms >= nNextTask) {
                bed->TaskRun(mdlFunLib::TickCount());
                nNextTask += 1000;
            }
            clock.AdvanceMs(10);
        }
    };
    const auto told = [] {
        QFile f(mdlFunLib::ErrorLogFile());
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).count(QStringLiteral("clock runs fast"))
                   : 0;
    };
    const auto dropped = [&] {
        int n = 0;
        const clsMsg& msgs = bed->DevMsg;
        for (int32_t i = 0; i < msgs.nWP(); ++i)
            if (msgs.Entry(i).sNote.startsWith(QStringLiteral("Second dropped : extra, "))) ++n;
        return n;
    };
    play(120);
    EXPECT_GE(dropped(), 2);
    EXPECT_EQ(told(), 1);
    clock.AdvanceMs(30 * 60 * 1000);
    play(120);
    EXPECT_GE(dropped(), 4);
    EXPECT_EQ(told(), 1);
    clock.AdvanceMs(40 * 60 * 1000);
    play(120);
    EXPECT_EQ(told(), 2);
}

// The road in a model, on the bed's fake clock: a monitor that writes a second each period to the
// gateway; the gateway's passes, a quarter second after the monitor's first chunk and every half
// second, each forwarding the oldest whole second it holds (after a stall of its own, one pass a
// 10 ms tick until they caught up); the viewer's loop reading what the gateway forwarded (up to
// nJitterMs later on a loaded machine) and running its tasks on the grid (up to nTaskLateMs late;
// after a stall of its own, one a 100 ms tick). A station the viewer leaves silent for more than
// ten seconds is dropped by the gateway, which forwards nothing to it until the viewer, running
// again, has asked for it. Every received second is recorded once, in order, its dot never before
// the moment it was due and at most the gateway's quarter second and a second after it, plus the
// hold-up of the viewer's read.
struct RoadFault {
    enum Kind {
        kHeld,          // the row written a period late, together with the next
        kLate,          // the row written nMs late
        kViewerStall,   // the viewer's loop blocked for nMs from just after the row is due
        kGatewayStall,  // the gateway stopped for nMs from just before the row is due
        kSilent,        // the monitor writes nothing for nMs (its rows are lost), then goes on
        kBothStall,     // the gateway and the viewer stopped together for nMs from just after the row
                        // is due (a paused virtual machine, a hung PC); the monitor goes on writing
        // The whole viewer stopped for nMs right before the nAtRead-th clock read of its first
        // timer tick after the row is due (0: before the tick reads its own time), or of its first
        // socket read after it: every step of the tick and of the read, between two of its reads.
        kStopInTick,
        kStopInRead,
    };
    Kind kind;
    int nRow;
    int nMs = 0;
    int nAtRead = 0;
};

struct RoadPlan {
    std::string name;
    int nPhaseMs = 0;
    int nPeriodMs = 1000;
    int nJitterMs = 0;
    int nTaskLateMs = 0;
    unsigned nSeed = 1;
    std::vector<RoadFault> faults;
    int nRows = 120;
    // After a stall of the viewer, its timer's tick runs before the socket is read (a stop that
    // caught the loop while it worked), not after.
    bool bTickFirst = false;
    // The monitor's own jitter: each row sent up to this much before or after its period's time.
    int nSendJitterMs = 0;
    // A loaded viewer: its loop not run for 500-1500 ms every this many rows, from just before a
    // row reaches it (the row waits in its socket).
    int nBusyEvery = 0;
    // The viewer's socket tells when what it reads arrived (as the gateway's link does); off: the
    // reads alone tell (a link whose socket gives no stamp).
    bool bStamps = true;
    // The monitor's jitter as the road tier draws it (testsupport::RoadJitter), not from nSeed.
    bool bRoadJitter = false;
    // The viewer's loop standing from right after these rows are sent (the row waits in its
    // socket), as the road tier stands it.
    std::vector<testsupport::Stand> stands = {};
};

std::ostream& operator<<(std::ostream& os, const RoadPlan& p) {
    return os << p.name;
}

class RoadModel : public BedTest, public ::testing::WithParamInterface<RoadPlan> {
protected:
    // What one run shows: each received second, its dot's distance from the moment it was due, and
    // when its value first stood in the trace.
    struct Run {
        std::vector<int> received, recorded;
        std::map<int, int64_t> dueMs, dotOffMs, chartMs;
        // Every dot's distance from the moment its value was due, repeats included.
        std::vector<std::pair<int, int64_t>> everyDotOffMs;
        int nUnlinks = 0;
    };

    Run Play(const RoadPlan& p) {
        Run run;
        // The viewer's own per-second loop: the main timer's schedule over the bed collection.
        cltDevice list;
        clsDevice* bed = list.Item(QStringLiteral("Dev255"));
        bed->nConfig = 1;
        bed->GetConfig();
        bed->AlarmInit();
        bed->StartMonitor();
        bed->bForceRecord = true;
        const int64_t t0 = 1000;
        bed::MainLoopClock loop;
        const auto faultAt = [&](int n, RoadFault::Kind k) -> const RoadFault* {
            for (const RoadFault& f : p.faults)
                if (f.nRow == n && f.kind == k) return &f;
            return nullptr;
        };
        std::vector<int64_t> sendMs;
        for (int n = 0; n <= p.nRows; ++n)
            sendMs.push_back(t0 + p.nPhaseMs + static_cast<int64_t>(n) * p.nPeriodMs +
                             (p.bRoadJitter ? testsupport::RoadJitter(n, p.nSendJitterMs)
                                            : testsupport::ModelJitter(p.nSeed, n, p.nSendJitterMs)));
        const auto dueMs = [&](int n) { return sendMs[static_cast<size_t>(std::clamp(n, 0, p.nRows))]; };
        std::vector<std::pair<int64_t, int64_t>> viewerStalls, gatewayStalls, silences;
        for (const RoadFault& f : p.faults) {
            if (f.kind == RoadFault::kViewerStall)
                viewerStalls.emplace_back(dueMs(f.nRow) + 20, dueMs(f.nRow) + 20 + f.nMs);
            if (f.kind == RoadFault::kGatewayStall)
                gatewayStalls.emplace_back(dueMs(f.nRow) - 100, dueMs(f.nRow) - 100 + f.nMs);
            if (f.kind == RoadFault::kSilent)
                silences.emplace_back(dueMs(f.nRow) - 1, dueMs(f.nRow) - 1 + f.nMs);
            if (f.kind == RoadFault::kBothStall) {
                viewerStalls.emplace_back(dueMs(f.nRow) + 20, dueMs(f.nRow) + 20 + f.nMs);
                gatewayStalls.emplace_back(dueMs(f.nRow) + 20, dueMs(f.nRow) + 20 + f.nMs);
            }
        }
        for (int n = p.nBusyEvery; p.nBusyEvery > 0 && n < p.nRows; n += p.nBusyEvery)
            viewerStalls.emplace_back(dueMs(n) + 1, dueMs(n) + 1 + testsupport::ModelStallMs(n));
        for (const testsupport::Stand& st : p.stands)
            viewerStalls.emplace_back(dueMs(st.nRow) + 1, dueMs(st.nRow) + 1 + st.nMs);
        const auto within = [](const auto& spans, int64_t ms) -> int64_t {
            for (const auto& [from, to] : spans)
                if (ms >= from && ms < to) return to;
            return -1;
        };
        unsigned nRand = p.nSeed;
        const auto rnd = [&](int nMax) -> int64_t {
            nRand = nRand * 1103515245U + 12345U;
            return nMax <= 0 ? 0 : static_cast<int64_t>((nRand >> 8) % static_cast<unsigned>(nMax + 1));
        };
        std::deque<std::pair<int64_t, int>> written;  // rows on their way to the gateway
        std::deque<int> gateway;                      // whole rows the gateway holds
        // Rows on their way to the viewer: when its loop reads them, the row, and when they reached
        // its socket (the kernel's stamp; a read held up on the viewer's side leaves it as it was).
        struct Forwarded {
            int64_t nReadMs;
            int n;
            int64_t nStampMs;
        };
        std::deque<Forwarded> forwarded;
        int next = 0;
        int64_t nNextPass = -1;
        int64_t nStationBack = -1;   // the dropped station is connected again from then on
        int64_t nGatewaySecond = 0;  // the gateway's once-a-second station task, due then
        int64_t nViewerAlive = 0;    // the viewer's loop last ran then
        int64_t nLastReadMs = 0;     // and read its socket
        int64_t nextTaskMs = t0, nTaskLate = rnd(p.nTaskLateMs);
        // A stop inside the viewer's work: armed at the first tick or read after its row is due;
        // the clock jumps there, and the model's time catches up with it while the viewer stands.
        std::vector<const RoadFault*> stops;
        for (const RoadFault& f : p.faults)
            if (f.kind == RoadFault::kStopInTick || f.kind == RoadFault::kStopInRead) stops.push_back(&f);
        int64_t nClockAhead = 0;
        const auto armStop = [&](RoadFault::Kind k, int64_t ms) {
            if (stops.empty() || stops.front()->kind != k || ms < dueMs(stops.front()->nRow) + 20) return;
            clock.StopBeforeRead(stops.front()->nAtRead, static_cast<uint32_t>(stops.front()->nMs));
            stops.erase(stops.begin());
        };
        const auto tookStop = [&](int64_t ms) {
            const uint32_t n = clock.TakeStopped();
            if (n == 0) return false;
            clock.StopBeforeRead(-1, 0);
            viewerStalls.emplace_back(ms + 10, ms + static_cast<int64_t>(n));
            nClockAhead += n;
            return true;
        };
        bool bWasLinked = false;
        std::map<int, bool> onChart;
        const int64_t nEnd = dueMs(p.nRows) + 6000;
        for (int64_t ms = 0; ms <= nEnd; ms += 10) {
            // The monitor writes its rows; a held one goes with the next.
            while (next < p.nRows && ms >= dueMs(next)) {
                run.dueMs[next] = dueMs(next);
                int64_t at = dueMs(next);
                if (const RoadFault* f = faultAt(next, RoadFault::kHeld)) at += p.nPeriodMs;
                if (const RoadFault* f = faultAt(next, RoadFault::kLate)) at += f->nMs;
                if (!written.empty()) at = std::max(at, written.back().first);
                if (within(silences, dueMs(next)) < 0) written.emplace_back(at, next);
                ++next;
            }
            const bool bGatewayRuns = within(gatewayStalls, ms) < 0;
            const bool bViewerRuns = within(viewerStalls, ms) < 0;
            // The gateway counts a station's silence only while it runs itself.
            if (!bGatewayRuns) nViewerAlive = std::min(nViewerAlive + 10, ms);
            // Its station task judges the viewer's silence; one due during a stall of its own runs
            // as soon as it goes on, before it reads or forwards anything.
            if (bGatewayRuns && ms >= nGatewaySecond) {
                nGatewaySecond = std::max(nGatewaySecond + 1000, ms - ms % 1000 + 1000);
                if (ms - nViewerAlive > 11000 && nStationBack < 0) nStationBack = INT64_MAX;
            }
            if (bGatewayRuns) {
                while (!written.empty() && written.front().first <= ms) {
                    // Each chunk brings the next pass to the gateway's next 10 ms tick.
                    nNextPass = ms + 10;
                    gateway.push_back(written.front().second);
                    written.pop_front();
                }
                if (nNextPass >= 0 && ms >= nNextPass) {
                    nNextPass += 500;
                    if (!gateway.empty()) {
                        const int n = gateway.front();
                        gateway.pop_front();
                        // A station silent for more than ten seconds is dropped.
                        const bool bDropped =
                            ms - nViewerAlive > 11000 || (nStationBack >= 0 && ms < nStationBack);
                        if (ms - nViewerAlive > 11000 && nStationBack < 0) nStationBack = INT64_MAX;
                        // One stream: a read held up holds up those after it.
                        // An eighth of a hold-up is the gateway's own (the row reaches the
                        // viewer's socket that late), the rest the viewer's loop's.
                        if (!bDropped) {
                            const int64_t nHeld = rnd(p.nJitterMs);
                            forwarded.push_back(
                                {std::max(ms + nHeld, forwarded.empty() ? 0 : forwarded.back().nReadMs), n,
                                 std::max(ms + nHeld / 8,
                                          forwarded.empty() ? 0 : forwarded.back().nStampMs)});
                        }
                        // Rows still waiting go out at the next ticks.
                        if (!gateway.empty()) nNextPass = ms + 10;
                    }
                }
            }
            if (ms == t0) loop.Start(list, mdlFunLib::TickCount(), mdlFunLib::Now());
            // The main timer's 100 ms tick; a task held up on a busy machine runs at a later tick.
            // bOverdue: the timer's tick due during a stall runs as soon as the loop goes on.
            const auto tick = [&](bool bOverdue) {
                if (ms < t0 || (ms % 100 != 0 && !bOverdue) ||
                    (ms >= nextTaskMs && ms < nextTaskMs + nTaskLate))
                    return;
                armStop(RoadFault::kStopInTick, ms);
                const bool bRan = loop.Tick(list, clock.Milliseconds());
                (void)tookStop(ms);
                if (!bRan) return;
                nextTaskMs += 1000;
                while (nextTaskMs + 1000 <= ms) nextTaskMs += 1000;  // a grid that moved on
                nTaskLate = rnd(p.nTaskLateMs);
                // When each received second's value first stands in the trace.
                const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA), f2 = Channel(*bed, clsCTG::FHR2);
                for (size_t i = 0; i < ua.size(); ++i)
                    if (ua[i] != 255) {
                        const int v = (f2[i] - 100) * 100 + ua[i];
                        if (run.chartMs.count(v) == 0) run.chartMs[v] = ms - dueMs(v);
                    }
            };
            const bool bAfterStall = bViewerRuns && ms - nViewerAlive > 10;
            if (bViewerRuns && bAfterStall && p.bTickFirst) tick(true);
            if (bViewerRuns) {
                if (nStationBack == INT64_MAX) nStationBack = ms + 1000;  // asked for again
                nViewerAlive = ms;
                bool bStopped = false;
                // One read takes all that waits; the kernel stamps it with its newest bytes' arrival.
                int64_t nStamp = -1;
                for (const Forwarded& f : forwarded)
                    if (f.nReadMs <= ms) nStamp = std::max(nStamp, f.nStampMs);
                const uint32_t nNowMs = clock.Ms();
                const std::optional<uint32_t> nArrival =
                    nStamp < 0 ? std::nullopt
                               : std::optional<uint32_t>(nNowMs - static_cast<uint32_t>(std::clamp<int64_t>(
                                                                      ms - nStamp, 0, ms - nLastReadMs)));
                if (nStamp >= 0) nLastReadMs = ms;
                // What one read took is decoded as one: its seconds share the read's stamp.
                const bed::ArrivalScope arrival(p.bStamps ? nArrival : std::nullopt);
                while (!bStopped && !forwarded.empty() && forwarded.front().nReadMs <= ms) {
                    const int n = forwarded.front().n;
                    forwarded.pop_front();
                    armStop(RoadFault::kStopInRead, ms);
                    bed->CountSupplied(clock.Ms());
                    Arrive(*bed, Input{140, 100 + n / 100, n % 100});
                    run.received.push_back(n);
                    bStopped = tookStop(ms);
                }
                if (!bStopped && !(bAfterStall && p.bTickFirst)) tick(false);
            }
            if (bWasLinked && !bed->bLinked && next < p.nRows) ++run.nUnlinks;
            bWasLinked = bed->bLinked;
            // While the clock stands ahead after a stop, the model's time catches up with it.
            if (nClockAhead > 0)
                nClockAhead -= 10;
            else
                clock.AdvanceMs(10);
        }
        // The dots as recorded, a value repeated as often as it stands.
        const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA), fhr2 = Channel(*bed, clsCTG::FHR2);
        for (int32_t i = 0; i < static_cast<int32_t>(ua.size()); ++i) {
            const auto k = static_cast<size_t>(i);
            if (ua[k] == 255) continue;
            const int v = (fhr2[k] - 100) * 100 + ua[k];
            const bool bFirst = run.recorded.empty() || run.recorded.back() != v;
            run.recorded.push_back(v);
            const int64_t off = clockStart.addMSecs(dueMs(v)).msecsTo(vb::ToQDateTime(bed->DotTime(i)));
            run.everyDotOffMs.emplace_back(v, off);
            if (bFirst) run.dotOffMs[v] = off;
        }
        return run;
    }

    static std::string Text(const std::vector<int>& v) {
        QStringList l;
        for (const int x : v) l << QString::number(x);
        return l.join(u' ').toStdString();
    }

    // Every received second once and in order, each dot at most nLatestMs after its second was due
    // and never before it.
    // A value stands in more than one dot only for seconds that never reached the bed (a dot
    // without data holds what the dot before holds). unplaced: received seconds that may be left
    // out (those of a stall whose start is out of reach). nSlotsWithout: slots a monitor's slow
    // clock leaves without a second, whose dots hold the second before once more.
    static void ExpectInPlace(const Run& run, int64_t nLatestMs, const std::vector<int>& unplaced = {},
                              int nSlotsWithout = 0) {
        std::vector<int> distinct;
        std::vector<int> repeats;
        for (const int v : run.recorded) {
            if (!distinct.empty() && distinct.back() == v) {
                ++repeats.back();
                continue;
            }
            distinct.push_back(v);
            repeats.push_back(0);
        }
        std::vector<int> expected;
        for (const int v : run.received)
            if (std::find(unplaced.begin(), unplaced.end(), v) == unplaced.end() ||
                std::find(distinct.begin(), distinct.end(), v) != distinct.end())
                expected.push_back(v);
        EXPECT_EQ(distinct, expected) << "recorded " << Text(distinct) << "\nreceived " << Text(run.received);
        for (size_t i = 0; i < distinct.size(); ++i) {
            const int nNext = i + 1 < distinct.size() ? distinct[i + 1] : INT32_MAX;
            // The last rows of a run: no row after them shows that they were read late past a task
            // (a row that does moves them back), so the slot they left holds the one before.
            const int nLastRow = run.dueMs.empty() ? INT32_MAX : run.dueMs.rbegin()->first;
            const int nNeverCame =
                nNext == INT32_MAX || nNext >= nLastRow - 1 ? repeats[i] : nNext - distinct[i] - 1;
            if (repeats[i] > nNeverCame && nSlotsWithout-- > 0) continue;
            EXPECT_LE(repeats[i], nNeverCame) << "second " << distinct[i] << " recorded " << repeats[i] + 1
                                              << " times; the dots hold " << Text(run.recorded);
        }
        int nEarly = 0, nLate = 0;
        std::string sWhere;
        for (const auto& [n, off] : run.dotOffMs) {
            if (off >= 0 && off <= nLatestMs) continue;
            (off < 0 ? nEarly : nLate)++;
            if (sWhere.size() < 400) sWhere += " " + std::to_string(n) + ":" + std::to_string(off);
        }
        EXPECT_EQ(nEarly + nLate, 0) << nEarly << " dots before their second, " << nLate << " more than "
                                     << nLatestMs << " ms after it (second:ms)" << sWhere;
        // A dot without data holds what the bed holds, and the bed lets a value go three seconds
        // after it arrived: no dot holds a value older than that, however late its second came.
        std::string sStale;
        for (const auto& [n, off] : run.everyDotOffMs)
            if (off > nLatestMs + kHeldMs && sStale.size() < 400)
                sStale += " " + std::to_string(n) + ":" + std::to_string(off);
        EXPECT_TRUE(sStale.empty()) << "dots holding a second more than " << nLatestMs + kHeldMs
                                    << " ms after it was due (second:ms)" << sStale;
    }
    static constexpr int64_t kHeldMs = 3000;
};

// Held frames (a second written a period late together with the next, at six points of a run),
// late rows and a stop of the viewer of 8 s, at every phase of the monitor against the viewer's
// tasks, on an idle and on a loaded machine: no second twice, none lost, no lasting shift.
using HeldFrames = RoadModel;

TEST_P(HeldFrames, LeaveEverySecondAtItsDot) {
    const RoadPlan& p = GetParam();
    ExpectInPlace(Play(p), 1250 + p.nJitterMs);
}

std::vector<RoadPlan> HeldFramePlans() {
    std::vector<RoadPlan> out;
    const std::vector<RoadFault> faults = {
        {RoadFault::kHeld, 12}, {RoadFault::kHeld, 25},      {RoadFault::kLate, 33, 350},
        {RoadFault::kHeld, 40}, {RoadFault::kLate, 48, 850}, {RoadFault::kViewerStall, 58, 8000},
        {RoadFault::kHeld, 75}, {RoadFault::kHeld, 88},      {RoadFault::kHeld, 101}};
    const struct {
        const char* name;
        int nJitterMs, nTaskLateMs;
    } loads[] = {{"Idle", 0, 0}, {"Busy", 250, 500}, {"HeldReads", 400, 0}, {"LateTasks", 0, 800}};
    for (const auto& load : loads)
        for (int phase : {0, 100, 200, 300, 400, 500, 600, 700, 750, 800, 900})
            for (unsigned seed : {1U, 2U, 3U}) {
                if (load.nJitterMs == 0 && load.nTaskLateMs == 0 && seed > 1) continue;
                out.push_back(
                    {std::string(load.name) + "Phase" + std::to_string(phase) + "Seed" + std::to_string(seed),
                     phase, 1000, load.nJitterMs, load.nTaskLateMs, seed, faults});
            }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Bed, HeldFrames, ::testing::ValuesIn(HeldFramePlans()),
                         [](const auto& tp) { return tp.param.name; });

// A steady monitor, no fault, at every phase against the viewer's tasks: in 10 ms steps where its
// second reaches the viewer right at a task (the gateway forwards it at its next 10 ms tick), idle
// and with reads held up on busy cores. No row recorded twice, none lost, and the rows after stand
// where the rows before stood: a slot taken by a read held up past the task comes back.
using SteadyPhases = RoadModel;

TEST_P(SteadyPhases, RecordNoRowTwiceAndKeepTheirPlace) {
    const RoadPlan& p = GetParam();
    const Run run = Play(p);
    ExpectInPlace(run, 1250 + p.nJitterMs);
    std::vector<int64_t> off;
    for (const auto& [n, ms] : run.dotOffMs) off.push_back(ms);
    ASSERT_GE(off.size(), 30U);
    const auto median = [](std::vector<int64_t> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const size_t nThird = off.size() / 3;
    const int64_t nBefore = median({off.begin(), off.begin() + static_cast<std::ptrdiff_t>(nThird)});
    const int64_t nAfter = median({off.end() - static_cast<std::ptrdiff_t>(nThird), off.end()});
    EXPECT_LT(std::abs(nAfter - nBefore), 500)
        << "the rows before stood " << nBefore << " ms after their second, "
        << "the rows after " << nAfter << " ms";
    if (p.nJitterMs == 0 && p.nTaskLateMs == 0)
        EXPECT_EQ(*std::max_element(off.begin(), off.end()), *std::min_element(off.begin(), off.end()))
            << "an idle road moved its rows";
}

std::vector<RoadPlan> SteadyPlans() {
    std::vector<RoadPlan> out;
    std::vector<int> phases;
    for (int phase = 0; phase < 1000; phase += phase < 100 || phase >= 850 ? 10 : 50) phases.push_back(phase);
    const struct {
        const char* name;
        int nJitterMs, nTaskLateMs;
    } loads[] = {{"Idle", 0, 0}, {"Busy", 60, 200}, {"HeldReads", 250, 0}};
    for (const auto& load : loads)
        for (const int phase : phases)
            out.push_back({std::string(load.name) + "Phase" + std::to_string(phase),
                           phase,
                           1000,
                           load.nJitterMs,
                           load.nTaskLateMs,
                           static_cast<unsigned>(31 + phase),
                           {},
                           60});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Bed, SteadyPhases, ::testing::ValuesIn(SteadyPlans()),
                         [](const auto& tp) { return tp.param.name; });

// A monitor whose clock runs up to 2 % fast or slow against the viewer's, one that jitters by up to
// 300 ms, one at the edge where its rows reach the viewer right at a task (2 ms steps), and a loaded
// viewer whose loop stands 0.5-1.5 s with a row waiting: every row's first dot at or after its
// sending and at most 1.25 s after it, no row twice while a newer one had come. A fast clock sends
// more rows than the viewer's clock has seconds: the extra one is dropped, at most one for every
// second the monitor gains.
using ClockRates = RoadModel;

TEST_P(ClockRates, KeepEveryRowWithinItsSecond) {
    const RoadPlan& p = GetParam();
    const Run run = Play(p);
    std::vector<int> mayGo;
    if (p.nPeriodMs < 1000 || p.nSendJitterMs > 0) mayGo = run.received;
    const int nLoss = p.nPeriodMs > 1000 ? (p.nPeriodMs - 1000) * p.nRows / 1000 + 1 : 0;
    // Jitter past ±125 ms sends two rows into one second now and then with no dot within both
    // their bounds: the later one stands up to a second and twice the jitter after its sending,
    // never before it. Such a row also leaves a slot without a second, which holds the row before
    // once more.
    const bool bWide = p.nSendJitterMs > 125;
    // A fast clock that jitters: nothing tells its extra second from a jittered one until it stands
    // later than the monitor's spread puts a second, which the arrivals show only roughly while few
    // have come.
    const bool bFastJitter = p.nPeriodMs < 1000 && p.nSendJitterMs > 0;
    ExpectInPlace(run,
                  bFastJitter && p.nSendJitterMs > 50 ? 1000 + 2 * p.nSendJitterMs + 180
                  : bWide                             ? 1000 + 2 * p.nSendJitterMs
                                                      : 1250,
                  mayGo, bWide ? p.nRows / 4 : nLoss);
    int nGone = 0;
    for (const int n : run.received)
        if (run.dotOffMs.count(n) == 0) ++nGone;
    // Only the rows the monitor's gain over the run accounts for: jitter alone makes a row late,
    // never lost.
    const int64_t nGain = p.nPeriodMs < 1000 ? (1000 - p.nPeriodMs) * p.nRows / 1000 + 1 : 0;
    EXPECT_LE(nGone, nGain) << nGone << " rows dropped";
}

std::vector<RoadPlan> ClockRatePlans() {
    std::vector<RoadPlan> out;
    const auto add = [&](const std::string& name, int phase, int period, bool bBusy, int nRows) {
        out.push_back({name + (bBusy ? "Busy" : "Idle"),
                       phase,
                       period,
                       bBusy ? 60 : 0,
                       bBusy ? 200 : 0,
                       static_cast<unsigned>(41 + phase + period),
                       {},
                       nRows});
    };
    for (const int period : {980, 990, 995, 1005, 1010, 1020})
        for (const int phase : {0, 500, 745, 990})
            for (const bool bBusy : {false, true})
                add("Period" + std::to_string(period) + "Phase" + std::to_string(phase), phase, period, bBusy,
                    period == 995 || period == 1005 ? 230 : 130);
    // The edge where the rows reach the viewer right at its task.
    for (int phase = 960; phase <= 998; phase += 2)
        for (const bool bBusy : {false, true})
            add("EdgePhase" + std::to_string(phase), phase, 1000, bBusy, 80);
    // Jitter past ±125 ms can send two rows into the one second that lies within both their
    // bounds.
    // Jitter on a clock 2 % fast or slow as well; ten minutes of wide jitter: two rows now and then
    // sent into one second, and none lost but the fast clock's extra ones.
    for (const int period : {980, 1000, 1020})
        for (const int jitter : {50, 150, 300})
            for (const int phase : {0, 745})
                for (const unsigned seed : {1U, 2U, 3U, 4U, 5U}) {
                    // A clock off by 2 % that jitters a little looks steady now and then.
                    if (seed > (period == 1000 ? 3U : jitter == 50 ? 5U : 1U)) continue;
                    RoadPlan plan{"Jitter" + std::to_string(jitter) + "Period" + std::to_string(period) +
                                      "Phase" + std::to_string(phase) + "Seed" + std::to_string(seed),
                                  phase,
                                  period,
                                  0,
                                  0,
                                  seed,
                                  {},
                                  jitter == 300 && seed == 1 ? 600 : 120};
                    plan.nSendJitterMs = jitter;
                    out.push_back(plan);
                }
    // A slow clock that jitters: a row late by its jitter alone looks held on the way while its
    // spread is not known yet, or too wide to tell, and now and then the beat before it looks kept.
    for (const int period : {1010, 1020})
        for (const int jitter : {100, 150, 300})
            for (const int phase : {0, 250, 745, 900})
                for (const unsigned seed : {101U, 102U, 103U}) {
                    RoadPlan plan{"SlowJitter" + std::to_string(jitter) + "Period" + std::to_string(period) +
                                      "Phase" + std::to_string(phase) + "Seed" + std::to_string(seed),
                                  phase,
                                  period,
                                  0,
                                  0,
                                  seed,
                                  {},
                                  120};
                    plan.nSendJitterMs = jitter;
                    out.push_back(plan);
                }
    // And a loaded viewer whose loop stands while such a row waits in its socket: the rows read
    // after the stand came after the loop last ran, one a second from there, whatever the count back
    // from the newest says.
    for (const auto& [phase, period] : {std::pair{0, 1010}, std::pair{250, 1020}}) {
        RoadPlan plan{"LoadedSlowJitter300Period" + std::to_string(period) + "Phase" + std::to_string(phase),
                      phase,
                      period,
                      60,
                      200,
                      102U,
                      {},
                      120};
        plan.nSendJitterMs = 300;
        plan.nBusyEvery = 11;
        out.push_back(plan);
    }
    // Loaded runs of a clock that jitters, named by their draws; a stall's spacing other than the
    // kind's usual one is named too (0: the reads and tasks held up only).
    struct Loaded {
        int nJitterMs, nPeriodMs, nPhaseMs;
        unsigned nSeed;
        int nBusyEvery = 11;
    };
    const auto addLoaded = [&](const std::string& kind, const Loaded& c, int nUsualEvery) {
        RoadPlan plan{kind + std::to_string(c.nJitterMs) + "Period" + std::to_string(c.nPeriodMs) + "Phase" +
                          std::to_string(c.nPhaseMs) + "Seed" + std::to_string(c.nSeed) +
                          (c.nBusyEvery == 0             ? "HeldReadsOnly"
                           : c.nBusyEvery != nUsualEvery ? "StallEvery" + std::to_string(c.nBusyEvery)
                                                         : ""),
                      c.nPhaseMs,
                      c.nPeriodMs,
                      60,
                      200,
                      c.nSeed,
                      {},
                      120};
        plan.nSendJitterMs = c.nJitterMs;
        plan.nBusyEvery = c.nBusyEvery;
        out.push_back(plan);
    };
    // A slow clock that jitters on a loaded viewer: the stall's rows stand no earlier than the line
    // through the monitor's row puts their latest sending (its clock falls behind the count of one
    // a second from the stall's start), and the newest row that goes by its arrival stands no
    // earlier than that arrival's slot, also while nothing after it has come (busy 0: the reads
    // and tasks held up only). And a row of such a monitor taken as held on the way, with the next
    // row sent less than a second after it (both within one of the viewer's seconds): it stands no
    // earlier than its cadence's slot, neither counted back from the next nor moved back with a run
    // (seeds 162 and 100: a row 44 and 12 ms before its sending). And stalls every seven rows, too
    // close for the spread to be learnt again between them: a monitor that showed it jitters goes
    // by its arrivals meanwhile, however often they find its beat (seed 627: three rows up to 91
    // ms before their sending). And a row late by its jitter right after the first arrivals, whose
    // line missed the clock by chance (seeds 472 and 1867: rows 9 and 10 taken as held, 197 and 63
    // ms before their sending). And a monitor whose spread is too wide for the line to tell a hold,
    // which found its beat in six of eight arrivals by chance (seed 2394: row 105 taken as held by
    // the beat, 91 ms before its sending). And stalls every seven rows with a clock jittering ±50
    // and ±100 ms: the row that learns the line started again after each stall, too short for a
    // spread between them, and the first rows read after a stall were dated by no line at all
    // (seeds 224 and 162: rows up to 63 ms before their sending). And a stand shorter than a
    // second: two rows read together share the newer one's stamp, which put the older past a
    // missed second (the line started again) and counted back from the newer one it stood up to
    // 140 ms before its sending (seeds 720 and 162), or a later stall found no line (seed 38). And
    // a task held up past the stand: a row read after the first read since the stand, before any
    // tick, was taken as one of the stand (seed 100: 37 ms before its sending). And a stand while
    // the line has seen only a few arrivals, whose latest understates the jitter (seed 503: a row
    // of the stand 33 ms before its sending). And a line through a full row whose second falls
    // short of the clock's by its jitter alone, counted on over a stall from the row's middle
    // (seeds 10 and 13: rows 89 and 112 up to 50 ms before their sending). And a stall before the
    // row has shown a spread, its seconds counted on one a second from its start (seed 19: row 15
    // 85 ms before its sending).
    const Loaded slowLoaded[] = {
        {50, 1010, 745, 193},      {100, 1010, 500, 193},     {100, 1020, 745, 224},
        {150, 1010, 900, 131},     {150, 1020, 745, 38},      {300, 1010, 250, 131},
        {300, 1010, 250, 162},     {50, 1020, 900, 224, 0},   {100, 1010, 250, 162},
        {50, 1020, 745, 100, 0},   {100, 1020, 500, 627, 7},  {150, 1020, 900, 472, 0},
        {150, 1020, 745, 1867, 0}, {150, 1010, 900, 2394, 0}, {100, 1020, 900, 224, 7},
        {100, 1010, 250, 162, 7},  {50, 1020, 0, 162, 7},     {300, 1020, 900, 720},
        {150, 1020, 0, 162, 7},    {300, 1020, 0, 38, 7},     {300, 1020, 900, 100, 7},
        {150, 1010, 745, 503, 7},  {300, 1020, 0, 10},        {300, 1020, 500, 13, 7},
        {300, 1020, 500, 19, 7}};
    for (const auto& c : slowLoaded) addLoaded("LoadedSlowJitter", c, 11);
    // A fast clock that jitters on a loaded viewer: a stall's seconds counted on from its start run
    // a slot behind while the clock's extra second waits, and only the next second read on its own
    // was dropped: the stall's last stood up to 1345 ms after its sending (seeds 10 and 20). And a
    // run that stands a slot behind such a clock, whose extra second was dropped only once one
    // sent early by its jitter stood past the spread: the seconds between stood up to 148 ms past
    // their bound (seeds 19, 22, 4 and 13).
    const Loaded fastLoaded[] = {{50, 980, 0, 10, 7},     {50, 980, 900, 20, 7},  {150, 980, 500, 19, 7},
                                 {300, 990, 900, 22, 11}, {300, 980, 250, 4, 11}, {150, 980, 900, 13, 7}};
    for (const auto& c : fastLoaded) addLoaded("LoadedFastJitter", c, 7);
    // The road tier's loaded runs (its jitter, its stands every eleven rows) with a slow clock that
    // jitters ±100 ms and finds its beat for many arrivals in a row: two rows of it read together
    // after a stand shorter than a second, sent 872 ms apart, and the older one counted back a
    // second from the newer one's stamp stood 30-72 ms before its sending on the real programs.
    // And a clock on the viewer's second jittering ±300 ms (with a run of the model's own below): at
    // a stand its line, tilted by the jitter, looked slow within its own error. The stand's first
    // row went a slot late, and the run came back fifty seconds later by dropping row 73 as a fast
    // clock's extra second.
    for (const auto& [jitter, period, phase] : {std::tuple{100, 1010, 600}, std::tuple{100, 1020, 300},
                                                std::tuple{300, 1000, 650}, std::tuple{300, 1000, 675}}) {
        RoadPlan plan{"RoadStandsJitter" + std::to_string(jitter) + "Period" + std::to_string(period) +
                          "Phase" + std::to_string(phase),
                      phase,
                      period,
                      0,
                      0,
                      1U,
                      {},
                      120};
        plan.nSendJitterMs = jitter;
        plan.bRoadJitter = true;
        plan.stands.assign(std::begin(testsupport::kStandsEveryEleven),
                           std::end(testsupport::kStandsEveryEleven));
        out.push_back(plan);
    }
    addLoaded("LoadedJitter", {300, 1000, 500, 40}, 11);
    // A clock on the viewer's second whose first eleven arrivals, jittering ±150 and ±300 ms, drew
    // a line of 1025 and 1020 ms: the stall at row 11 counted its rows on by that line a slot late.
    // At ±150 ms such a clock leaves no slot without a second, and every row after it stood a slot
    // late to the end of the run (up to 1403 ms); at ±300 ms row 18 was dropped as a fast clock's
    // extra second. The line through the arrivals on both sides of the stall puts its rows back.
    addLoaded("LoadedJitter", {150, 1000, 745, 3}, 11);
    addLoaded("LoadedJitter", {300, 1000, 500, 17}, 11);
    // And where the row read right after such a stall stood past what the clock's jitter can make
    // late, pushed by the stall's rows: it was dropped as a fast clock's extra second before the
    // line on both sides could move them back (seed 27, stalls every seven rows: row 16).
    addLoaded("LoadedJitter", {300, 1000, 500, 27, 7}, 11);
    // And a stall's row counted on by a line through a full row, whose two-sided line is no longer
    // than that: the run behind it stood a slot late for twenty rows, until row 97, pushed past
    // the clock's spread, was dropped as a fast clock's extra second (seed 24, every seven rows).
    addLoaded("LoadedJitter", {300, 1000, 500, 24, 7}, 11);
    for (const int phase : {300, 750, 990})
        for (const int period : {980, 990, 1000, 1010, 1020}) {
            RoadPlan plan{"LoadedPhase" + std::to_string(phase) + "Period" + std::to_string(period),
                          phase,
                          period,
                          60,
                          200,
                          static_cast<unsigned>(7 + phase),
                          {},
                          130};
            plan.nBusyEvery = 9;
            out.push_back(plan);
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Bed, ClockRates, ::testing::ValuesIn(ClockRatePlans()),
                         [](const auto& tp) { return tp.param.name; });

// Stalls longer than the gateway's patience with a silent station: the viewer stopped 12, 20 and 40 s
// (it reads the seconds the gateway forwarded before it dropped the station, all at once), the
// gateway stopped 12 and 20 s (it forwards what the monitor wrote meanwhile as a burst). No dot
// before its second, no received second dropped, each in the slot of its own second.
using LongStalls = RoadModel;

TEST_P(LongStalls, PutEveryReceivedSecondAtItsOwnDot) {
    const RoadPlan& p = GetParam();
    const RoadFault& stall = p.faults.front();
    const Run run = Play(p);
    // The seconds of a stall longer than a late second may reach (read after it, or read just
    // before it and still waiting) cannot be dated: they are left out, and the recording starts
    // again with its gap mark.
    std::vector<int> unplaced;
    if (stall.nMs > bed::DataSeconds::kDepth * 1000)
        for (int n = stall.nRow - 2; n <= stall.nRow + stall.nMs / 1000; ++n) unplaced.push_back(n);
    ExpectInPlace(run, 1250 + p.nJitterMs, unplaced);
}

std::vector<RoadPlan> LongStallPlans() {
    std::vector<RoadPlan> out;
    const struct {
        const char* name;
        RoadFault::Kind kind;
        int nMs;
    } stalls[] = {{"Viewer12s", RoadFault::kViewerStall, 12000},
                  {"Viewer20s", RoadFault::kViewerStall, 20000},
                  {"Viewer40s", RoadFault::kViewerStall, 40000},
                  {"Gateway12s", RoadFault::kGatewayStall, 12000},
                  {"Gateway20s", RoadFault::kGatewayStall, 20000}};
    for (const auto& st : stalls)
        for (int phase : {0, 300, 750})
            for (const bool bBusy : {false, true})
                out.push_back(
                    {std::string(st.name) + (bBusy ? "Busy" : "Idle") + "Phase" + std::to_string(phase),
                     phase,
                     1000,
                     bBusy ? 250 : 0,
                     bBusy ? 500 : 0,
                     7U,
                     {{st.kind, 20, st.nMs}, {RoadFault::kHeld, 80}},
                     110});
    // The gateway stopped again and again, each time before the backlog of the stop before has
    // gone out (4 s stops 3 s apart, then 12 s).
    for (int phase : {0, 135, 300, 450, 600, 750, 900})
        for (const bool bBusy : {false, true})
            out.push_back({std::string("GatewayStopsAgain") + (bBusy ? "Busy" : "Idle") + "Phase" +
                               std::to_string(phase),
                           phase,
                           1000,
                           bBusy ? 250 : 0,
                           bBusy ? 500 : 0,
                           13U,
                           {{RoadFault::kGatewayStall, 14, 4000},
                            {RoadFault::kGatewayStall, 21, 4000},
                            {RoadFault::kGatewayStall, 28, 4000},
                            {RoadFault::kGatewayStall, 35, 4000},
                            {RoadFault::kGatewayStall, 42, 4000},
                            {RoadFault::kGatewayStall, 49, 12000}},
                           90});
    // A minute and more (the 16-bit tick turns over after 65.5 s), and stops that catch the loop
    // while it works: its timer's tick runs before the socket is read.
    const struct {
        const char* name;
        int nMs;
        bool bTickFirst;
    } longer[] = {{"Viewer12sWorking", 12000, true},   {"Viewer20sWorking", 20000, true},
                  {"Viewer40sWorking", 40000, true},   {"Viewer62s", 62000, false},
                  {"Viewer62sWorking", 62000, true},   {"Viewer75s", 75000, false},
                  {"Viewer75sWorking", 75000, true},   {"Viewer130s", 130000, false},
                  {"Viewer130sWorking", 130000, true}, {"Viewer10min", 600000, false}};
    for (const auto& st : longer)
        for (int phase : {0, 300, 750, 990})
            for (const bool bBusy : {false, true}) {
                RoadPlan plan{
                    std::string(st.name) + (bBusy ? "Busy" : "Idle") + "Phase" + std::to_string(phase),
                    phase,
                    1000,
                    bBusy ? 250 : 0,
                    bBusy ? 500 : 0,
                    11U,
                    {{RoadFault::kViewerStall, 20, st.nMs}, {RoadFault::kHeld, 90}},
                    120 + st.nMs / 1000};
                plan.bTickFirst = st.bTickFirst;
                out.push_back(plan);
            }
    // The whole viewer stopped at every step of a timer tick that runs a second (before its own
    // read of the time, in the indicators' and the supply check's work, in the grid's, in a bed's
    // task) and of a socket read, from 5 s to 10 minutes.
    for (const int nMs : {5000, 12000, 40000, 59000, 75000, 130000, 600000})
        for (const RoadFault::Kind kind : {RoadFault::kStopInTick, RoadFault::kStopInRead})
            for (int nAt = 0; nAt < (kind == RoadFault::kStopInTick ? 8 : 2); ++nAt) {
                const bool bBusy = nAt % 2 == 1;
                RoadPlan plan{std::string(kind == RoadFault::kStopInTick ? "StopInTick" : "StopInRead") +
                                  std::to_string(nMs / 1000) + "sAtRead" + std::to_string(nAt) +
                                  (bBusy ? "Busy" : "Idle"),
                              750,
                              1000,
                              bBusy ? 250 : 0,
                              bBusy ? 500 : 0,
                              17U,
                              {{kind, 20, nMs, nAt}, {RoadFault::kHeld, 40 + nMs / 1000}},
                              60 + nMs / 1000};
                plan.bTickFirst = kind == RoadFault::kStopInTick;
                out.push_back(plan);
            }
    return out;
}

// The gateway and the viewer stopped together (a paused virtual machine, a hung PC) for 2 to 85 s:
// the gateway forwards every second that waited in its socket, and the viewer's queue holds them
// all, each at its own second; only the bed's restart may cost the rows of its first seconds back.
using BothStopped = RoadModel;

TEST_P(BothStopped, RecordEverySecondThatWaited) {
    const RoadPlan& p = GetParam();
    const RoadFault& stall = p.faults.front();
    const Run run = Play(p);
    std::vector<int> restart;
    for (int n = stall.nRow; n <= stall.nRow + 4; ++n) restart.push_back(n);
    ExpectInPlace(run, 1250 + p.nJitterMs, restart);
    // Every row the monitor wrote after the restart's reached the trace.
    std::string sMissing;
    for (int n = stall.nRow + 5; n < p.nRows; ++n)
        if (std::find(run.recorded.begin(), run.recorded.end(), n) == run.recorded.end())
            sMissing += " " + std::to_string(n);
    EXPECT_TRUE(sMissing.empty()) << "rows never recorded:" << sMissing;
}

std::vector<RoadPlan> BothStoppedPlans() {
    std::vector<RoadPlan> out;
    for (const int nMs : {2000, 5000, 12000, 30000, 45000, 60000, 70000, 85000})
        for (int phase : {0, 300, 750, 990})
            for (const bool bBusy : {false, true})
                for (const bool bTickFirst : {false, true}) {
                    RoadPlan plan{"Both" + std::to_string(nMs / 1000) + "s" + (bTickFirst ? "Working" : "") +
                                      (bBusy ? "Busy" : "Idle") + "Phase" + std::to_string(phase),
                                  phase,
                                  1000,
                                  bBusy ? 250 : 0,
                                  bBusy ? 500 : 0,
                                  19U,
                                  {{RoadFault::kBothStall, 14, nMs}},
                                  14 + nMs / 1000 + 30};
                    plan.bTickFirst = bTickFirst;
                    out.push_back(plan);
                }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Bed, BothStopped, ::testing::ValuesIn(BothStoppedPlans()),
                         [](const auto& tp) { return tp.param.name; });

INSTANTIATE_TEST_SUITE_P(Bed, LongStalls, ::testing::ValuesIn(LongStallPlans()),
                         [](const auto& tp) { return tp.param.name; });

// The monitor silent for five seconds: the bed unlinks, and the first seconds after it links again
// stand in the trace within three seconds of their sending, none before it.
using Relink = RoadModel;

TEST_P(Relink, TheFirstSecondsAfterASilenceReachTheTraceInTime) {
    const RoadPlan& p = GetParam();
    const Run run = Play(p);
    ExpectInPlace(run, 1250 + p.nJitterMs);
    // A stand of the loop at the silence's end may keep the bed linked (a stall is no silence of
    // the monitor's): its seconds still come after a gap, with none right before them.
    if (p.faults.size() > 1)
        EXPECT_LE(run.nUnlinks, 1);
    else
        EXPECT_EQ(run.nUnlinks, 1);
    const int nBack = p.faults.front().nRow + p.faults.front().nMs / 1000;
    for (int n = nBack; n < nBack + 8; ++n) {
        const auto it = run.chartMs.find(n);
        ASSERT_NE(it, run.chartMs.end()) << "second " << n << " never stood in the trace";
        EXPECT_LE(it->second, 3000 + p.nJitterMs) << "second " << n;
    }
}

std::vector<RoadPlan> RelinkPlans() {
    std::vector<RoadPlan> out;
    for (int phase : {0, 300, 600, 900})
        for (const bool bBusy : {false, true})
            out.push_back({std::string(bBusy ? "Busy" : "Idle") + "Phase" + std::to_string(phase),
                           phase,
                           1000,
                           bBusy ? 250 : 0,
                           bBusy ? 500 : 0,
                           3U,
                           {{RoadFault::kSilent, 30, 5000}},
                           60});
    // The monitor back while the viewer's loop stands (a loaded machine), from the last silent
    // second on: the first seconds of the new link are read after the stall, with none before them
    // to count on from. Dated by the stall's start they stood up to a second before their sending.
    for (int phase : {0, 300, 745, 900, 985})
        for (const int nStandMs : {1200, 1500})
            for (const bool bBusy : {false, true})
                out.push_back({"Stand" + std::to_string(nStandMs) + (bBusy ? "Busy" : "Idle") + "Phase" +
                                   std::to_string(phase),
                               phase,
                               1000,
                               bBusy ? 250 : 0,
                               bBusy ? 500 : 0,
                               3U,
                               {{RoadFault::kSilent, 30, 5000}, {RoadFault::kViewerStall, 34, nStandMs}},
                               60});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Bed, Relink, ::testing::ValuesIn(RelinkPlans()),
                         [](const auto& tp) { return tp.param.name; });

}  // namespace
