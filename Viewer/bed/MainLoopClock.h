#pragma once
// The bed collection's clock as the main window's 100 ms timer drives it: the indicators and the
// supply check on every tick, and the beds' per-second tasks on a fixed grid of seconds counted
// from the start tick. A timer that fell behind catches up one second per tick, each with its own
// scheduled tick, so a bed's task can tell how late it runs.
#include <cstdint>

#include "common/vb/Date.h"

class cltDevice;

namespace bed {

class MainLoopClock {
public:
    // The start tick is the first tick of a wall-clock second.
    void Start(cltDevice& devices, int32_t nStartTick, vb::Date tNow);
    // One timer tick; true when a second of the main loop ran (its scheduled tick is StartTick()).
    bool Tick(cltDevice& devices, int32_t nNow);
    [[nodiscard]] int32_t StartTick() const { return m_nStartTick; }

private:
    int32_t m_nStartTick = 0;
};

}  // namespace bed
