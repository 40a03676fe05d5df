/*
 * Ties the gateway link and the bed collection to one clock. After Start or TaskStart, each Tick
 * hands the clock the beds and the steps of a second, through which the link's task runs.
 */
#include "Viewer/link/LiveCore.h"

#include "Viewer/bed/cltDevice.h"
#include "Viewer/link/TovraComm.h"
#include "common/funlib/Tick.h"

namespace livelink {

namespace {

// The window-less steps of a second: only the link's task.
class LinkOnlySteps final : public bed::SecondSteps {
public:
    explicit LinkOnlySteps(TovraComm& link) : m_link(link) {}
    void StatusBar_Refresh() override {}
    void TovraComm_TaskRun() override { m_link.TovraComm_TaskRun(); }
    void Area_Notify() override {}

private:
    TovraComm& m_link;
};

}  // namespace

std::vector<int32_t> DeviceListBeds::LiveDeviceNos() const {
    std::vector<int32_t> n;
    for (const clsDevice* d : m_devices)
        if (d->nDataType == clsDevice::kLive) n.push_back(d->nDeviceNo);
    return n;
}

clsDevice* DeviceListBeds::LiveBed(int32_t nDeviceNo) const {
    // Null tells the caller that no live bed has this number; Item is asked only once the bed is
    // known.
    if (!m_devices.FindDevice(nDeviceNo, clsDevice::kLive)) return nullptr;
    return m_devices.Item(QStringLiteral("Dev") + QString::number(nDeviceNo));
}

LiveCore::LiveCore(cltDevice& devices, cltHost& hosts, int32_t nTCPPort)
    : m_devices(devices), m_beds(devices), m_link(std::make_unique<TovraComm>(m_beds, hosts, nTCPPort)) {}

// Defined here because deleting m_link needs the full TovraComm type, which the header only
// declares.
LiveCore::~LiveCore() = default;

bool LiveCore::TovraComm_Init() {
    return m_link->TovraComm_Init();
}

void LiveCore::TovraComm_Over() {
    m_link->TovraComm_Over();
}

void LiveCore::TaskStart(const std::function<void()>& pump) {
    const int32_t nStart = bed::MainLoopClock::TaskStart(pump);
    Start(nStart, mdlFunLib::Now());
}

void LiveCore::Start(int32_t nStartTick, vb::Date tNow) {
    m_clock.Start(m_devices, nStartTick, tNow);
}

bool LiveCore::Tick(uint32_t nNowMs, bed::SecondSteps* windowSteps) {
    // Lives for this call only, so the clock must not keep its address. Given window steps replace
    // it, and running the link's task is then up to them.
    LinkOnlySteps linkOnly(*m_link);
    return m_clock.Tick(m_devices, nNowMs, windowSteps != nullptr ? windowSteps : &linkOnly);
}

}  // namespace livelink
