#include "Viewer/bed/DataSeconds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace bed {

namespace {

// nNow - nThen on the millisecond counter, either way round (within 24 days).
int32_t SignedDiff(uint32_t nNow, uint32_t nThen) {
    return static_cast<int32_t>(nNow - nThen);
}

// The earlier of a second's cadence and its arrival: by then its monitor sent it (the cadence of a
// stamped second that came on the beat stands a little past its arrival, kEdgeMs).
uint32_t SentByMs(uint32_t nCadenceMs, uint32_t nArrivalMs) {
    return SignedDiff(nCadenceMs, nArrivalMs) < 0 ? nCadenceMs : nArrivalMs;
}

// a / b rounded down, for either sign of a (b > 0).
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

bool DataSeconds::Push(const DataSecond& s, uint32_t nReadMs, std::optional<uint32_t> nArrivalMs) {
    // The viewer's loop stood still before the read: the second came at some moment of that stall.
    bool bStalled = false;
    uint32_t nEarliestMs = 0;
    if (m_bRunning && SignedDiff(nReadMs, m_nRunningMs) > kStalledMs) {
        bStalled = true;
        nEarliestMs = m_nRunningMs;
    } else if (m_bAfterStall) {
        // The first tick after a stall may run before the socket that filled meanwhile is read. A
        // read well after the first one since the stall (no tick between: a busy machine runs its
        // timer late) brings what came to a running loop.
        if (!m_bStallRead) {
            m_bStallRead = true;
            m_nStallReadMs = nReadMs;
        }
        if (SignedDiff(nReadMs, m_nStallReadMs) >= kOverdueTicksMs) {
            m_bAfterStall = false;
        } else {
            bStalled = true;
            nEarliestMs = m_nStallFromMs;
        }
    }
    // A stall that began a missed second or more after the newest arrival (a monitor silent, or
    // linked again, while the loop stood), or before the first second of the run this one goes on
    // from, shows nothing of when its seconds came: at the stall's start they could stand before
    // their own sending. They go by their stamps or reads, counted back from the newest.
    const bool bNewRun =
        !m_bHaveArrival || SignedDiff(bStalled ? nEarliestMs : nReadMs, m_nLastArrival) >= kMissedAfterMs;
    if (bStalled && (bNewRun || SignedDiff(nEarliestMs, m_nRunFromMs) < 0)) bStalled = false;
    // A stamped arrival is when the second came, however late the loop read it: no hold-up of the
    // viewer's own is left to guess from the reads. Not so after a stall: the stamp is the newest
    // bytes' of all the read took (another bed's, the gateway's own frames), the gateway may have
    // held the seconds as well, and the stall's rule dates them.
    const std::optional<uint32_t> nStamp = bStalled ? std::nullopt : nArrivalMs;
    const uint32_t nMs = nStamp.value_or(nReadMs);
    const int32_t nSince = m_bHaveArrival ? SignedDiff(nMs, m_nLastArrival) : 0;
    const bool bRegular = m_bHaveArrival && nSince >= kRegularMs && nSince < kMissedAfterMs;
    // A stamped second that came right at a task may have been sent after it: the gateway's tick
    // and its own hold-up put a steady monitor's seconds on either side of the task, and taken as
    // before it one of them moved the whole run back a slot.
    Received r{s, nMs, nStamp ? nMs + kEdgeMs : nMs, bRegular && m_bLastRegular};
    r.bStalled = bStalled;
    r.nEarliestMs = nEarliestMs;
    r.nStallFromMs = nEarliestMs;
    r.nSeq = m_nSeq;
    r.nLineRows = static_cast<int32_t>(m_row.size());
    if (bStalled) {
        r.nEarliestMs = StalledSentBy(nEarliestMs, nArrivalMs.value_or(nReadMs));
        r.bCountedOn = r.nEarliestMs != nEarliestMs;
    }
    // On the beat, after one that was: a monitor's steady seconds, no burst and no hold-up.
    const bool bOnBeat = m_bHaveArrival && std::abs(nSince - 1000) <= kOnBeatMs;
    r.bOnBeat = bOnBeat && m_bLastOnBeat;
    r.bApart = !m_bHaveArrival || nSince >= kTogetherMs;
    // The monitor's own second, learnt from its steady arrivals: a clock within 2 % of the viewer's.
    const bool bSteadyBefore = m_nSteady >= 2;
    // The beat shows a stamped second held on the way only where the monitor kept it before: a
    // clock off by 2 % that also jitters finds its beat for a few arrivals now and then, and its
    // next row, late by its jitter alone, would stand before its sending.
    const bool bKeptBefore = KeepsBeat();
    const bool bOnItsBeat = m_bHaveArrival && std::abs(nSince - m_nPeriodMs) <= kOnBeatMs;
    if (bOnItsBeat) {
        if (m_nSteady >= 1)
            m_nPeriodMs =
                std::clamp((m_nPeriodMs * 7 + nSince + 4) / 8, 1000 - kMaxDriftMs, 1000 + kMaxDriftMs);
        ++m_nSteady;
    } else {
        m_nSteady = 0;
    }
    // A monitor that keeps its beat now and then loses it (a frame held on the way, a burst); one
    // that jitters seldom finds it: most of its last stamped arrivals on their own were off it.
    if (nStamp && (!m_bHaveArrival || nSince >= kTogetherMs)) {
        m_nBeats = ((m_nBeats << 1U) | (bOnItsBeat ? 1U : 0U)) & ((1U << kBeatArrivals) - 1U);
        if (m_nArrivals < kBeatArrivals) ++m_nArrivals;
    }
    // How much later than the line through the monitor's last seconds in a row it came, beyond the
    // monitor's own spread around it: held on the way. Learnt only for a narrow spread: a wider one
    // may as well be a gateway that holds every row up by a little, and the beat tells that better.
    const bool bInRow = nStamp && m_bHaveArrival && nSince >= kTogetherMs && nSince < kMissedAfterMs;
    std::optional<int32_t> nPastLine;
    if (bInRow && m_nSpreadMs >= 0 && m_nSpreadMs <= kNarrowSpreadMs && !m_row.empty())
        nPastLine = static_cast<int32_t>(
                        std::lround(SignedDiff(nMs, m_row.front().nMs) - m_fLineMs -
                                    m_fLinePeriod * static_cast<double>(m_nSeq - m_row.front().nSeq))) -
                    m_nSpreadMs / 2 - YoungMarginMs();
    // Read with the seconds after it, a second shares the newest one's stamp, and counted back a
    // second from that one it may stand before its sending: a monitor that jitters may send two of
    // its seconds less than a second apart. The line through its row tells how late it may have
    // been sent. Only where the loop stood before the read (the seconds may have waited in the
    // socket apart; a loop that ran read them as they came, together on the way), and not for a
    // monitor that keeps its beat: its spread is a frame held now and then.
    const bool bLoopStood = m_bRunning && SignedDiff(nReadMs, m_nRunningMs) > kTogetherMs;
    // A stall's second of a clock that runs fast: the latest its line puts its sending tells when
    // it stands past what the clock's jitter can make late (its extra second, see PlanTask).
    const bool bLineJitters = m_nSpreadMs > kJitterSpreadMs && !bKeptBefore && !m_row.empty();
    // A monitor whose jitter wanders finds its beat for many arrivals in a row, and two of its
    // seconds may still be sent 870 ms apart: counted back a second from the newer one's stamp the
    // older one stood before its sending. Its arrivals stand before its line as far as after it,
    // where a steady monitor's frames held on the way stand only after it.
    const bool bJittersAround = m_nSpreadMs > kJitterSpreadMs && m_bLineAround && !m_row.empty();
    r.bLineLatest = (bLineJitters || bJittersAround) && nStamp && bLoopStood;
    r.bFastStalled = bLineJitters && bStalled && m_fLinePeriod < kFastLinePeriod;
    if (r.bLineLatest || r.bFastStalled)
        r.nLineLatestMs =
            m_row.front().nMs +
            static_cast<uint32_t>(static_cast<int64_t>(std::ceil(LineLatestMs(m_nSeq - m_row.front().nSeq))));
    // The latest a row showed understates how late its monitor sends: 29 arrivals jittering
    // ±100 ms came at most 77 ms past their line, and the next one 97 ms. Where the jitter lies
    // evenly around the line within a narrow spread, half the spread reaches as far as it does.
    if (r.bLineLatest && m_bLineAround && m_nSpreadMs <= kNarrowSpreadMs && m_nSpreadMs / 2.0 > m_fLineHiMs)
        r.nLineLatestMs += static_cast<uint32_t>(std::ceil(m_nSpreadMs / 2.0 - m_fLineHiMs));
    // A clock that runs fast gains on the viewer's slots every second, and once a run stands a slot
    // behind it the extra second is due. A second's own arrival tells that only roughly: its
    // jitter moves it by as much as the run's slot. The line through a long row does not jitter: a
    // second whose slot stands a second and two thirds of the spread past it is a slot behind, and
    // the seconds after it, which their jitter puts at most half the spread past the line, still
    // stand at or after their sending a slot earlier.
    r.bFastLine = bLineJitters && nStamp && m_fLinePeriod < kFastBeyondErrorPeriod &&
                  static_cast<int32_t>(m_row.size()) >= kSettledRows;
    if (r.bFastLine) {
        r.nLineMs = m_row.front().nMs +
                    static_cast<uint32_t>(static_cast<int64_t>(std::lround(
                        m_fLineMs + m_fLinePeriod * static_cast<double>(m_nSeq - m_row.front().nSeq))));
        r.nBehindMs = 1000 + m_nSpreadMs * 2 / 3 + kSpreadMarginMs;
    }
    NoteSpread(nStamp, bInRow, bStalled, nStamp && m_bHaveArrival && nSince < kTogetherMs, bLoopStood);
    ++m_nSeq;
    r.bSpreadKnown = m_nSpreadMs >= 0;
    r.bJitters = m_nSpreadMs > kJitterSpreadMs;
    if (r.bSpreadKnown)
        r.nJitterLatestMs =
            std::clamp(1000 + m_nSpreadMs + kMaxDriftMs + kSpreadMarginMs, kLatestMs, kJitterLatestMs);
    // Only a stamp tells when a second came: a read may be late for the loop's own sake.
    // Until a few arrivals show the beat, none is taken as kept.
    r.bSteady = !nStamp || (m_nArrivals >= 3 && std::popcount(m_nBeats) * 2 >= m_nArrivals);
    // A clock's extra second shows only on a beat kept: jitter now and then finds the beat for a
    // few arrivals, and a second of it pushed late is no extra one.
    r.bKeepsBeat = !nStamp || KeepsBeat();
    m_bLastOnBeat = bOnBeat;
    // Read a second after the one before, give or take what a hold-up of either can make: where the
    // monitor's beat puts it (or the line through its seconds, once known). A stamped arrival is held
    // up only on the gateway's side, and only a steady monitor shows a beat to go by (one that
    // jitters sends late as often as it is held; the line knows how much).
    bool bHeldUp = false;
    if (nPastLine) {
        if (*nPastLine > kHeldUpOverMs) {
            r.nCadenceMs -= static_cast<uint32_t>(std::min(*nPastLine, kMaxHeldUpMs));
            bHeldUp = true;
        }
    } else if (m_bHaveArrival && std::abs(nSince - m_nPeriodMs) <= kMaxHeldUpMs &&
               (!nStamp || (bSteadyBefore && bKeptBefore))) {
        const uint32_t nDue = m_nLastCadence + static_cast<uint32_t>(nStamp ? m_nPeriodMs : 1000);
        const int32_t nHeld = SignedDiff(r.nCadenceMs, nDue);
        if (nHeld > kHeldUpOverMs) {
            r.nCadenceMs = nHeld > kMaxHeldUpMs ? r.nCadenceMs - kMaxHeldUpMs : nDue;
            bHeldUp = true;
        }
    }
    // A second that never stands before the slot of its own arrival: one from a monitor that
    // jitters (it may have been sent as late as it came), and a stamped one not held on the way (a
    // clock off by 2 % or its jitter may have sent it a beat after the one before it, past the task
    // before its arrival). Only a second held on the way, on its own or with others, stands where
    // the beat puts it.
    r.bByArrival = !r.bSteady || (nStamp && (nPastLine ? !bHeldUp : bOnItsBeat));
    // Where no narrow spread tells held from jittered (it is not known yet, or too wide), a stamped
    // second that came on its own within its row goes by its arrival unless the monitor kept its
    // beat (KeepsBeat) over eight arrivals or more before it. A frame held with the next, or one
    // missed and late, still goes by the beat. While the row starts again (a second lost on the
    // way, a monitor linked again), a monitor that showed it jitters goes by its arrival as well: its
    // jitter did not stop, and a few arrivals that found the beat by chance meanwhile put a second
    // sent late by its jitter before its sending.
    const bool bJitteredBefore = m_nSpreadMs < 0 && m_nLastSpreadMs > kJitterSpreadMs;
    if (bInRow && !nPastLine && (!bKeptBefore || m_nArrivals < 8 || bJitteredBefore)) r.bByArrival = true;
    m_nLastCadence = r.nCadenceMs;
    if (bNewRun) m_nRunFromMs = nMs;
    m_bHaveArrival = true;
    m_nLastArrival = nMs;
    if (!m_bReadSinceTick) {
        m_bReadSinceTick = true;
        m_nFirstReadMs = nReadMs;
    }
    m_bLastRegular = bRegular;
    bool bKept = true;
    if (static_cast<int32_t>(m_seconds.size()) >= kDepth) {
        m_seconds.pop_front();
        bKept = false;
    }
    m_seconds.push_back(r);
    return bKept;
}

int32_t DataSeconds::YoungMarginMs() const {
    // A line through a few arrivals of a monitor that jitters may miss both its clock and its
    // middle: nine that happened to fall late early on and early later drew a line 24 ms a second
    // short of the clock, with a third of the jitter around it, and the next row, late by its jitter
    // alone, came 257 ms past it. Taken as held, it stood 197 ms before its sending. Until the row
    // is long enough to tell, a second is held only by what lies beyond that uncertainty as well.
    const auto n = static_cast<int32_t>(m_row.size());
    return n >= kSettledRows ? 0 : m_nSpreadMs * (kSettledRows - n) / kSpreadFirstRows;
}

double DataSeconds::LineLatestMs(int64_t nCount) const {
    // A line whose second lies past what a monitor's clock may be shows the jitter of a few
    // arrivals as well: from the row's middle on it goes no slower than such a clock (taken as a
    // clock that slow, a row of nine put the whole run after a stall a slot late).
    const double fMid = m_fLineMidSeq;
    return m_fLineMs + m_fLinePeriod * fMid + LatestLinePeriod() * (static_cast<double>(nCount) - fMid) +
           m_fLineLateMs;
}

double DataSeconds::LatestLinePeriod() const {
    // The line's second is a guess from jittered arrivals, and a later second counted on from the
    // row's middle stands off by that guess's error times the count: a clock 2 % slow jittering
    // ±300 ms, whose 32 arrivals put its second at 1014.7 ms, sent the second row of a stall 65 ms
    // past the line's latest. For a clock that surely runs slow the line counts on with its second
    // one standard error longer; a clock on the viewer's second whose jitter tilted the line keeps
    // it, or its stall's seconds would push past their slots.
    const double fPeriod = m_fLinePeriod - kSurelySlowErrors * m_fLinePeriodErr >= 1000
                               ? m_fLinePeriod + m_fLinePeriodErr
                               : m_fLinePeriod;
    return std::min(fPeriod, static_cast<double>(1000 + kMaxDriftMs));
}

uint32_t DataSeconds::StalledSentBy(uint32_t nStallFromMs, uint32_t nReadByMs) {
    // A clock that runs slow sends a stall's seconds further apart than one a second from the
    // stall's start, and its jitter may put one later still: where the line through its row shows
    // such a clock, a second of the stall stands no earlier than the latest the line and the row's
    // spread put its sending (the first read after the stall is the row's next). A clock on the
    // viewer's second, or a fast one, does not get ahead of the count; there the spread may as well
    // be a gateway that held rows, and the line's latest would leave a slot without its second. A
    // line that ±300 ms of jitter tilted past the slow mark within its own error is no slow clock
    // either: taken as one, a stand's first row went a slot late, the run stood there for fifty
    // seconds and came back only by dropping a row as if the clock ran fast.
    if (!m_stallLine.bKnown || m_stallLine.nStallFromMs != nStallFromMs) {
        m_stallLine = {};
        // A stall before the row has shown a spread (the run's first seconds) has no line to date
        // its seconds by. Counted on one a second from the stall's start, a monitor that jitters
        // sent the stall's second one later than that (±300 ms, a stall of 1.3 s at row 15: 85 ms
        // before its sending). The widest step between the row's arrivals counts them on instead,
        // never less than a second nor more than the latest a jittering second comes.
        if (m_nSpreadMs < 0 && static_cast<int32_t>(m_row.size()) >= kYoungStallRows) {
            double fStep = 1000;
            for (size_t i = 1; i < m_row.size(); ++i)
                fStep = std::max(fStep, static_cast<double>(SignedDiff(m_row[i].nMs, m_row[i - 1].nMs)) /
                                            static_cast<double>(m_row[i].nSeq - m_row[i - 1].nSeq));
            m_stallLine.bKnown = true;
            m_stallLine.nStallFromMs = nStallFromMs;
            m_stallLine.nBaseMs = nStallFromMs;
            m_stallLine.fPeriod = std::min(fStep, static_cast<double>(kJitterLatestMs));
            return nStallFromMs;
        }
        if (m_nSpreadMs < 0 || m_row.empty() || m_fLinePeriod < kSlowLinePeriod ||
            m_fLinePeriod - kStallSlowErrors * m_fLinePeriodErr < 1000)
            return nStallFromMs;
        m_stallLine.bKnown = true;
        m_stallLine.nStallFromMs = nStallFromMs;
        m_stallLine.nBaseMs = m_row.front().nMs;
        m_stallLine.fPeriod = LatestLinePeriod();
        m_stallLine.fNextLatestMs = LineLatestMs(m_nSeq - m_row.front().nSeq);
    } else {
        m_stallLine.fNextLatestMs += m_stallLine.fPeriod;
    }
    const auto nSentBy = m_stallLine.nBaseMs +
                         static_cast<uint32_t>(static_cast<int64_t>(std::ceil(m_stallLine.fNextLatestMs)));
    // Never later than the read that brought it, nor before the loop last ran.
    if (SignedDiff(nSentBy, nReadByMs) > 0) return nReadByMs;
    return SignedDiff(nSentBy, nStallFromMs) > 0 ? nSentBy : nStallFromMs;
}

void DataSeconds::NoteSpread(std::optional<uint32_t> nStamp, bool bInRow, bool bStalled, bool bTogether,
                             bool bLoopStood) {
    if (!nStamp) {
        // A stall's seconds came at unknown moments, but they are the monitor's seconds in a row:
        // the row goes on over them, counted. Another read without a stamp ends it.
        if (bStalled) {
            m_bRowOverStall = true;
        } else {
            m_row.clear();
            m_bRowOverStall = false;
        }
        return;
    }
    // A second that came with the one before (one read after a short stall, or a frame held on the
    // way with the next) dates that one wrongly, by its own arrival: that one leaves the row, this
    // one goes on with it.
    bool bResumed = false;
    if (bTogether && !m_row.empty() && m_row.back().nSeq == m_nSeq - 1) {
        m_row.pop_back();
        // That one started the row again, by the stamp it shares with this one, read after the
        // loop stood (they may have waited in the socket apart): the row before it goes on, if
        // this one's arrival fits it within the monitor's own spread.
        if (m_row.empty() && m_nRowEndedAtSeq == m_nSeq - 1 && bLoopStood && m_nLastSpreadMs >= 0) {
            m_row.swap(m_endedRow);
            bResumed = !m_row.empty();
        }
    }
    bool bGoesOn = bInRow;
    if ((m_bRowOverStall || bTogether) && !m_row.empty()) {
        // Counted over a stall or a burst: it goes on only where its arrival is as far from the
        // row's newest as that many of the monitor's seconds (a second lost on the way, or a
        // monitor linked again, ends the row).
        const int64_t g = m_nSeq - m_row.back().nSeq;
        const double fPeriod = m_nSpreadMs >= 0 || bResumed ? m_fLinePeriod : 1000;
        const int32_t nTol = (bResumed ? m_nLastSpreadMs : std::max(m_nLastSpreadMs, kTogetherMs)) +
                             kMaxDriftMs * static_cast<int32_t>(g);
        bGoesOn = g >= 1 && std::abs(SignedDiff(*nStamp, m_row.back().nMs) -
                                     fPeriod * static_cast<double>(g)) <= static_cast<double>(nTol);
    }
    m_bRowOverStall = false;
    if (!bGoesOn) {
        m_endedRow.swap(m_row);
        m_nRowEndedAtSeq = m_nSeq;
        m_row.clear();
    }
    m_row.push_back({m_nSeq, *nStamp});
    if (static_cast<int32_t>(m_row.size()) > kSpreadRows) m_row.pop_front();
    if (static_cast<int32_t>(m_row.size()) < kSpreadFirstRows) {
        m_nSpreadMs = -1;
        return;
    }
    // The steady line through them (least squares, one a second on the monitor's clock, each at
    // its count), and how far the arrivals stand from it either way.
    const auto n = static_cast<double>(m_row.size());
    const int64_t nFirst = m_row.front().nSeq;
    double kMean = 0;
    double tMean = 0;
    for (const RowArrival& a : m_row) {
        kMean += static_cast<double>(a.nSeq - nFirst);
        tMean += SignedDiff(a.nMs, m_row.front().nMs);
    }
    kMean /= n;
    tMean /= n;
    double sKT = 0, sKK = 0;
    for (const RowArrival& a : m_row) {
        const double dk = static_cast<double>(a.nSeq - nFirst) - kMean;
        sKT += dk * (SignedDiff(a.nMs, m_row.front().nMs) - tMean);
        sKK += dk * dk;
    }
    const double period = sKT / sKK;
    double lo = 0, hi = 0, sDD = 0;
    for (const RowArrival& a : m_row) {
        const double d = SignedDiff(a.nMs, m_row.front().nMs) - tMean -
                         (static_cast<double>(a.nSeq - nFirst) - kMean) * period;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        sDD += d * d;
    }
    m_fLinePeriodErr = std::sqrt(sDD / (n - 2) / sKK);
    // A few arrivals understate the spread: n of them spread evenly over a range cover (n-1)/(n+1)
    // of it on average.
    m_nSpreadMs = static_cast<int32_t>(std::ceil((hi - lo) * (n + 1) / (n - 1)));
    m_nLastSpreadMs = m_nSpreadMs;
    m_fLinePeriod = period;
    m_fLineMs = tMean - kMean * period;
    // So does the latest of a short row: by half what the spread adds (a jitter of ±150 ms came
    // 124 ms past the line through 20 of its arrivals, whose latest stood 107 ms past it).
    m_fLineLateMs = hi + (static_cast<int32_t>(m_row.size()) < kSettledRows ? (hi - lo) / (n - 1) : 0);
    m_bLineAround = -lo * 2 >= hi;
    m_fLineHiMs = hi;
    m_fLineMidSeq = kMean;
}

bool DataSeconds::Running(uint32_t nMs) {
    const bool bStalled = m_bRunning && SignedDiff(nMs, m_nRunningMs) > kStalledMs;
    if (bStalled) {
        m_bAfterStall = true;
        m_nStallFromMs = m_nRunningMs;
        m_nStallEndMs = nMs;
        // The socket may have been read after the stall, before this tick: a tick well after that
        // read is no overdue one that ran before it.
        m_bStallRead = m_bReadSinceTick && SignedDiff(m_nFirstReadMs, m_nRunningMs) > kStalledMs;
        m_nStallReadMs = m_nFirstReadMs;
        if (m_bStallRead && SignedDiff(nMs, m_nStallReadMs) >= kOverdueTicksMs) m_bAfterStall = false;
    } else if (m_bAfterStall && SignedDiff(nMs, m_nStallEndMs) >= kOverdueTicksMs) {
        // The timer's ticks that fell due during the stall run back to back at its end, all before
        // the sockets that filled meanwhile are read: only a later tick ends the stall's reads.
        m_bAfterStall = false;
    }
    m_bRunning = true;
    m_nRunningMs = nMs;
    m_bReadSinceTick = false;
    return bStalled;
}

void DataSeconds::Advance(uint32_t nTaskMs) {
    if (m_bHaveTask) {
        // Each task is a slot. A task that comes seconds after the one before (a stalled loop that
        // lost its own catch-up) moves the grid by as many, and no second was expected in the
        // slots between; one after a longer pause (of a bed that did not record) leaves every slot
        // before out of reach.
        const int32_t d = SignedDiff(nTaskMs, m_nTaskMs);
        const int64_t nSteps =
            d < 0 || d > kDepth * 1000 ? kDepth + 1 : std::max<int64_t>(1, FloorDiv(d + 500, 1000));
        m_nTaskSlot += nSteps;
        if (nSteps > 1) {
            m_nIdleSlot = m_nTaskSlot - 1;
            // The seconds of the stall may still be read after this task (its tick can run first).
            m_nIdleOpenUntil = m_nTaskSlot + kMaxLag;
        }
    } else {
        m_bHaveTask = true;
        m_nLastSlot = m_nLastDataSlot = m_nTaskSlot - 1;
    }
    m_nTaskMs = nTaskMs;
    // Slots further back than a late second may reach stay as recorded.
    const int64_t nOldest = m_nTaskSlot - kDepth;
    m_nLastSlot = std::max(m_nLastSlot, nOldest);
    m_nLastDataSlot = std::max(m_nLastDataSlot, nOldest);
    while (!m_placed.empty() && m_placed.front().nSlot <= nOldest) m_placed.pop_front();
}

int64_t DataSeconds::SlotAfterMs(int64_t nSlot, uint32_t nMs) const {
    return SignedDiff(m_nTaskMs, nMs) + (nSlot - m_nTaskSlot) * 1000;
}

int64_t DataSeconds::NaturalSlot(uint32_t nMs) const {
    return m_nTaskSlot - FloorDiv(SignedDiff(m_nTaskMs, nMs), 1000);
}

int32_t DataSeconds::Place() {
    // A second read after a stall whose start lies further back than a late second may reach
    // (or read before a stall that the grid jumped) cannot be dated: counted from the reachable
    // slots it would stand as late as the stall was long.
    const int64_t nReach = m_nTaskSlot - kDepth + 1;
    for (auto it = m_seconds.begin(); it != m_seconds.end();) {
        if (NaturalSlot(it->bStalled ? it->nEarliestMs : it->nCadenceMs) >= nReach) {
            ++it;
            continue;
        }
        it = m_seconds.erase(it);
        ++m_nUnplaced;
    }
    const auto n = static_cast<int32_t>(m_seconds.size());
    if (n == 0) return 0;
    std::vector<int64_t> nat(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
        nat[static_cast<size_t>(j)] = NaturalSlot(m_seconds[static_cast<size_t>(j)].nCadenceMs);
    std::vector<int64_t> slot(nat);
    {
        // The newest as well: nothing after it counts it back, but going by its arrival it stands
        // no earlier than that arrival's slot, whatever its monitor's beat says.
        const Received& r = m_seconds.back();
        if (r.bByArrival && !r.bStalled) slot.back() = std::max(slot.back(), NaturalSlot(r.nMs));
    }
    // Counted back from the newest: one second a second. Not before its own arrival, though, a
    // second that came on its own and goes by its arrival (ByItsArrival); nor before its own
    // cadence, one of a monitor that jitters that came apart from the next: the two may have been
    // sent less than a second apart, within one second of the viewer's, and a slot before its
    // cadence's stood before its sending.
    for (int32_t j = n - 2; j >= 0; --j) {
        const auto i = static_cast<size_t>(j);
        slot[i] = std::min(nat[i], slot[i + 1] - 1);
        const Received& r = m_seconds[i];
        if (r.bStalled) continue;
        if (SignedDiff(m_seconds[i + 1].nMs, r.nMs) < kTogetherMs) {
            // Together with the next: sent by the latest its line puts it, if it knows one.
            if (r.bLineLatest) slot[i] = std::max(slot[i], NaturalSlot(SentByMs(r.nLineLatestMs, r.nMs)));
            continue;
        }
        if (r.bByArrival) slot[i] = std::max(slot[i], NaturalSlot(r.nMs));
        if (r.bJitters) slot[i] = std::max(slot[i], NaturalSlot(SentByMs(r.nCadenceMs, r.nMs)));
    }
    // Never before a slot that holds a received second, nor beyond what can still be filled. The
    // seconds read after a stall of the viewer's loop came after the loop last ran: the first of
    // them stands in the first slot after the stall's start, the others follow one a second,
    // whatever the newest's arrival says (counted back from it, a slow clock's rows would stand
    // before the stall's start, and so before their sending).
    int64_t nLow = std::max(m_nLastDataSlot + 1, m_nTaskSlot - kDepth + 1);
    for (int32_t j = 0; j < n; ++j) {
        const auto i = static_cast<size_t>(j);
        const Received& r = m_seconds[i];
        slot[i] = std::max(r.bStalled ? NaturalSlot(r.nEarliestMs + 1) : slot[i], nLow);
        nLow = slot[i] + 1;
        m_seconds[i].nSlot = slot[i];
    }
    // The newest stands where its arrival puts it once two regular arrivals in a row came, or it
    // waited long enough; until then it and the seconds counted back from it wait.
    // A regular arrival two slots after the second before is either held up (the next one then
    // comes hard on its heels) or a monitor clock running slow across a slot: it waits as well.
    // A second read after the viewer's stall stands where the stall puts it.
    const Received& newest = m_seconds.back();
    const auto last = static_cast<size_t>(n - 1);
    const int64_t nBefore = n >= 2 ? slot[last - 1] : m_nLastDataSlot;
    const bool bCertain = (newest.bSettled && nat[last] <= nBefore + 1) || newest.bStalled ||
                          SignedDiff(m_nTaskMs, newest.nMs) >= kSettleMs || slot[last] > nat[last];
    if (bCertain) return n;
    // The seconds right before it in a row of slots wait with it: those it was counted back from,
    // and, while it stands in a slot still to come, also those at their own arrival's slot (the
    // gateway forwards a second a pass, so a second held up with its successor can come alone, and
    // a newer one arriving before the newest's slot moves the whole row a slot back).
    const bool bAhead = slot[last] > m_nTaskSlot;
    int32_t nCertain = n - 1;
    while (nCertain > 0) {
        const auto i = static_cast<size_t>(nCertain - 1);
        if (slot[i] != slot[i + 1] - 1 || m_seconds[i].bStalled || (slot[i] >= nat[i] && !bAhead)) break;
        --nCertain;
    }
    return nCertain;
}

void DataSeconds::NoteSlot(int64_t nSlot, bool bData, const Received* r) {
    Placed p;
    p.nSlot = nSlot;
    if (r != nullptr) p.Take(*r);
    p.bData = bData;
    m_placed.push_back(p);
    m_nLastSlot = nSlot;
    if (bData) m_nLastDataSlot = nSlot;
}

bool DataSeconds::ShiftBack(std::vector<DotStep>& steps, bool bElseLost) {
    if (m_seconds.empty() || m_placed.empty()) return false;
    const Received& r = m_seconds.front();
    const Placed& last = m_placed.back();
    if (r.bStalled || !last.bData || last.nSlot != m_nLastSlot || NaturalSlot(r.nCadenceMs) > last.nSlot)
        return false;
    const auto regular = [](uint32_t nLater, uint32_t nEarlier) {
        const int32_t d = SignedDiff(nLater, nEarlier);
        return d >= kRegularMs && d < kMissedAfterMs;
    };
    // The run of received seconds, one a slot, back to a recorded dot without data right before
    // it. The monitor sends one second a second: each of them was sent at the latest a second
    // before the one after it, so none moves before its sending.
    if (!regular(r.nMs, last.nMs)) return false;
    size_t i = m_placed.size() - 1;
    for (;;) {
        const Placed& p = m_placed[i];
        // One off its monitor's beat may have been sent as late as it came, and one that came on
        // it was not held on the way: neither moves before its arrival. One of a monitor that
        // jitters may have been sent less than a second before the next: it does not move before
        // its own cadence.
        // One read after a stall came at an unknown moment of it: its read tells nothing, and it
        // moves only where the line through the arrivals around it puts its sending (counted on
        // from before the stall, a line that the jitter tilted may have put it a slot late, and a
        // clock on the viewer's second that leaves no slot without a second kept the whole run
        // there for good).
        if (!p.bData || p.nDot < 0) return false;
        if (p.bStalled ? !StalledSentBefore(p, bElseLost)
                       : (p.bByArrival && NaturalSlot(p.nMs) > p.nSlot - 1) ||
                             (p.bJitters && NaturalSlot(SentByMs(p.nCadenceMs, p.nMs)) > p.nSlot - 1))
            return false;
        if (i == 0) return false;
        const Placed& before = m_placed[i - 1];
        if (before.nSlot != p.nSlot - 1) return false;
        if (!before.bData) {
            if (before.nDot < 0) return false;
            break;
        }
        --i;
    }
    // What the bed knows of the second it takes, from a placed one or a received one.
    const auto fill = [&](Placed& to, const auto& from, int32_t nFromDot) {
        DataSecond v = from.s;
        if (nFromDot >= 0) v.nEvent = 0;  // its marks move with it
        steps.push_back(
            {to.nSlot, static_cast<int32_t>(to.nSlot - m_nTaskSlot), true, to.nDot, v, false, nFromDot});
        to.Take(from);
    };
    for (size_t k = i - 1; k + 1 < m_placed.size(); ++k) {
        const Placed& from = m_placed[k + 1];
        fill(m_placed[k], from, from.nDot);
    }
    fill(m_placed.back(), r, -1);
    m_last = r.s;
    m_seconds.pop_front();
    return true;
}

bool DataSeconds::StalledSentBefore(const Placed& p, bool bElseLost) const {
    // Only a line through arrivals on both sides of the second dates it: from one side it is
    // counted on over the stall, which is what may have put it late.
    if (m_nSpreadMs < 0 || m_row.empty() || p.nSeq <= m_row.front().nSeq || p.nSeq >= m_row.back().nSeq)
        return false;
    // It came after the loop last ran before the stall.
    if (SlotAfterMs(p.nSlot - 1, p.nStallFromMs) <= 0) return false;
    // And the line knows more than the one that dated it: a line through a full row misses a row's
    // own jitter on either side as much as the other (a clock 1 % slow jittering ±300 ms: a row
    // moved back by it stood 33 ms before its sending on the real programs), while one through a
    // few arrivals misses the clock itself. Unless the run's next second would be lost: that
    // run stands a slot late, or the clock runs fast, which its line did not show.
    if (!bElseLost && static_cast<int32_t>(m_row.size()) <= p.nLineRows) return false;
    const auto nLatest =
        m_row.front().nMs +
        static_cast<uint32_t>(static_cast<int64_t>(std::ceil(LineLatestMs(p.nSeq - m_row.front().nSeq))));
    return NaturalSlot(nLatest) <= p.nSlot - 1;
}

bool DataSeconds::PushedByCount(size_t j) const {
    const int64_t nSlot = m_seconds[j].nSlot;
    if (j > 0) {
        const Received& b = m_seconds[j - 1];
        return b.bCountedOn && b.nSlot == nSlot - 1;
    }
    return !m_placed.empty() && m_placed.back().bCountedOn && m_placed.back().nSlot == nSlot - 1;
}

bool DataSeconds::NextTakesSlot(size_t j) const {
    // Dropped, a second leaves its slot to the next one only where that came by then: a second
    // sent late by its jitter, or read after a stall, would leave it without data.
    if (j + 1 >= m_seconds.size()) return false;
    const Received& n = m_seconds[j + 1];
    return !n.bStalled && NaturalSlot(n.nCadenceMs) <= m_seconds[j].nSlot;
}

std::vector<DotStep> DataSeconds::PlanTask(uint32_t nTaskMs) {
    Advance(nTaskMs);
    std::vector<DotStep> steps;
    while (ShiftBack(steps)) {
    }
    int32_t nCertain = Place();
    // A second pushed past its own slot (its arrival's, counted back from those after it) by the
    // seconds placed before it stands later than it was sent by as much. While that stays within
    // kLatestMs it keeps its dot (a read held up past a task moves the run back later); past it a
    // second read on the beat of the one before is one the monitor's clock had more than the
    // viewer's (a clock running fast): it is dropped, as recording once a second drops it, and
    // counted. A burst, or a read held up, is not on the beat: its seconds wait their slots.
    for (bool bAgain = true; bAgain;) {
        bAgain = false;
        for (int32_t j = 0; j < nCertain; ++j) {
            const Received& r = m_seconds[static_cast<size_t>(j)];
            if (r.bFastLine && r.nSlot > NaturalSlot(r.nCadenceMs) &&
                SlotAfterMs(r.nSlot, r.nLineMs) > r.nBehindMs && NextTakesSlot(static_cast<size_t>(j))) {
                // A run a slot behind a clock that runs fast: its extra second.
            } else if (r.bStalled) {
                // A stall's second stands past what its jitter can make late only where even the
                // latest its line puts its sending shows it; counted on from the stall's start, the
                // stall's seconds of a fast clock run a slot behind while its extra second waits.
                if (!r.bFastStalled || SlotAfterMs(r.nSlot, r.nLineLatestMs) <= r.nJitterLatestMs) continue;
            } else {
                if (r.nSlot <= NaturalSlot(r.nCadenceMs)) continue;
                // Pushed by a stall's second that its line counted on: the count may have put it
                // late, not a clock running fast (the line counts on only for a clock that runs
                // slow, which has no extra second). It keeps its slot until the line through the
                // arrivals on both sides of the stall moves the run back (a clock on the viewer's
                // second jittering ±300 ms, whose young line looked slow, lost a row here).
                if (!r.bKeepsBeat && PushedByCount(static_cast<size_t>(j))) continue;
                const int64_t nLate = SlotAfterMs(r.nSlot, r.nCadenceMs);
                const bool bPastSpread = r.bApart && nLate > r.nJitterLatestMs;
                if (r.bKeepsBeat ? !(r.bOnBeat && nLate > kLatestMs) && !(r.bSpreadKnown && bPastSpread)
                                 : !bPastSpread)
                    continue;
                // Pushed past its spread by a run that a stall's second, counted on by a line
                // through a full row, put a slot late: a clock on the viewer's second jittering
                // ±300 ms kept that run there for twenty rows and lost row 97 here. Where the line
                // does not surely show a clock running fast, the run moves back instead, by the
                // line through the arrivals on both sides of the stall.
                if (!r.bKeepsBeat && m_fLinePeriod + kSurelySlowErrors * m_fLinePeriodErr >= 1000 &&
                    ShiftBack(steps, true)) {
                    nCertain = Place();
                    bAgain = true;
                    break;
                }
            }
            m_seconds.erase(m_seconds.begin() + j);
            ++m_nExtra;
            nCertain = Place();
            bAgain = true;
            break;
        }
    }
    const auto step = [&](int64_t nSlot, bool bData, int32_t nFillDot, const DataSecond& s) {
        steps.push_back({nSlot, static_cast<int32_t>(nSlot - m_nTaskSlot), bData, nFillDot, s, false});
    };
    // What a slot without data holds: the newest received second's values while they are fresh.
    const auto held = [&](int64_t nSlot) { return nSlot - m_nLastDataSlot <= kHeldSlots; };
    const auto without = [&](int64_t nSlot) { step(nSlot, false, -1, held(nSlot) ? m_last : DataSecond{}); };
    while (nCertain > 0 && m_seconds.front().nSlot <= m_nTaskSlot) {
        const Received r = m_seconds.front();
        m_seconds.pop_front();
        --nCertain;
        if (r.nSlot <= m_nLastSlot) {
            // Its slot was recorded without data while it was on its way: it fills that dot.
            const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                         [&](const Placed& p) { return p.nSlot == r.nSlot; });
            if (it != m_placed.end() && !it->bData) {
                it->Take(r);
                if (it->nDot >= 0) step(r.nSlot, true, it->nDot, r.s);
            }
            m_nLastDataSlot = std::max(m_nLastDataSlot, r.nSlot);
            continue;
        }
        // The slots before it that no second claims lost theirs: what the dot before holds.
        for (int64_t nSlot = m_nLastSlot + 1; nSlot < r.nSlot; ++nSlot) {
            if (nSlot > m_nIdleSlot) without(nSlot);
            NoteSlot(nSlot, false);
        }
        step(r.nSlot, true, -1, r.s);
        NoteSlot(r.nSlot, true, &r);
        m_last = r.s;
    }
    // Slots held back long enough: seconds without data. With none waiting the bed's own values
    // (which time out), else what the dot before holds; a late second may still fill them.
    while (m_nLastSlot < m_nTaskSlot - kMaxLag) {
        const int64_t nSlot = m_nLastSlot + 1;
        // A slot in which nothing was expected stays open for the seconds still waiting.
        if (nSlot <= m_nIdleSlot && (!m_seconds.empty() || m_nTaskSlot <= m_nIdleOpenUntil)) break;
        if (nSlot > m_nIdleSlot) {
            without(nSlot);
            steps.back().bHeld = m_seconds.empty() && held(nSlot);
        }
        NoteSlot(nSlot, false);
    }
    return steps;
}

void DataSeconds::Recorded(int64_t nSlot, int32_t nDot) {
    for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it)
        if (it->nSlot == nSlot) {
            it->nDot = nDot;
            return;
        }
}

void DataSeconds::Idle(uint32_t nTaskMs) {
    Advance(nTaskMs);
    m_seconds.clear();
    m_nIdleSlot = m_nTaskSlot;
}

void DataSeconds::Clear() {
    m_seconds.clear();
    m_bHaveArrival = false;
    m_bLastRegular = false;
    m_bLastOnBeat = false;
    m_nSteady = 0;
    m_row.clear();
    m_endedRow.clear();
    m_nRowEndedAtSeq = -1;
    m_bRowOverStall = false;
    m_nSpreadMs = -1;
    m_nLastSpreadMs = -1;
    m_stallLine = {};
    m_last = {};
}

}  // namespace bed
