#pragma once
// Cuts the outer link frames out of one peer's byte stream and hands each frame for a live bed to
// that bed's dispatch. Pure: bytes and beds in, the message and the bytes to keep out.
#include <QString>
#include <cstdint>
#include <vector>

#include "common/vb/Bytes.h"

class clsDevice;

namespace livelink {

// What the link server asks of the bed collection.
class LiveBeds {
public:
    virtual ~LiveBeds() = default;
    // Device numbers of the live beds, in the collection's order.
    [[nodiscard]] virtual std::vector<int32_t> LiveDeviceNos() const = 0;
    // The live bed of that device number, or nullptr.
    [[nodiscard]] virtual clsDevice* LiveBed(int32_t nDeviceNo) const = 0;
};

// A single live bed (the station's one bed until the bed collection stands in).
class OneLiveBed final : public LiveBeds {
public:
    explicit OneLiveBed(clsDevice& bed) : m_bed(bed) {}
    [[nodiscard]] std::vector<int32_t> LiveDeviceNos() const override;
    [[nodiscard]] clsDevice* LiveBed(int32_t nDeviceNo) const override;

private:
    clsDevice& m_bed;
};

struct CutResult {
    // Empty when the pass ended without a frame error.
    QString sMsg;
    // Without a message, the bytes from here to the end are kept for the next data event.
    int64_t nKeepFrom = 0;
};

// Whole frames are dispatched in order; a frame for a device without a live bed is skipped
// unchecked; an invalid length or a wrong sum ends the pass with its message.
[[nodiscard]] CutResult CutFrames(vb::ByteSpan buf, const LiveBeds& beds, const QString& sHostIP);

}  // namespace livelink
