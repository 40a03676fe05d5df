/*
 * Identifies a monitor from the first bytes of its reply, checks later replies against the record,
 * and builds the bus orders. Where the type and config stand depends on the version byte, so
 * InitDevice and FixDeviceConfig must agree on the same positions. A successful identification
 * fills the record and sets nRequireLen, against which the links compare later replies. Rejected
 * replies put a text in the device's own log and return false.
 */
#include "Vido/clsRS485.h"

#include "Vido/clsDevice.h"
#include "common/LinkFrame.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

constexpr uint8_t kAttach = 0xFC;
constexpr uint8_t kRequire = 0xFD;
constexpr uint8_t kStopSend = 0xFE;

// The last byte is the low eight bits of the sum of the others: for device 1 and code 0xFD, 0xFF +
// 0x01 + 0xFD = 0x1FD, stored as 0xFD.
void BuildOrder(uint8_t nDeviceNo, uint8_t nCode, clsRS485::BusOrder& buf) {
    buf = {0xFF, nDeviceNo, nCode, 0x00, 0};
    buf[4] = static_cast<uint8_t>(mdlFunLib::ByteSum(buf, 0, 3));
}

QString ShortHead(vb::ByteSpan buf) {
    return QStringLiteral("Head package : Length too short(%1)").arg(buf.size());
}

// Module terms of the require reply by version 1.0, 1.1, 1.2.
struct Terms {
    int32_t fmap, fmip, ecg, spo2, nibp;
};
// RequireLen picks the row as version minus 0x10, so the rows must stay in version order, and a
// newly known version needs its own row.
constexpr Terms kTerms[3] = {
    {6, 0, 317, 65, 8},
    {6, 4, 316, 64, 7},
    {6, 4, 163, 35, 7},
};

}  // namespace

clsRS485::clsRS485() {
    InitConfigTable();
    RuntimeMsg.Init(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("rs485protocol.log")));
}

void clsRS485::InitConfigTable() {
    m_ConfigTable = fetalproto::ConfigTable();
}

// Returns 0 for a type outside 0 to 255; InitDevice treats a config of 0 as a rejected head.
uint8_t clsRS485::GetDeviceConfig(int32_t nMonitorType) const {
    if (nMonitorType < 0 || nMonitorType > 255) return 0;
    return m_ConfigTable[static_cast<size_t>(nMonitorType)];
}

bool clsRS485::CheckFrame(clsDevice& Device, vb::ByteSpan buf) {
    QString sMsg;
    if (buf.empty())
        sMsg = ShortHead(buf);
    else if (buf[0] != Device.nDeviceNo && Device.nDeviceNo != 255)
        sMsg = QStringLiteral("Head package : DeviceNo no match(%1)").arg(buf[0]);
    if (sMsg.isEmpty()) return true;
    Device.DevMsg.Add(QStringLiteral("clsRS485.CheckFrame:Device%1").arg(Device.nDeviceNo), sMsg);
    return false;
}

// Edits the reply in place, so it has an effect on identification only when it runs before
// InitDevice. An unknown version is left untouched.
void clsRS485::FixDeviceConfig(const clsDevice& Device, std::span<uint8_t> buf) {
    if (buf.size() < 2) {
        mdlFunLib::LogError(QStringLiteral("clsRS485.FixDeviceConfig"), QString(), 0,
                            {9, QStringLiteral("Head package shorter than its version field")});
        return;
    }
    const uint8_t ver = buf[1];
    if (!fetalproto::KnownVersion(ver)) return;
    // Highest index written below: version 0x10 needs at least 5 bytes, the others at least 4.
    const size_t last = ver == 0x10 ? 4 : 3;
    if (buf.size() <= last) {
        mdlFunLib::LogError(QStringLiteral("clsRS485.FixDeviceConfig"), QString(), 0,
                            {9, QStringLiteral("Head package shorter than its type field")});
        return;
    }
    if (ver == 0x10) {
        buf[4] = Device.nMonitorType;
    } else {
        buf[2] = Device.nMonitorType;
        buf[3] = Device.nConfig;
    }
}

