#pragma once
// The data seconds a live bed received and has not yet recorded. The monitor's seconds reach the
// bed at the monitor's own phase, the bed records once a second on the wall clock's grid; where
// the two meet within a few milliseconds, jitter would decide whether the newest values are taken
// twice or one second is overwritten before its dot. So each received second waits here, in order,
// until a per-second task records it, and a task that finds none waiting holds its dot back a
// second or two (a second only just late arrives meanwhile) before it records the values the bed
// holds, as for any second without data.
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

// What one per-second task records: nFromQueue waiting seconds, oldest first, or (bNoData) one
// second of the values the bed holds; nLagAfter is the dots held back after it.
struct TaskPlan {
    int32_t nFromQueue = 0;
    bool bNoData = false;
    int32_t nLagAfter = 0;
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

    // The plan of a task that finds nWaiting seconds while nLag dots are held back.
    [[nodiscard]] static TaskPlan Plan(int32_t nWaiting, int32_t nLag);

    // A received second; false when the oldest waiting one had to go to make room.
    bool Push(const DataSecond& s);
    // The plan of this task for these seconds (the lag moves on); the caller then takes
    // plan.nFromQueue seconds with Take.
    TaskPlan PlanTask();
    [[nodiscard]] DataSecond Take();
    [[nodiscard]] int32_t Waiting() const { return static_cast<int32_t>(m_seconds.size()); }
    [[nodiscard]] int32_t Lag() const { return m_nLag; }
    // The link went: nothing waits, nothing is held back.
    void Clear();

private:
    std::deque<DataSecond> m_seconds;
    int32_t m_nLag = 0;
};

}  // namespace bed
