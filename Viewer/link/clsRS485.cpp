// Identification of a fetal monitor and the dispatch of its payloads by protocol version.
#include "Viewer/link/clsRS485.h"

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/PayloadReader.h"
#include "common/LinkFrame.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"

clsRS485* gRS485 = nullptr;

clsRS485::clsRS485() {
    InitConfigTable();
}

// The table is filled once, from the constructor, so Config() can look up a monitor type before
// any payload has been decoded.
void clsRS485::InitConfigTable() {
    m_ConfigTable = fetalproto::ConfigTable();
}

bool clsRS485::InitDevice(clsDevice& Device, vb::ByteSpan buf) {
    QString sMsg;
    try {
        const linkdec::PayloadReader in(buf);
        const uint8_t nNo = in[0];
        // A bed number of 255 accepts a payload from any device number. The 0 set on a mismatch is
        // not reported as a bad version, because the number test below comes first.
        const uint8_t nVer = nNo == Device.nDeviceNo || Device.nDeviceNo == 255 ? in[1] : 0;
        if (nNo != Device.nDeviceNo && Device.nDeviceNo != 255) {
            sMsg = QStringLiteral("Head package : DeviceNo no match(%1)").arg(nNo);
        } else if (!fetalproto::KnownVersion(nVer)) {
            // (in[1] was read only after the number matched)
            sMsg = QStringLiteral("Head package : Protocol version invaild(%1H)").arg(vb::Hex(nVer));
        } else {
            Device.nProtocolVer = nVer;
            // Version 0x10 sends the type in byte 4 and no module byte, so the modules come from
            // the table by type. Other known versions send the type in byte 2 and the modules in
            // byte 3.
            if (nVer == fetalproto::kV10) {
                Device.nMonitorType = in[4];
                Device.nConfig = Config(Device.nMonitorType);
            } else {
                Device.nMonitorType = in[2];
                Device.nConfig = in[3];
            }
            const QString& sDevName = gDevName[Device.nMonitorType];
            Device.sName = sDevName.isEmpty() ? QString::number(Device.nMonitorType) : sDevName;
            // Zero means no modules. The bed then keeps the version, type and name just written,
            // but bInitDevice is not set here and the call returns false.
            if (Device.nConfig != 0) {
                Device.GetConfig();
                Device.GetConfigString();
                Device.AlarmInit();
                Device.bInitDevice = true;
            } else {
                sMsg = QStringLiteral("Head package : Config invaild(%1H)").arg(vb::Hex(Device.nConfig));
            }
        }
    } catch (const linkdec::OutOfRange& e) {
        // A payload too short for one of the reads above ends here and becomes an ordinary
        // message.
        sMsg = e.Description();
    }
    if (sMsg.isEmpty()) return true;
    Device.DevMsg.Add(QStringLiteral("Device%1:clsRS485.InitDevice").arg(Device.nDeviceNo), sMsg);
    return false;
}

bool clsRS485::Decode(clsDevice& Device, vb::ByteSpan buf) {
    if (platform::Debugging()) Device.DevInfo.Clear();
    switch (Device.nProtocolVer) {
        case fetalproto::kV10:
            return Decode_V10(Device, buf);
        case fetalproto::kV11:
            return Decode_V11(Device, buf);
        case fetalproto::kV12:
            return Decode_V12(Device, buf);
        // A bed whose version was never identified gets false without a message.
        default:
            return false;
    }
}

bool clsRS485::ExtractWave(vb::ByteSpan buf, int32_t nFirst, int32_t nCount,
                           std::array<uint8_t, kScratchLen>& out) {
    // The end offset is summed in 64 bits so a large nFirst cannot wrap round. An odd count still
    // yields its last byte: nCount = 5 copies offsets 0, 2 and 4, which is (5 + 1) / 2 = 3
    // samples.
    if (nFirst < 0 || nCount < 0 ||
        static_cast<int64_t>(nFirst) + nCount > static_cast<int64_t>(buf.size()) ||
        (nCount + 1) / 2 > kScratchLen)
        return false;
    size_t j = 0;
    for (int32_t i = 0; i < nCount; i += 2) out[j++] = buf[static_cast<size_t>(nFirst + i)];
    return true;
}
