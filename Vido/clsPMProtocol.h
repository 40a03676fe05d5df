#pragma once
// What the gateway knows of the maternal-monitor protocol: the fixed identity of such a monitor.
// The gateway's own class; the viewer's decoder of the same name shares nothing with it.
namespace vido {

class clsDevice;

class clsPMProtocol {
public:
    static constexpr int kMonitorType = 101;
    static constexpr int kConfig = 28;  // MECG, MSpO2, NIBP

    // Always true.
    bool InitDevice(clsDevice& Device);
};

}  // namespace vido
