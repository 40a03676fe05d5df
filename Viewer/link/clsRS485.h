#pragma once
// The fetal-monitor protocol decoder: identifies the monitor from the first payload an unlinked bed
// receives (protocol version, monitor type, modules) and decodes every later payload by the version
// identified into the bed's current values, staged waves, status and event bits.
//
// Pure: bytes in, bed values and the bed's messages out. Every read is checked against the
// payload's length; a short payload gives a message, never a read beyond it.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "common/vb/Bytes.h"

class clsDevice;

class clsRS485 {
public:
    // Samples the ECG scratch buffer holds; a wave rate above it cannot be decoded.
    static constexpr int32_t kScratchLen = 1025;

    clsRS485();

    // True when the payload identified the monitor; the bed's identity and modules are then set.
    bool InitDevice(clsDevice& Device, vb::ByteSpan buf);
    // True when the payload was decoded without error by the identified version's decoder.
    bool Decode(clsDevice& Device, vb::ByteSpan buf);
    void Over() {}

    // The version-0x10 configuration of a monitor type (0 when the type has none).
    [[nodiscard]] uint8_t Config(uint8_t nMonitorType) const { return m_ConfigTable[nMonitorType]; }

    // Copies every second byte from buf[nFirst] while the offset is below nCount into out[0..];
    // false when the bytes or the buffer do not reach.
    static bool ExtractWave(vb::ByteSpan buf, int32_t nFirst, int32_t nCount,
                            std::array<uint8_t, kScratchLen>& out);
    // Doubles a wave sent at half its rate: the k samples buf[nFirst .. nFirst + k - 1] become 2k - 2
    // samples in out[0 ..], each input but the last followed by the mean of it and the next (halves
    // to even; 255, no sample, when either is 255), then the last input, with no mean between the
    // last two. The number of samples written, or -1 (nothing written) when the inputs lie outside
    // buf or the result does not fit out; fewer than two inputs give no samples.
    static int32_t InterpolateWave(vb::ByteSpan buf, int64_t nFirst, int32_t k, std::span<uint8_t> out);

private:
    void InitConfigTable();
    bool Decode_V10(clsDevice& Device, vb::ByteSpan buf);
    bool Decode_V11(clsDevice& Device, vb::ByteSpan buf);
    bool Decode_V12(clsDevice& Device, vb::ByteSpan buf);

    std::array<uint8_t, 256> m_ConfigTable{};
    std::array<uint8_t, kScratchLen> m_Scratch{};
};

// The one decoder, created at start-up before the beds receive data.
extern clsRS485* gRS485;