bool clsRS485::InitDevice(clsDevice& Device, vb::ByteSpan buf) {
    QString sMsg;
    if (buf.size() < 2) {
        sMsg = ShortHead(buf);
    } else if (buf[0] != Device.nDeviceNo && Device.nDeviceNo != 255) {
        sMsg = QStringLiteral("Head package : DeviceNo no match(%1)").arg(buf[0]);
    } else if (!fetalproto::KnownVersion(buf[1])) {
        // The version must be known before the next test, because it decides how many bytes the
        // head needs.
        sMsg = QStringLiteral("Head package : Protocol version invaild(%1H)").arg(vb::Hex(buf[1]));
    } else if (buf.size() < (buf[1] == 0x10 ? 5u : 4u)) {
        sMsg = ShortHead(buf);
    } else {
        const uint8_t ver = buf[1];
        const uint8_t type = ver == 0x10 ? buf[4] : buf[2];
        // A 0x10 head is read for its type only, so the config comes from the table; later
        // versions send it in byte 3.
        const uint8_t config = ver == 0x10 ? GetDeviceConfig(type) : buf[3];
        if (config == 0) {
            // The record keeps the identity it had: a half-taken new one would not match its modules.
            sMsg = QStringLiteral("Head package : Config invaild(%1H)").arg(vb::Hex(config));
        } else {
            Device.nProtocolVer = ver;
            Device.nProtocolName = 1;
            Device.nMonitorType = type;
            Device.nConfig = config;
            Device.sName = gDevName[type];
            Device.GetConfig();
            Device.GetConfigString();
            // Comes after GetConfig, since the length is summed from the record's version and
            // module flags.
            SetRequireLen(Device);
            Device.bInitDevice = true;
        }
    }
    if (sMsg.isEmpty()) return true;
    Device.DevMsg.Add(QStringLiteral("clsRS485.InitDevice:Device%1").arg(Device.nDeviceNo), sMsg);
    return false;
}

// Works from the record alone: type, config and version must already be set by the caller, as no
// reply is read.
bool clsRS485::InitDeviceManual(clsDevice& Device) {
    Device.sName = gDevName[Device.nMonitorType];
    Device.GetConfig();
    Device.GetConfigString();
    SetRequireLen(Device);
    Device.bInitDevice = true;
    return true;
}

// Adds one term per fitted module to the 7-byte head. With all five modules, version 0x10 gives
// 7+6+0+317+65+8 = 403 and version 0x12 gives 7+6+4+163+35+7 = 222.
int32_t clsRS485::RequireLen(uint8_t nProtocolVer, const clsDevice& Device) {
    if (!fetalproto::KnownVersion(nProtocolVer)) return 0;
    const Terms& t = kTerms[nProtocolVer - 0x10];
    int32_t n = kHeadLen;
    if (Device.bHaveFMAP) n += t.fmap;
    if (Device.bHaveFMIP) n += t.fmip;
    if (Device.bHaveECG) n += t.ecg;
    if (Device.bHaveSpO2) n += t.spo2;
    if (Device.bHaveNIBP) n += t.nibp;
    return n;
}

void clsRS485::SetRequireLen(clsDevice& Device) {
    // An unknown version yields 0 and leaves the earlier length in place.
    if (const int32_t n = RequireLen(Device.nProtocolVer, Device); n > 0) Device.nRequireLen = n;
}

void clsRS485::GetAttachOrder(uint8_t nDeviceNo, BusOrder& buf) {
    BuildOrder(nDeviceNo, kAttach, buf);
}

void clsRS485::GetRequireOrder(uint8_t nDeviceNo, BusOrder& buf) {
    BuildOrder(nDeviceNo, kRequire, buf);
}

void clsRS485::GetStopSendOrder(uint8_t nDeviceNo, BusOrder& buf) {
    BuildOrder(nDeviceNo, kStopSend, buf);
}

}  // namespace vido
