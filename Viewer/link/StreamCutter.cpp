/*
 * Walks one peer's buffered bytes frame by frame, finds the live bed each frame is addressed to
 * and has that bed decode the frame in place. The beds are reached through LiveBeds, which
 * OneLiveBed answers from a single device, checking its data type on each call.
 */
#include "Viewer/link/StreamCutter.h"

#include "Viewer/bed/clsDevice.h"
#include "common/LinkFrame.h"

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
    // Fewer bytes than the smallest frame are not looked at; they stay behind b for the next pass.
    while (total - b >= linkframe::kMinFrameBytes) {
        const linkframe::Cut f = linkframe::ReadFrame(buf.subspan(static_cast<size_t>(b)));
        if (f.verdict == linkframe::Verdict::kBadLength) {
            r.sMsg = QStringLiteral("Head package : Invalid Frame Len (%1)").arg(f.L);
            break;
        }
        if (!f.Placed()) break;  // incomplete: kept from its first byte on
        // A frame for a device without a live bed is stepped over whatever its sum.
        clsDevice* bed = beds.LiveBed(f.nDevNo);
        if (bed != nullptr) {
            bed->sHostIP = sHostIP;
            if (f.verdict == linkframe::Verdict::kBadSum) {
                r.sMsg = QStringLiteral("Head package : Checksum invaild");
                break;
            }
            (void)bed->Decode(buf, static_cast<int32_t>(b + linkframe::kFrameHeadLen),
                              static_cast<int32_t>(b + f.L + 1));
        }
        b += f.Size();
    }
    // With 130 bytes and whole frames up to byte 120, this is 120 and the last 10 are kept.
    r.nKeepFrom = b;
    return r;
}

}  // namespace livelink
