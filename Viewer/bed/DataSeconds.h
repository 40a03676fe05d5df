#pragma once
// The data seconds a live bed received and has not yet recorded. The monitor's seconds reach the
// bed at the monitor's own phase, the bed records once a second on the wall clock's grid; where
// the two meet within a few milliseconds, jitter would decide whether the newest values are taken
// twice or one second is overwritten before its dot. So each received second waits here, in order,
// until a per-second task records it, and a task that finds none waiting holds its dot back a
// second or two (a second only just late arrives meanwhile) before it records the values the bed
// holds, as for any second without data.
// A second that never arrives (a damaged frame, a short drop) must not leave its dot held back for
// good, or every later dot would stand a second early: each received second notes how many of the
// monitor's seconds went missing before it (from the time since the one before), and the task
// that takes it first gives those seconds' held-back dots the values the bed held then.
#include <cstdint>
#include <deque>

namespace bed {

// The values one dot records.
struct DataSecond {
    uint8_t nFHR1 = 255;
    uint8_t nFHR2 = 255;
    uint8_t nUA = 255;
    uint8_t nAFM = 255;
    int32_t nHR = 255;
    int32_t nSpO2 = 255;
    friend bool operator==(const DataSecond&, const DataSecond&) = default;
};

// What one per-second task records: nMissed held-back dots of seconds that never arrived, then
// nFromQueue waiting seconds, oldest first; or (bNoData) one second of the values the bed holds.
// nLagAfter is the dots held back after it.
struct TaskPlan {
    int32_t nFromQueue = 0;
    bool bNoData = false;
    int32_t nLagAfter = 0;
    int32_t nMissed = 0;
    friend bool operator==(const TaskPlan&, const TaskPlan&) = default;
};

class DataSeconds {
public:
    // Seconds kept waiting; an older one is dropped when a new one arrives.
    static constexpr int32_t kDepth = 8;
    // Dots a task holds back, at most, while no second is waiting.
    static constexpr int32_t kMaxLag = 2;
    // More than this many still waiting after a task: the next task records one more (a monitor
    // whose clock runs fast sends a second more now and then).
    static constexpr int32_t kBacklog = kDepth / 2;

    // A second this long or longer after the one before it (in ms) follows a missing one; a
    // second's jitter stays well below it.
    static constexpr int32_t kMissedAfterMs = 1750;
    // A second this soon after one that followed a gap shows that one came late: one second
    // fewer went missing before it.
    static constexpr int32_t kLateBeforeMs = 500;

    // The plan of a task that finds nWaiting seconds while nLag dots are held back, the oldest of
    // them arriving after nMissedBefore seconds that never came.
    [[nodiscard]] static TaskPlan Plan(int32_t nWaiting, int32_t nLag, int32_t nMissedBefore = 0);
    // The monitor's seconds missing before a second that arrives nSinceLastMs after the one before.
    [[nodiscard]] static int32_t MissedBefore(int32_t nSinceLastMs);

    // A second received at the 16-bit tick nTick; false when the oldest waiting one had to go to
    // make room.
    bool Push(const DataSecond& s, int32_t nTick);
    // The plan of this task for these seconds (the lag moves on); the caller then records
    // plan.nMissed dots of Missed() and takes plan.nFromQueue seconds with Take.
    TaskPlan PlanTask();
    [[nodiscard]] DataSecond Take();
    // What the bed held while a second was missing: what the dot before holds.
    [[nodiscard]] const DataSecond& Missed() const { return m_last; }
    // A second without data was recorded with these values (the ones the bed held).
    void RecordedWithout(const DataSecond& s) { m_last = s; }
    [[nodiscard]] int32_t Waiting() const { return static_cast<int32_t>(m_seconds.size()); }
    [[nodiscard]] int32_t Lag() const { return m_nLag; }
    // The link went: nothing waits, nothing is held back.
    void Clear();

private:
    struct Received {
        DataSecond s;
        int32_t nMissedBefore = 0;
        int32_t nSinceMs = 0;  // after the second before it
    };
    std::deque<Received> m_seconds;
    int32_t m_nLag = 0;
    bool m_bHaveTick = false;
    int32_t m_nLastTick = 0;
    DataSecond m_last;
};

}  // namespace bed
