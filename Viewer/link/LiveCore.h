#pragma once
// The live part of the viewer without its windows: the gateway link fed into the bed collection's
// live beds, and the main timer's schedule over the collection. The main window owns one and adds
// its own steps of each second; tools that run the viewer headless use it alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/link/StreamCutter.h"
#include "common/vb/Date.h"

class cltDevice;
class cltHost;

namespace livelink {

class TovraComm;

// The live beds of the bed collection: a frame's device number finds the bed "Dev" & number.
class DeviceListBeds final : public LiveBeds {
public:
    explicit DeviceListBeds(const cltDevice& devices) : m_devices(devices) {}
    [[nodiscard]] std::vector<int32_t> LiveDeviceNos() const override;
    [[nodiscard]] clsDevice* LiveBed(int32_t nDeviceNo) const override;

private:
    const cltDevice& m_devices;
};

class LiveCore {
public:
    // nTCPPort: AppAttr/nTCPPort, the link server's port.
    LiveCore(cltDevice& devices, cltHost& hosts, int32_t nTCPPort);
    ~LiveCore();
    LiveCore(const LiveCore&) = delete;
    LiveCore& operator=(const LiveCore&) = delete;

    // Opens the link's sockets; false when one could not be bound (the periodic task tries again).
    bool TovraComm_Init();
    void TovraComm_Over();
    // Waits for the next wall-clock second (pumping events, see bed::MainLoopClock::TaskStart) and
    // starts the schedule there: the beds' supply clocks and indicator phases start from that tick.
    void TaskStart(const std::function<void()>& pump = {});
    // Starts the schedule at a given tick (tests).
    void Start(int32_t nStartTick, vb::Date tNow);
    // One tick of the 100 ms timer. Without window steps, the link's task is the only step of the
    // second after the beds and the alarm sound.
    // nNowMs: the clock's wide millisecond counter, read where the timer's tick starts.
    bool Tick(uint32_t nNowMs, bed::SecondSteps* windowSteps = nullptr);

    [[nodiscard]] TovraComm& Link() { return *m_link; }
    [[nodiscard]] const bed::MainLoopClock& Clock() const { return m_clock; }
    [[nodiscard]] cltDevice& Devices() { return m_devices; }

private:
    cltDevice& m_devices;
    DeviceListBeds m_beds;
    std::unique_ptr<TovraComm> m_link;
    bed::MainLoopClock m_clock;
};

}  // namespace livelink
