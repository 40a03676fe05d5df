#pragma once
// The data seconds a live bed received and has not yet recorded, and the dots they go to. The
// monitor's seconds carry no time of their own: they reach the bed at the monitor's phase, through
// the gateway's passes, late now and then, and after a stall (of the gateway, of the viewer) as a
// burst. The bed records once a second on the main loop's grid of scheduled ticks, one dot per
// second of the grid (a slot). Which slot a second belongs to is read from the arrivals:
// - a second belongs at the latest to the first slot whose tick is not before its arrival (its
//   natural slot): its dot never stands before the moment it was sent;
// - the monitor sends one second a second, so a second belongs at the latest to the slot before
//   the one of the second after it: seconds that arrive together (a late one with its successor,
//   a burst after a stall) are counted back from the newest;
// - so a second whose arrival may have been held up (it came after a gap, or with others, or right
//   after such a one) waits until two regular arrivals in a row have shown where the seconds stand,
//   or until it has waited long enough that none is on its way;
// - a second read right after the viewer's own loop stood still was received at some moment of that
//   stall: it belongs at the earliest to the slot of the stall's start, and the seconds read with it
//   follow it one a second (the gateway drops a station that stays silent too long, so such a burst
//   may hold only the stall's first seconds, and counting back from the newest would date them late);
// - a slot that no second claims is a second without data (lost on the way): it is recorded with
//   the values the bed held, at once when a later second is placed after it, else held back for up
//   to kMaxLag tasks. A late second that then turns out to belong to it fills that dot: every
//   received second has one dot, no slot two;
// - a regular second whose arrival puts it at the latest in the slot of the newest recorded one
//   shows that the run of seconds recorded before it, back to a slot recorded without data, was
//   placed a slot late (a read held up a few milliseconds past the task, with the seconds after it
//   kept behind it): the run moves back a slot into that dot and the new second takes the last, so
//   a shift once taken comes back and no second stays recorded twice. Seconds read after a stall
//   move with the run only where the line through the monitor's arrivals before and after them,
//   longer than the one that dated them, puts their sending by the earlier slot (counted on over
//   the stall by a line through a few arrivals that jitter tilted, they stood a slot late, and a
//   clock on the viewer's second kept the run there). Where a second after such a run would be
//   dropped as extra, and the line does not surely show a clock running fast, a line as long as
//   the one that dated them moves them too: a dot some milliseconds early weighs less than a row
//   lost;
// - a second read right after the viewer's loop stood still (also in the loop's first pass after
//   it, whose timer tick may run before the socket is read) came at some moment of that stall;
// - seconds read together after the loop stood for less than that share the newest one's stamp:
//   one of a monitor that jitters, counted back from the newest, stands no earlier than the latest
//   the line through its monitor's row puts its sending (two of its seconds may be sent less than a
//   second apart);
// - a second read on the monitor's beat that the seconds before it push past its own slot, further
//   than kLatestMs after its arrival, is one the monitor's clock had more than the viewer's (a
//   clock running fast): one dot a second drops it, counted (TakeExtra); so is one of a monitor
//   that jitters pushed further than its spread can put a second (kSpreadRows), and one of a
//   stall whose clock runs fast and jitters that stands that far past the latest its line puts
//   its sending.
#include <bit>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace bed {

// While the gateway link's bytes are decoded: when the newest of them reached the viewer's socket
// (the kernel's receive stamp). A second read later than it came, because the viewer's loop was
// busy or stood still, is dated by it, not by the read.
class ArrivalScope {
public:
    explicit ArrivalScope(std::optional<uint32_t> nMs) : m_prev(s_current) { s_current = nMs; }
    ~ArrivalScope() { s_current = m_prev; }
    ArrivalScope(const ArrivalScope&) = delete;
    ArrivalScope& operator=(const ArrivalScope&) = delete;
    [[nodiscard]] static std::optional<uint32_t> Current() { return s_current; }

private:
    std::optional<uint32_t> m_prev;
    static inline thread_local std::optional<uint32_t> s_current;
};

