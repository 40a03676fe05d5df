#include "Viewer/link/StreamCutter.h"

#include "Viewer/bed/clsDevice.h"
#include "common/LinkFrame.h"
#include "common/funlib/Text.h"

namespace livelink {

std::vector<int32_t> OneLiveBed::LiveDeviceNos() const {
    if (m_bed.nDataType != clsDevice::kLive) return {};
    return {m_bed.nDeviceNo};
}

clsDevice* OneLiveBed::LiveBed(int32_t nDeviceNo) const {
    return m_bed.nDataType == clsDevice::kLive && m_bed.nDeviceNo == nDeviceNo ? &m_bed : nullptr;
}

CutResult CutFrames(vb::ByteSpan buf, const LiveBeds& beds, const QString& sHostIP) {
    const auto total = static_cast<int64_t>(buf.size());
    int64_t b = 0;
    CutResult r;
    while (total - b >= linkframe::kMinFrameBytes) {
        const int32_t L = linkframe::ReadL(buf, b);
        if (L < linkframe::kMinL || L > linkframe::kMaxL) {
            r.sMsg = QStringLiteral("Head package : Invalid Frame Len (%1)").arg(L);
            break;
        }
        if (b + L + 2 > total) break;  // incomplete: kept from its first byte on
        const uint8_t nDev = buf[static_cast<size_t>(b) + 2];
        clsDevice* bed = beds.LiveBed(nDev);
        if (bed != nullptr) {
            bed->sHostIP = sHostIP;
            if (mdlFunLib::ByteSum(buf, b + 6, b + L + 1) != buf[static_cast<size_t>(b) + 4]) {
                r.sMsg = QStringLiteral("Head package : Checksum invaild");
                break;
            }
            (void)bed->Decode(buf, static_cast<int32_t>(b + 6), static_cast<int32_t>(b + L + 1));
        }
        b += L + 2;
    }
    r.nKeepFrom = b;
    return r;
}

}  // namespace livelink
