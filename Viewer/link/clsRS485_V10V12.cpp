// Versions 0x10 and 0x12 of the fetal-monitor protocol, beside 0x11. Version 0x10 has a 2-byte head,
// the monitor's type and status in an Info package, an unread second byte in every package, no AFM
// value and no package for the IP module. Version 0x12 is 0x11 with the respiration and pleth waves
// sent at half their rate (doubled here) and an ECG block of one byte per sample plus one.
#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/FetalPackages.h"
#include "Viewer/link/clsRS485.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"

namespace {

using fetalpkg::Package;
using fetalpkg::PackageError;
using fetalpkg::Payload;
using linkdec::Key;
using linkdec::Keys;

constexpr uint8_t kNoSample = 255;

// The Info package of version 0x10: the monitor type checked, then status and event bits.
void Info10(const Payload& c, int64_t p) {
    clsDevice& d = c.d;
    if (const uint8_t t = c.in[p + 2]; t != d.nMonitorType)
        throw PackageError{QStringLiteral("Info package : MonitorType no match(%1)").arg(t)};
    const uint8_t nStatus = c.in[p + 3];
    const uint8_t nEventBits = c.in[p + 4];
    fetalpkg::Status(d, nStatus);
    d.nEvent = static_cast<uint8_t>(d.nEvent | nEventBits);
    if (!c.bDebug) return;
    Keys(d, {{"(Info)MonitorType", d.nMonitorType},
             {"(Info)nPrintStatus", d.nPrintStatus},
             {"(Info)PrintError", d.nPrintError},
             {"(Info)AlarmStatus", d.nAlarmStatus},
             {"(Info)Event", d.nEvent}});
}

// Every other package of version 0x10 is the 0x11 one a byte later (byte p + 1 is not read); FMAP
// has no AFM value.
void FMAP10(const Payload& c, int64_t p) {
    fetalpkg::FMAPFields(c, p + 2, -1, p + 5);
}
void ECG10(const Payload& c, int64_t p) {
    fetalpkg::ECG11(c, p + 1);
}
void MSpO210(const Payload& c, int64_t p) {
    fetalpkg::MSpO211(c, p + 1);
}
void NIBP10(const Payload& c, int64_t p) {
    fetalpkg::NIBP11(c, p + 1);
}

// A wave sent at half of nRate samples from nFirst: half + 1 inputs (rounded, halves to even),
// doubled in the scratch buffer, one second staged.
void StageHalfRate(const Payload& c, clsWave& wave, int64_t nFirst, int32_t nRate) {
    const auto k = static_cast<int32_t>(vb::RoundHalfEven(nRate / 2.0 + 1));
    if (nRate < 0 || nRate > clsRS485::kScratchLen ||
        clsRS485::InterpolateWave(c.in.Bytes(), nFirst, k, c.scratch) < 0)
        throw linkdec::OutOfRange(nFirst + k, c.in.Bytes().size());
    fetalpkg::StageWave(wave, vb::ByteSpan(c.scratch.data(), static_cast<size_t>(nRate)), c.in);
}

void ECG12(const Payload& c, int64_t p) {
    const int32_t E = conECGRate;
    const int32_t R = conRESPRate;
    fetalpkg::StageWave(c.d.ECGWave, c.in.Span(p + 1, E), c.in);
    StageHalfRate(c, c.d.RespWave, p + E + 2, R);
    fetalpkg::ECGValues(c, static_cast<int64_t>(vb::RoundHalfEven(static_cast<double>(p) + E + R / 2.0 + 3)));
}

void MSpO212(const Payload& c, int64_t p) {
    const int32_t P = conPlethRate;
    StageHalfRate(c, c.d.PlethWave, p + 1, P);
    fetalpkg::SpO2Values(c, static_cast<int64_t>(vb::RoundHalfEven(static_cast<double>(p) + P / 2.0 + 2)));
}

}  // namespace

bool clsRS485::Decode_V10(clsDevice& Device, vb::ByteSpan buf) {
    const linkdec::PayloadReader in(buf);
    const Payload c{Device, in, platform::Debugging(), m_Scratch};
    const Package packages[] = {
        {1, "Info", nullptr, 5, Info10},
        {2, "FMAP", &clsDevice::bHaveFMAP, 6, FMAP10},
        {3, "ECG", &clsDevice::bHaveECG, 2.0 + 2.0 * conECGRate + conRESPRate + 5, ECG10},
        {4, "MSpO2", &clsDevice::bHaveSpO2, 2.0 + conPlethRate + 3, MSpO210},
        {5, "NIBP", &clsDevice::bHaveNIBP, 8, NIBP10},
    };
    return fetalpkg::Run(Device, "Decode_V10", [&] {
        if (const uint8_t b = in[0]; b != Device.nDeviceNo && Device.nDeviceNo != 255)
            throw PackageError{QStringLiteral("Head package : DeviceNo no match(%1)").arg(b)};
        // The version carries no bed number: the bed's own number stands for it.
        Device.nBedNo = static_cast<uint8_t>(Device.nDeviceNo);
        if (const uint8_t b = in[1]; b != Device.nProtocolVer)
            throw PackageError{
                QStringLiteral("Head package : Protocol version no match(%1)").arg(vb::Hex(b))};
        if (c.bDebug) linkdec::IdentityKeys(Device);
        fetalpkg::PackageLoop(c, 2, packages);
    });
}

bool clsRS485::Decode_V12(clsDevice& Device, vb::ByteSpan buf) {
    const linkdec::PayloadReader in(buf);
    const Payload c{Device, in, platform::Debugging(), m_Scratch};
    const Package packages[] = {
        {1, "FMAP", &clsDevice::bHaveFMAP, 6, fetalpkg::FMAP11},
        {2, "ECG", &clsDevice::bHaveECG, 1.0 + (conECGRate + 1.0) + (conRESPRate / 2.0 + 1) + 5, ECG12},
        {3, "MSpO2", &clsDevice::bHaveSpO2, 1.0 + (conPlethRate / 2.0 + 1) + 3, MSpO212},
        {4, "NIBP", &clsDevice::bHaveNIBP, 7, fetalpkg::NIBP11},
        {5, "FMIP", &clsDevice::bHaveFMIP, 4, fetalpkg::FMIP11},
    };
    return fetalpkg::Run(Device, "Decode_V12", [&] {
        fetalpkg::Head(c);
        fetalpkg::PackageLoop(c, 7, packages);
    });
}

int32_t clsRS485::InterpolateWave(vb::ByteSpan buf, int64_t nFirst, int32_t k, std::span<uint8_t> out) {
    if (k < 2) return 0;
    const int64_t nOut = 2 * static_cast<int64_t>(k) - 2;
    if (nFirst < 0 || nFirst + k > static_cast<int64_t>(buf.size()) ||
        nOut > static_cast<int64_t>(out.size()))
        return -1;
    const auto in = [&](int64_t i) { return buf[static_cast<size_t>(nFirst + i)]; };
    for (int64_t i = 0; i <= k - 2; ++i) out[static_cast<size_t>(2 * i)] = in(i);
    out[static_cast<size_t>(nOut - 1)] = in(k - 1);
    for (int64_t j = 1; j <= nOut - 3; j += 2) {
        const uint8_t a = out[static_cast<size_t>(j - 1)];
        const uint8_t b = out[static_cast<size_t>(j + 1)];
        out[static_cast<size_t>(j)] = a == kNoSample || b == kNoSample
                                          ? kNoSample
                                          : static_cast<uint8_t>(vb::RoundHalfEven((a + b) / 2.0));
    }
    return static_cast<int32_t>(nOut);
}
