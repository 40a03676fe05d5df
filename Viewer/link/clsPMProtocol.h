#pragma once
// The maternal-monitor protocol: one package per inner frame (ECG with the ECG and respiration
// waves, SpO2 with the plethysmogram, two temperatures, or the last blood pressure), each with the
// alarm limits and levels set on the monitor. Decoded into the bed's current values and staged
// wave seconds. Pure: bytes in, bed values and the bed's messages out; it keeps no state between
// packages apart from its resampling buffer.
#include <QString>
#include <array>
#include <cstdint>

#include "common/vb/Bytes.h"

class clsDevice;

class clsPMProtocol {
public:
    // Samples the resampling buffer holds: a wave rate above 1024 cannot be served.
    static constexpr int32_t kWaveBufLen = 1025;
    using WaveBuf = std::array<uint8_t, kWaveBufLen>;

    // The first maternal frame of an unlinked bed: the monitor's identity and modules are set.
    bool InitDevice(clsDevice& Device);
    // One package into the bed; false when it gave a message (logged in the bed's ring). A fault
    // that ends the whole data second (an alarm field beyond 16 bits, a wave rate beyond the
    // buffer) is also false and is described in *sFailure; the fields before it stay written.
    bool Decode(clsDevice& Device, vb::ByteSpan buf, QString* sFailure = nullptr);

    // Nearest-sample resampling of buf[nStart ..] with fStep source bytes per sample while the
    // position stays within nCount: rate + 1 samples for fStep = nCount / rate. The number of
    // samples written, or -1 when a sample lies outside buf or the destination.
    static int32_t ResampleWave(vb::ByteSpan buf, int32_t nStart, int32_t nCount, float fStep, WaveBuf& dest);

private:
    WaveBuf m_wave{};
};

// The one decoder, created at start-up before the beds receive data.
extern clsPMProtocol* gPMProtocol;
