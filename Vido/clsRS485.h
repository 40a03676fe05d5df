#pragma once
// What the gateway knows of the fetal-monitor protocol without decoding measurements: the modules
// of each monitor type, the identification of a monitor from the head of its reply, the device
// check of every later reply, the expected reply length, and the three 5-byte bus orders.
// The gateway's own class; the viewer's decoder of the same name shares nothing with it.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "common/clsMsg.h"
#include "common/vb/Bytes.h"

namespace vido {

class clsDevice;

class clsRS485 {
public:
    using BusOrder = std::array<uint8_t, 5>;
    // Bytes of the head package every reply starts with.
    static constexpr int32_t kHeadLen = 7;

    clsRS485();

    [[nodiscard]] uint8_t GetDeviceConfig(int32_t nMonitorType) const;
    // True when byte 0 of the reply is the device's number, or the device is 255.
    bool CheckFrame(clsDevice& Device, vb::ByteSpan buf);
    // With auto-detection off: the configured type and modules replace what the monitor sent, at
    // the places of the reply's own protocol version.
    void FixDeviceConfig(const clsDevice& Device, std::span<uint8_t> buf);
    // Identifies the monitor from the head package. A rejected head changes nothing in the record.
    bool InitDevice(clsDevice& Device, vb::ByteSpan buf);
    bool InitDeviceManual(clsDevice& Device);

    static void GetAttachOrder(uint8_t nDeviceNo, BusOrder& buf);
    static void GetRequireOrder(uint8_t nDeviceNo, BusOrder& buf);
    static void GetStopSendOrder(uint8_t nDeviceNo, BusOrder& buf);

    // Expected require-reply length for a version and the record's module flags; 0 for a version
    // the gateway does not know.
    [[nodiscard]] static int32_t RequireLen(uint8_t nProtocolVer, const clsDevice& Device);

    clsMsg RuntimeMsg;

private:
    void InitConfigTable();
    static void SetRequireLen(clsDevice& Device);

    std::array<uint8_t, 256> m_ConfigTable{};
};

}  // namespace vido