// The values one dot records, and the monitor's event bits that came with them.
struct DataSecond {
    uint8_t nFHR1 = 255;
    uint8_t nFHR2 = 255;
    uint8_t nUA = 255;
    uint8_t nAFM = 255;
    int32_t nHR = 255;
    int32_t nSpO2 = 255;
    uint8_t nEvent = 0;
    friend bool operator==(const DataSecond&, const DataSecond&) = default;
};

// One dot of a task: a new dot at nOffset seconds from the task's own second (0 or before), with a
// received second (bData) or without data (s: what the dot before holds; bHeld: the values the bed
// holds); or (nFillDot >= 0) that earlier dot, recorded without data, takes the received second
// that turned out to belong to it.
// A fill with nFromDot >= 0 moves the second recorded at that dot back to nFillDot, its marks with
// it (a run of seconds placed a slot late, see ShiftBack).
struct DotStep {
    int64_t nSlot = 0;
    int32_t nOffset = 0;
    bool bData = false;
    int32_t nFillDot = -1;
    DataSecond s;
    bool bHeld = false;
    int32_t nFromDot = -1;
};

class DataSeconds {
public:
    // Seconds kept waiting (an older one is dropped when a new one arrives), and the recorded slots
    // that a late second can still fill: more than a stall the viewer's loop can catch up.
    static constexpr int32_t kDepth = 90;
    // Slots a task holds back, at most, while no second claims them.
    static constexpr int32_t kMaxLag = 2;
    // A dot without data holds the values of the newest received second for at most this many
    // slots after that second's own: the bed lets its values go three seconds after they came.
    // Counted from the second's slot, not its read: a burst read after a stall is as old as its
    // slots, and its values held into the seconds after the stall would stand there as new.
    static constexpr int32_t kHeldSlots = 3;
    // A second pushed past its own slot that would stand more than this after its arrival (or its
    // cadence) is a second the monitor's clock had more than the viewer's: it is dropped.
    static constexpr int32_t kLatestMs = 1150;
    // The same for a monitor that jitters: two of its seconds sent into one of the viewer's stand a
    // slot apart, the later one up to this late, and the next second apart from them takes it back.
    // Only a clock running fast pushes its seconds further.
    static constexpr int32_t kJitterLatestMs = 1650;
    // Arrivals in a row, each apart from the one before (or counted over a stall's seconds and a
    // burst's, which came at unknown moments), that show how far a monitor jitters: the
    // seconds of the last kSpreadRows of them spread around a steady line through them by
    // m_nSpreadMs, both ways. Two of its seconds sent into one of the viewer's stand a slot apart,
    // the later one at most a second and that spread after its arrival; a second pushed further
    // than that (and kSpreadMarginMs for a spread that the rows seen so far understate) is an extra
    // one of a clock running fast, however much the monitor jitters.
    static constexpr int32_t kSpreadRows = 32;
    static constexpr int32_t kSpreadFirstRows = 8;  // before these, the spread is not known
    // The stamped arrivals over which a monitor shows that it keeps its beat (three in four on it):
    // over eight, a monitor jittering ±150 ms found its beat in six by chance now and then, and
    // its next row, late by its jitter alone, was taken as held and stood 91 ms before its sending.
    static constexpr int32_t kBeatArrivals = 16;
    // From these on the line through the row is trusted to tell a second held on the way.
    static constexpr int32_t kSettledRows = 3 * kSpreadFirstRows;
    // A line through the row whose second is this much longer than the viewer's shows a clock that
    // runs slow (by 0.3 %).
    static constexpr double kSlowLinePeriod = 1003;
    // One this much shorter shows a clock that runs fast.
    static constexpr double kFastLinePeriod = 997;
    // A line's second longer than the viewer's by this many of its own standard errors shows a
    // clock that surely runs slow (not one on the viewer's second whose jitter tilted the line).
    static constexpr double kSurelySlowErrors = 3;
    // A stall's seconds are counted on by the line only where its second lies past the viewer's by
    // more than this many of its standard errors: a clock on the viewer's second leaves no slot
    // without a second, so a run the line put a slot late stays there until a second is dropped.
    static constexpr double kStallSlowErrors = 1;
    // Arrivals in a row whose steps count a stall's seconds on while the spread is not known yet.
    static constexpr int32_t kYoungStallRows = 3;
    // And one this much shorter a clock that runs fast beyond what a settled line through a
    // monitor's jitter may miss its second by (through a clock on the viewer's second that jitters
    // ±150-300 ms, such a line came out more than 3 ms short now and then).
    static constexpr double kFastBeyondErrorPeriod = 993;
    // A spread up to this tells the monitor's own jitter (two of its seconds never share a slot that
    // lies within both their bounds); beyond it the arrivals may as well be a gateway that holds its
    // rows up, and a second off the beat goes as held.
    static constexpr int32_t kNarrowSpreadMs = 250;
    static constexpr int32_t kSpreadMarginMs = 50;
    // Read this close to a second after the one before: on the monitor's beat (a clock within 2 %
    // and the gateway's 10 ms tick), not held up.
    static constexpr int32_t kOnBeatMs = 40;
    // A spread past this shows a monitor that jitters: two of its seconds a little less than a
    // second apart may both be sent within one of the viewer's.
    static constexpr int32_t kJitterSpreadMs = 2 * kOnBeatMs;
    // Seconds arriving this close together came together (a frame held on the way with the next, the
    // gateway's backlog a frame a tick); further apart, each may have been sent as late as it came.
    static constexpr int32_t kTogetherMs = 250;
    // A stamped second this close before a task may still have been sent after it.
    static constexpr int32_t kEdgeMs = 30;
    // How far a monitor's clock may run from the viewer's, a second.
    static constexpr int32_t kMaxDriftMs = 20;
    // A second arriving this long or longer, and less than kMissedAfterMs, after the one before
    // arrived regularly.
    static constexpr int32_t kRegularMs = 750;
    static constexpr int32_t kMissedAfterMs = 1750;
    // A regular second read more than this after the moment its predecessors' cadence (one a
    // second) puts it was held up on the way: it stands where the cadence puts it, if that is at
    // most kMaxHeldUpMs before its read (the viewer's loop busy, the machine loaded). A monitor
    // clock that drifts moves its cadence by far less than this a second.
    static constexpr int32_t kHeldUpOverMs = 20;
    static constexpr int32_t kMaxHeldUpMs = 400;
    // A second waiting this long after its arrival stands at its natural slot.
    static constexpr int32_t kSettleMs = 1250;
    // The viewer's loop not seen running for longer than this before a second is read: the second
    // came at an unknown moment of that stall.
    static constexpr int32_t kStalledMs = 1000;
    // Ticks closer than this to the one that ended a stall are the timer's overdue ones, run before
    // the sockets are read (the loop was stopped inside a tick, or its timer fired twice).
    static constexpr int32_t kOverdueTicksMs = 50;

