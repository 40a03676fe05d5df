#include "Viewer/bed/DataSeconds.h"

#include <algorithm>

namespace bed {

TaskPlan DataSeconds::Plan(int32_t nWaiting, int32_t nLag) {
    nWaiting = std::max(nWaiting, 0);
    nLag = std::clamp(nLag, 0, kMaxLag);
    if (nWaiting == 0) {
        // A second just late is still on its way: wait for it, up to the limit; beyond that the
        // second has no data.
        if (nLag < kMaxLag) return {0, false, nLag + 1};
        return {0, true, nLag};
    }
    // This task's own dot, and the held-back ones whose seconds have arrived meanwhile.
    const int32_t nCatchUp = std::min(nLag, nWaiting - 1);
    int32_t nTake = 1 + nCatchUp;
    if (nWaiting - nTake > kBacklog) ++nTake;
    return {nTake, false, nLag - nCatchUp};
}

bool DataSeconds::Push(const DataSecond& s) {
    bool bKept = true;
    if (static_cast<int32_t>(m_seconds.size()) >= kDepth) {
        m_seconds.pop_front();
        bKept = false;
    }
    m_seconds.push_back(s);
    return bKept;
}

TaskPlan DataSeconds::PlanTask() {
    const TaskPlan p = Plan(Waiting(), m_nLag);
    m_nLag = p.nLagAfter;
    return p;
}

DataSecond DataSeconds::Take() {
    if (m_seconds.empty()) return {};
    const DataSecond s = m_seconds.front();
    m_seconds.pop_front();
    return s;
}

void DataSeconds::Clear() {
    m_seconds.clear();
    m_nLag = 0;
}

}  // namespace bed
