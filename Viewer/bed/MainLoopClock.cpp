#include "Viewer/bed/MainLoopClock.h"

#include "Viewer/bed/cltDevice.h"
#include "common/funlib/Tick.h"

namespace bed {

void MainLoopClock::Start(cltDevice& devices, int32_t nStartTick, vb::Date tNow) {
    m_nStartTick = nStartTick;
    devices.InitMainLoop(nStartTick, tNow);
    devices.LEDs_Init(nStartTick);
}

bool MainLoopClock::Tick(cltDevice& devices, int32_t nNow) {
    devices.LEDs_TaskRun(nNow);
    devices.CheckSupply(nNow);
    if (mdlFunLib::TickDiff(nNow, m_nStartTick) < 1000) return false;
    m_nStartTick = mdlFunLib::TickAdd(m_nStartTick, 1000);
    devices.MainLoop(m_nStartTick);
    return true;
}

}  // namespace bed
