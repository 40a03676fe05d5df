// The gateway's reading of a monitor's reply head (bus link): the device check of every reply and
// the identification of the monitor. Input: the device number the record waits for, then the
// reply. A refused head leaves the record's identity as it was; an accepted one gives a known
// version, a type with modules and the expected reply length of that version. A head fixed to the
// configured type identifies that type again.
#include "Vido/clsDevice.h"
#include "Vido/clsRS485.h"
#include "fuzz/FuzzEnv.h"

namespace {

struct Identity {
    uint8_t ver, type, config;
    QString name;
    int32_t requireLen;
    bool init;
    bool operator==(const Identity&) const = default;
};

Identity Of(const vido::clsDevice& d) {
    return {d.nProtocolVer, d.nMonitorType, d.nConfig, d.sName, d.nRequireLen, d.bInitDevice};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fuzz::Env& env = fuzz::Env::Get();
    static vido::clsRS485 rs485;
    const uint8_t devNo = data[0];
    const vb::ByteSpan head(data + 1, size - 1);

    vido::clsDevice dev;
    dev.Init(vido::clsDevice::kRS485, devNo, QStringLiteral("fuzz"));
    const bool mine = !head.empty() && (head[0] == devNo || devNo == 255);
    FUZZ_CHECK(rs485.CheckFrame(dev, head) == mine);

    const Identity before = Of(dev);
    if (!rs485.InitDevice(dev, head)) {
        FUZZ_CHECK(Of(dev) == before);
    } else {
        FUZZ_CHECK(mine && head.size() >= 4);
        FUZZ_CHECK(dev.nProtocolVer == head[1] && dev.nConfig != 0 && dev.bInitDevice);
        FUZZ_CHECK(dev.nRequireLen == vido::clsRS485::RequireLen(dev.nProtocolVer, dev));
        FUZZ_CHECK(dev.nRequireLen >= vido::clsRS485::kHeadLen);

        std::vector<uint8_t> fixed(head.begin(), head.end());
        rs485.FixDeviceConfig(dev, fixed);
        vido::clsDevice again;
        again.Init(vido::clsDevice::kRS485, devNo, QStringLiteral("fuzz"));
        FUZZ_CHECK(rs485.InitDevice(again, fixed));
        FUZZ_CHECK(again.nMonitorType == dev.nMonitorType && again.nConfig == dev.nConfig);
    }
    // Heads shorter than their fields: fixing them writes nothing.
    for (size_t n = 0; n < std::min<size_t>(head.size(), 5); ++n) {
        std::vector<uint8_t> part(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n));
        const std::vector<uint8_t> copy = part;
        rs485.FixDeviceConfig(dev, part);
        if (n < 2 || (part[1] == 0x10 && n < 5) || n < 4) FUZZ_CHECK(part == copy);
    }
    env.ClearLog();
    return 0;
}