    // Times are the clock's millisecond counter (platform::Clock::Milliseconds): unlike the 16-bit
    // tick it tells a stall of a minute from one of a few seconds.
    // A second read at nMs, which reached the viewer's socket at nArrivalMs when the socket tells
    // (else its arrival is judged from the reads); false when the oldest waiting one had to go to
    // make room.
    bool Push(const DataSecond& s, uint32_t nMs, std::optional<uint32_t> nArrivalMs = std::nullopt);
    // The viewer's loop runs at nMs (each tick of the main timer); true when it stood still for
    // more than kStalledMs before this tick.
    bool Running(uint32_t nMs);
    // Seconds read after a stall whose slots are out of reach (dropped), since the last call.
    [[nodiscard]] int32_t TakeUnplaced() {
        const int32_t n = m_nUnplaced;
        m_nUnplaced = 0;
        return n;
    }
    // Seconds dropped as more than the viewer's clock had room for, since the last call.
    [[nodiscard]] int32_t TakeExtra() {
        const int32_t n = m_nExtra;
        m_nExtra = 0;
        return n;
    }
    // The task scheduled at nTaskMs: the dots it records or fills, in order. The caller tells each
    // new dot's index with Recorded (-1 when the recording rules stored none).
    [[nodiscard]] std::vector<DotStep> PlanTask(uint32_t nTaskMs);
    void Recorded(int64_t nSlot, int32_t nDot);
    // A task of a bed that records nothing from the link (unlinked, monitoring off): the grid moves
    // on, nothing waits, the slots since the last dot stay open for seconds that turn out to
    // belong to them.
    void Idle(uint32_t nTaskMs);
    // A second without data was recorded with these values (the ones the bed held).
    void RecordedWithout(const DataSecond& s) { m_last = s; }
    [[nodiscard]] int32_t Waiting() const { return static_cast<int32_t>(m_seconds.size()); }
    // The link went: nothing waits; the recorded slots stay.
    void Clear();

private:
    struct Received {
        DataSecond s;
        uint32_t nMs = 0;
        uint32_t nCadenceMs = 0;  // when it would have been read without a hold-up
        bool bSettled = false;    // the second of two regular arrivals in a row
        bool bSteady = false;     // the monitor keeps its beat (it does not jitter)
        bool bKeepsBeat = false;  // and nearly every arrival of late was on it
        // Read kOnBeatMs or closer to a second after the one before, which was read so too.
        bool bOnBeat = false;
        // Came kTogetherMs or longer after the one before: not part of a burst.
        bool bApart = false;
        // A second of a monitor that does not keep its beat, pushed past its own slot further than
        // this after its arrival, is an extra one.
        int32_t nJitterLatestMs = kJitterLatestMs;
        bool bSpreadKnown = false;  // and that is learnt from the monitor's spread
        // Never stands before the slot of its own arrival: it was not held on the way.
        bool bByArrival = false;
        // Its monitor jitters (its spread is past kJitterSpreadMs): the second after it may have
        // been sent within the same second of the viewer's.
        bool bJitters = false;
        // Read after a stall of the viewer's loop that began at nEarliestMs.
        bool bStalled = false;
        uint32_t nEarliestMs = 0;
        // Its monitor jitters: the latest the line through its row before it puts its sending.
        bool bLineLatest = false;
        uint32_t nLineLatestMs = 0;
        // Read after a stall, of a monitor whose clock runs fast and jitters: nLineLatestMs holds
        // the latest its line puts its sending.
        bool bFastStalled = false;
        // Stamped, of a monitor whose settled line shows a clock running fast beyond its error
        // and which jitters: where that line puts its sending, and how far past it its slot may
        // stand before the run is a slot behind the clock (nBehindMs).
        bool bFastLine = false;
        uint32_t nLineMs = 0;
        int32_t nBehindMs = 0;
        int64_t nSlot = 0;  // where this task places it
        int64_t nSeq = 0;   // its count among the seconds pushed
        // Read after a stall: when the viewer's loop last ran before it (the second came after).
        uint32_t nStallFromMs = 0;
        // And dated later than that by the line through its monitor's row (or the row's steps):
        // that count, not the monitor's clock, may have put it and the seconds after it a slot late.
        bool bCountedOn = false;
        int32_t nLineRows = 0;  // the arrivals of its monitor's row when it came
    };
    struct Placed {
        int64_t nSlot = 0;
        int32_t nDot = -1;
        bool bData = false;
        DataSecond s;      // a received second's values
        uint32_t nMs = 0;  // and its arrival
        bool bStalled = false;
        bool bByArrival = false;
        // The received second's own, so that ShiftBack keeps it at or after its sending.
        bool bJitters = false;
        uint32_t nCadenceMs = 0;
        // A stall's second: its count and the stall's start, so that the line through the
        // arrivals on both sides of it can date it once they came (StalledSentBefore).
        int64_t nSeq = 0;
        uint32_t nStallFromMs = 0;
        bool bCountedOn = false;
        int32_t nLineRows = 0;
        // Takes what it keeps of a second, received or placed.
        template <class Second>
        void Take(const Second& r) {
            bData = true;
            s = r.s;
            nMs = r.nMs;
            bStalled = r.bStalled;
            bByArrival = r.bByArrival;
            bJitters = r.bJitters;
            nCadenceMs = r.nCadenceMs;
            nSeq = r.nSeq;
            nStallFromMs = r.nStallFromMs;
            bCountedOn = r.bCountedOn;
            nLineRows = r.nLineRows;
        }
    };
    // Moves the grid to the task of nTaskMs.
    void Advance(uint32_t nTaskMs);
    // The slots of the waiting seconds, and how many of them (oldest first) are certain.
    int32_t Place();
    [[nodiscard]] int64_t NaturalSlot(uint32_t nMs) const;
    // How long after nMs the slot's task is scheduled.
    [[nodiscard]] int64_t SlotAfterMs(int64_t nSlot, uint32_t nMs) const;
    // The waiting second after the j-th came, and could stand in the j-th's slot.
    [[nodiscard]] bool NextTakesSlot(size_t j) const;
    // The j-th waiting second stands right after a stall's second that its line counted on.
    [[nodiscard]] bool PushedByCount(size_t j) const;
    void NoteSlot(int64_t nSlot, bool bData, const Received* r = nullptr);
    // Most of the monitor's last stamped arrivals on their own kept its beat.
    [[nodiscard]] bool KeepsBeat() const {
        return m_nArrivals >= 3 && std::popcount(m_nBeats) * 4 >= m_nArrivals * 3;
    }
    // Notes a second's arrival for the monitor's spread: its stamp (none: the row ends, unless the
    // second came in a stall, which the row counts and goes over), whether it is the second after
    // the one before, apart from it, and whether it came together with that one (a burst: it takes
    // that one's place). A gap starts the row again.
    // bLoopStood: read after the loop stood for a while (the seconds read may have waited apart).
    void NoteSpread(std::optional<uint32_t> nStamp, bool bInRow, bool bStalled, bool bTogether,
                    bool bLoopStood);
    // How much more than the row's spread a second must come past the line to count as held, while
    // the row is short: twice the spread at kSpreadFirstRows arrivals, none from kSettledRows on.
    [[nodiscard]] int32_t YoungMarginMs() const;
    // By when the monitor sent the next second read after the stall that began at nStallFromMs, as
    // far as the line through its row before the stall tells (at most nReadByMs, at least the
    // stall's start).
    uint32_t StalledSentBy(uint32_t nStallFromMs, uint32_t nReadByMs);
    // The latest sending that the line through the row and its spread put at nCount seconds after
    // the row's first arrival, from that arrival.
    [[nodiscard]] double LineLatestMs(int64_t nCount) const;
    // The monitor's second that LineLatestMs counts on with from the row's middle.
    [[nodiscard]] double LatestLinePeriod() const;
    // The oldest waiting second moves a run placed a slot late back (the rule above); false when
    // nothing shows such a run. bElseLost: a second after the run would otherwise be dropped.
    bool ShiftBack(std::vector<DotStep>& steps, bool bElseLost = false);
    // A second read after a stall, placed at p.nSlot, was sent by the task of the slot before, as
    // the line through the monitor's arrivals before and after it tells (one through more of them
    // than the line that dated it, unless bElseLost), and after the stall began.
    [[nodiscard]] bool StalledSentBefore(const Placed& p, bool bElseLost) const;

