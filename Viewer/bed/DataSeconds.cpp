#include "Viewer/bed/DataSeconds.h"

#include <algorithm>

#include "common/funlib/Tick.h"

namespace bed {

TaskPlan DataSeconds::Plan(int32_t nWaiting, int32_t nLag, int32_t nMissedBefore) {
    nWaiting = std::max(nWaiting, 0);
    nLag = std::clamp(nLag, 0, kMaxLag);
    if (nWaiting == 0) {
        // A second just late is still on its way: wait for it, up to the limit; beyond that the
        // second has no data.
        if (nLag < kMaxLag) return {0, false, nLag + 1};
        return {0, true, nLag};
    }
    // Dots held back for seconds that will never come are the seconds without data: without them
    // every later dot would stand a second early. A dot already recorded without data at the
    // limit has taken one of them, so only the dots still held back count.
    const int32_t nMissed = std::min(std::max(nMissedBefore, 0), nLag);
    nLag -= nMissed;
    // This task's own dot, and the held-back ones whose seconds have arrived meanwhile.
    const int32_t nCatchUp = std::min(nLag, nWaiting - 1);
    int32_t nTake = 1 + nCatchUp;
    if (nWaiting - nTake > kBacklog) ++nTake;
    return {nTake, false, nLag - nCatchUp, nMissed};
}

int32_t DataSeconds::MissedBefore(int32_t nSinceLastMs) {
    if (nSinceLastMs < kMissedAfterMs) return 0;
    return std::min((nSinceLastMs - kMissedAfterMs) / 1000 + 1, kDepth);
}

bool DataSeconds::Push(const DataSecond& s, int32_t nTick) {
    Received r{s, 0, 0};
    if (m_bHaveTick) {
        r.nSinceMs = mdlFunLib::TickDiff(nTick, m_nLastTick);
        r.nMissedBefore = MissedBefore(r.nSinceMs);
        // Seconds hard on the heels of one that followed a gap came late with it, held up
        // together: one second fewer went missing before the first of them.
        if (r.nSinceMs < kLateBeforeMs)
            for (auto it = m_seconds.rbegin(); it != m_seconds.rend(); ++it) {
                if (it->nMissedBefore > 0) {
                    --it->nMissedBefore;
                    break;
                }
                if (it->nSinceMs >= kLateBeforeMs) break;
            }
    }
    m_bHaveTick = true;
    m_nLastTick = nTick;
    bool bKept = true;
    if (static_cast<int32_t>(m_seconds.size()) >= kDepth) {
        m_seconds.pop_front();
        bKept = false;
    }
    m_seconds.push_back(r);
    return bKept;
}

TaskPlan DataSeconds::PlanTask() {
    const TaskPlan p = Plan(Waiting(), m_nLag, m_seconds.empty() ? 0 : m_seconds.front().nMissedBefore);
    m_nLag = p.nLagAfter;
    return p;
}

DataSecond DataSeconds::Take() {
    if (m_seconds.empty()) return {};
    m_last = m_seconds.front().s;
    m_seconds.pop_front();
    return m_last;
}

void DataSeconds::Clear() {
    m_seconds.clear();
    m_nLag = 0;
    m_bHaveTick = false;
    m_last = {};
}

}  // namespace bed