    std::deque<Received> m_seconds;
    std::deque<Placed> m_placed;  // the recorded slots that may still be filled
    bool m_bHaveTask = false;
    uint32_t m_nTaskMs = 0;
    int64_t m_nTaskSlot = 0;
    int64_t m_nLastSlot = -1;      // the newest slot recorded
    int64_t m_nLastDataSlot = -1;  // the newest slot holding a received second
    // The newest slot of a task that recorded nothing from the link: no second was expected in
    // it, so none is missing; a second that belongs to it is still recorded there.
    int64_t m_nIdleSlot = -1;
    int64_t m_nIdleOpenUntil = -1;  // a grid that moved on keeps those slots open until this task
    bool m_bHaveArrival = false;
    uint32_t m_nLastArrival = 0;
    uint32_t m_nRunFromMs = 0;  // the arrival of the first second since the link or a missed one
    uint32_t m_nLastCadence = 0;
    bool m_bLastRegular = false;
    bool m_bLastOnBeat = false;
    int32_t m_nPeriodMs = 1000;  // the monitor's second on the viewer's clock
    int32_t m_nSteady = 0;       // arrivals in a row on that beat
    uint32_t m_nBeats = 0;       // the last kBeatArrivals arrivals, a bit each: on that beat
    int32_t m_nArrivals = 0;     // how many of them there were
    // The arrivals of the row that shows the spread, each with its count among the seconds pushed
    // (a stall's seconds come unstamped but counted: the row goes on over them).
    struct RowArrival {
        int64_t nSeq = 0;
        uint32_t nMs = 0;
    };
    std::deque<RowArrival> m_row;
    // The row that the arrival at m_nRowEndedAtSeq ended (-1: none): a second read together with
    // that one shows it shared that one's stamp, and the row goes on.
    std::deque<RowArrival> m_endedRow;
    int64_t m_nRowEndedAtSeq = -1;
    int64_t m_nSeq = 0;            // the seconds pushed so far
    bool m_bRowOverStall = false;  // a stall's seconds came since the row's newest arrival
    int32_t m_nSpreadMs = -1;      // -1: not known yet
    // The spread the monitor showed last: kept while its row starts again after a gap (-1: none
    // since the link).
    int32_t m_nLastSpreadMs = -1;
    // The steady line through the row: where it puts the row's first arrival (from that arrival),
    // and the monitor's second.
    double m_fLineMs = 0;
    double m_fLinePeriod = 1000;
    double m_fLineLateMs = 0;  // the latest an arrival of the row came past the line
    // The row's arrivals stand before the line about as far as after it: a monitor that jitters,
    // whatever its beat shows (frames held on the way stand after the line only).
    bool m_bLineAround = false;
    double m_fLineHiMs = 0;       // and as the arrivals showed it (no short row's addition)
    double m_fLineMidSeq = 0;     // the row's mean count from its first arrival, where the line is fitted
    double m_fLinePeriodErr = 0;  // the standard error of the line's second, from its arrivals' spread
    // Where the line through the monitor's row before a stall of the viewer's loop puts the latest
    // sending of the stall's seconds: the next one's due from there, and the one after a second on.
    struct StallLine {
        bool bKnown = false;
        uint32_t nStallFromMs = 0;  // the stall it is for
        double fNextLatestMs = 0;   // from nBaseMs
        uint32_t nBaseMs = 0;
        double fPeriod = 1000;
    } m_stallLine;
    bool m_bRunning = false;
    uint32_t m_nRunningMs = 0;
    bool m_bReadSinceTick = false;  // a second was read since the last tick,
    uint32_t m_nFirstReadMs = 0;    // the first at this read
    bool m_bStallRead = false;      // the socket was read since the stall ended,
    uint32_t m_nStallReadMs = 0;    // first at this read
    // The tick before this one came more than kStalledMs earlier, at m_nStallFromMs.
    bool m_bAfterStall = false;
    uint32_t m_nStallFromMs = 0;
    uint32_t m_nStallEndMs = 0;  // the tick that ended the stall
    int32_t m_nUnplaced = 0;
    int32_t m_nExtra = 0;  // seconds dropped as extra, not yet taken
    DataSecond m_last;
};

}  // namespace bed
