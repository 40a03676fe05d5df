// Version 0x11 payloads: a 7-byte head checked against the identified monitor, then packages led by
// a style byte (fetal ultrasound and TOCO, maternal ECG, maternal SpO2, blood pressure, fetal direct
// ECG and intrauterine pressure), each written into the bed's current values and staged waves with
// the default alarm limits. The package loop and writers serve versions 0x10 and 0x12 as well.
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "Viewer/link/FetalPackages.h"
#include "Viewer/link/PayloadReader.h"
#include "Viewer/link/clsRS485.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace fetalpkg {

namespace {

using linkdec::Key;
using linkdec::Keys;
using linkdec::PayloadReader;

// The three defaults of an alarm setting into the bed's limits (the monitor sends none).
void Limits(int16_t& nUpper, int16_t& nLower, int16_t& nLevel, const clsAlarmSetting* setting) {
    // Without a setting the bed's limits keep their earlier values.
    if (setting == nullptr) return;
    nUpper = static_cast<int16_t>(setting->Upper.nDef);
    nLower = static_cast<int16_t>(setting->Lower.nDef);
    nLevel = static_cast<int16_t>(setting->Level.nDef);
}

}  // namespace

int32_t Bit(uint8_t b, int n) {
    return (b >> n) & 1;
}

// Bits 0 and 1 are single flags, and bits 2 and 3 form one number from 0 to 3. For example 0x0D
// gives print status 1, print error 0 and alarm status 3.
void Status(clsDevice& d, uint8_t nStatus) {
    d.nPrintStatus = Bit(nStatus, 0);
    d.nPrintError = Bit(nStatus, 1);
    d.nAlarmStatus = (nStatus >> 2) & 3;
}

// Throws when the wave refuses the samples, so the calling writer stops there and the values that
// follow its wave are not written.
void StageWave(clsWave& wave, vb::ByteSpan samples, const PayloadReader& in) {
    // The wave was sized from the same rate constant; a mismatch would read beyond the samples.
    if (!wave.SetNewBuf(samples))
        throw linkdec::OutOfRange(static_cast<int64_t>(samples.size()), in.Bytes().size());
}

// Takes byte positions because the versions lay the package out differently: iUS1 is the first of
// three consecutive value bytes, and a negative iAFM means the package has no such byte, which
// stores 255.
void FMAPFields(const Payload& c, int64_t iUS1, int64_t iAFM, int64_t iFlags) {
    clsDevice& d = c.d;
    const PayloadReader& in = c.in;
    clsRTNum& r = d.RTNum;
    r.nUS1 = in[iUS1];
    r.nUS2 = in[iUS1 + 1];
    r.nTOCO = in[iUS1 + 2];
    r.nAFM = iAFM < 0 ? 255 : in[iAFM];
    // For example 0x59 gives US1 quality 1, US2 quality 2, US1 cable 1, US2 cable 0 and TOCO cable
    // 1.
    const uint8_t f = in[iFlags];
    r.nUS1Quality = f & 3;
    r.nUS2Quality = (f >> 2) & 3;
    r.nUS1Cable = Bit(f, 4);
    r.nUS2Cable = Bit(f, 5);
    r.nTOCOCable = Bit(f, 6);
    // FMIP11 fills the same limits from the same setting, so the order of the two packages in a
    // payload does not matter to them.
    Limits(r.nFHRAlarmUpper, r.nFHRAlarmLower, r.nFHRAlarmLevel, gAlarmSetting_FHR);
    if (!c.bDebug) return;
    Keys(d, {{"(AP)US1", r.nUS1}, {"(AP)US2", r.nUS2}, {"(AP)TOCO", r.nTOCO}});
    if (iAFM >= 0) Key(d, QStringLiteral("(AP)AFM"), r.nAFM);
    Keys(d, {{"(AP)US1Quality", r.nUS1Quality},
             {"(AP)US2Quality", r.nUS2Quality},
             {"(AP)US1Cable", r.nUS1Cable},
             {"(AP)US2Cable", r.nUS2Cable},
             {"(AP)TOCOCable", r.nTOCOCable}});
}

// h is the first of five consecutive bytes behind the waves. The caller works it out, since the
// wave lengths differ by version.
void ECGValues(const Payload& c, int64_t h) {
    clsDevice& d = c.d;
    const PayloadReader& in = c.in;
    clsRTNum& r = d.RTNum;
    r.nECGHR = in[h];
    r.nRR = in[h + 1];
    r.nTemp1 = in[h + 2];
    r.nTemp2 = in[h + 3];
    // The low four bits are a number and the next three are flags: 0x32 gives lead name 2, lead
    // status 1, Temp1 sensor 1 and Temp2 sensor 0.
    const uint8_t f = in[h + 4];
    r.nLeadName = f & 15;
    r.nLeadStatus = Bit(f, 4);
    r.nTemp1Sensor = Bit(f, 5);
    r.nTemp2Sensor = Bit(f, 6);
    Limits(r.nECGHRAlarmUpper, r.nECGHRAlarmLower, r.nECGHRAlarmLevel, gAlarmSetting_MHR);
    Limits(r.nRRAlarmUpper, r.nRRAlarmLower, r.nRRAlarmLevel, gAlarmSetting_RR);
    Limits(r.nTemp1AlarmUpper, r.nTemp1AlarmLower, r.nTemp1AlarmLevel, gAlarmSetting_Temp1);
    Limits(r.nTemp2AlarmUpper, r.nTemp2AlarmLower, r.nTemp2AlarmLevel, gAlarmSetting_Temp2);
    if (!c.bDebug) return;
    Keys(d, {{"(ECG)ECGHR", r.nECGHR},
             {"(ECG)RR", r.nRR},
             {"(ECG)Temp1", r.nTemp1},
             {"(ECG)Temp2", r.nTemp2},
             {"(ECG)LeadName", r.nLeadName},
             {"(ECG)LeadStatus", r.nLeadStatus},
             {"(ECG)Temp1Sensor", r.nTemp1Sensor},
             {"(ECG)Temp2Sensor", r.nTemp2Sensor}});
}

void SpO2Values(const Payload& c, int64_t i) {
    clsDevice& d = c.d;
    const PayloadReader& in = c.in;
    clsRTNum& r = d.RTNum;
    r.nSpO2 = in[i];
    r.nPR = in[i + 1];
    r.nSpO2Sensor = Bit(in[i + 2], 0);
    Limits(r.nSpO2AlarmUpper, r.nSpO2AlarmLower, r.nSpO2AlarmLevel, gAlarmSetting_MSpO2);
    // The pulse rate has no setting of its own here. It takes the one ECGValues uses for the ECG
    // heart rate, so a change to that setting's defaults reaches both.
    Limits(r.nPRAlarmUpper, r.nPRAlarmLower, r.nPRAlarmLevel, gAlarmSetting_MHR);
    if (!c.bDebug) return;
    Keys(d, {{"(SpO2)SpO2", r.nSpO2}, {"(SpO2)PR", r.nPR}, {"(SpO2)SpO2Sensor", r.nSpO2Sensor}});
}

void FMAP11(const Payload& c, int64_t p) {
    FMAPFields(c, p + 1, p + 4, p + 5);
}

// p is the style byte. With E = 4 and R = 2, the ECG block fills p + 1 to p + 8, respiration p + 9
// and p + 10, and the values p + 11 to p + 15, 16 bytes in all as the package table computes.
// Version 0x10 passes p + 1 to skip its extra byte.
void ECG11(const Payload& c, int64_t p) {
    const int64_t E = conECGRate;
    const int64_t R = conRESPRate;
    // The ECG block has two bytes per sample and only the first of each pair is kept. This fails
    // when the block runs past the payload or E samples do not fit the scratch buffer.
    if (!clsRS485::ExtractWave(c.in.Bytes(), static_cast<int32_t>(p + 1), static_cast<int32_t>(2 * E),
                               c.scratch))
        throw linkdec::OutOfRange(E, c.scratch.size());
    StageWave(c.d.ECGWave, vb::ByteSpan(c.scratch.data(), static_cast<size_t>(E)), c.in);
    StageWave(c.d.RespWave, c.in.Span(p + 2 * E + 1, R), c.in);
    ECGValues(c, p + 2 * E + R + 1);
}

// With P = 4 the wave is p + 1 to p + 4 and the three value bytes start at p + 5.
void MSpO211(const Payload& c, int64_t p) {
    const int64_t P = conPlethRate;
    StageWave(c.d.PlethWave, c.in.Span(p + 1, P), c.in);
    SpO2Values(c, p + P + 1);
}

void NIBP11(const Payload& c, int64_t p) {
    clsDevice& d = c.d;
    clsRTNum& r = d.RTNum;
    // Three 16-bit values follow the style byte, hence the steps of two and the length of 7.
    r.nNewSYS = c.in.U16(p + 1);
    r.nNewDIA = c.in.U16(p + 3);
    r.nNewMAP = c.in.U16(p + 5);
    Limits(r.nSYSAlarmUpper, r.nSYSAlarmLower, r.nSYSAlarmLevel, gAlarmSetting_SYS);
    Limits(r.nDIAAlarmUpper, r.nDIAAlarmLower, r.nDIAAlarmLevel, gAlarmSetting_DIA);
    Limits(r.nMAPAlarmUpper, r.nMAPAlarmLower, r.nMAPAlarmLevel, gAlarmSetting_MAP);
    if (!c.bDebug) return;
    Keys(d, {{"(NIBP)SYS", r.nNewSYS}, {"(NIBP)DIA", r.nNewDIA}, {"(NIBP)MAP", r.nNewMAP}});
}

void FMIP11(const Payload& c, int64_t p) {
    clsDevice& d = c.d;
    clsRTNum& r = d.RTNum;
    r.nDECG = c.in[p + 1];
    r.nIUPTOCO = c.in[p + 2];
    // Bit 6 is not read. For example 0x26 gives quality 2, DECG cable 1, IUPTOCO cable 0 and lead
    // status 1.
    const uint8_t f = c.in[p + 3];
    r.nDECGQuality = f & 3;
    r.nDECGCable = Bit(f, 2);
    r.nIUPTOCOCable = Bit(f, 3);
    r.nDECGType = Bit(f, 4);
    r.nDECGLeadStatus = Bit(f, 5);
    r.nIUPTOCOType = Bit(f, 7);
    Limits(r.nFHRAlarmUpper, r.nFHRAlarmLower, r.nFHRAlarmLevel, gAlarmSetting_FHR);
    if (!c.bDebug) return;
    Keys(d, {{"(IP)DECG", r.nDECG},
             {"(IP)IUPTOCO", r.nIUPTOCO},
             {"(IP)DECGQuality", r.nDECGQuality},
             {"(IP)DECGCable", r.nDECGCable},
             {"(IP)IUPTOCOCable", r.nIUPTOCOCable},
             {"(IP)DECGType", r.nDECGType},
             {"(IP)DECGLeadStatus", r.nDECGLeadStatus},
             {"(IP)IUPTOCOType", r.nIUPTOCOType}});
}

// The four identity bytes are compared first, and a mismatch throws before any bed value changes.
// A bed number of 255 skips only the device number test.
void Head(const Payload& c) {
    clsDevice& Device = c.d;
    const PayloadReader& in = c.in;
    if (const uint8_t b = in[0]; b != Device.nDeviceNo && Device.nDeviceNo != 255)
        throw PackageError{QStringLiteral("Info package : DeviceNo no match(%1)").arg(b)};
    if (const uint8_t b = in[1]; b != Device.nProtocolVer)
        throw PackageError{QStringLiteral("Info package : Protocol version no match(%1)").arg(vb::Hex(b))};
    if (const uint8_t b = in[2]; b != Device.nMonitorType)
        throw PackageError{QStringLiteral("Info package : MonitorType no match(%1)").arg(b)};
    if (const uint8_t b = in[3]; b != Device.nConfig)
        throw PackageError{QStringLiteral("Info package : modular config no match(%1)").arg(vb::Hex(b))};
    // The head's bytes are all read before any is written, so a short head writes nothing.
    const uint8_t nBedNo = in[4];
    const uint8_t nStatus = in[5];
    const uint8_t nEventBits = in[6];
    Device.nBedNo = nBedNo;
    Status(Device, nStatus);
    // Event bits are merged, not replaced, so an event from an earlier payload stays set: 0x01
    // followed by 0x04 leaves 0x05.
    Device.nEvent = static_cast<uint8_t>(Device.nEvent | nEventBits);
    if (!c.bDebug) return;
    linkdec::IdentityKeys(Device);
    Keys(Device, {{"(Info)MonitorType", Device.nMonitorType},
                  {"(Info)Config", Device.nConfig},
                  {"(Info)BedNo", Device.nBedNo},
                  {"(Info)nPrintStatus", Device.nPrintStatus},
                  {"(Info)PrintError", Device.nPrintError},
                  {"(Info)AlarmStatus", Device.nAlarmStatus},
                  {"(Info)Event", Device.nEvent}});
}

// Walks the packages from p, the first style byte. Packages written before a fault stay written,
// since the loop does not undo them.
void PackageLoop(const Payload& c, int64_t p, std::span<const Package> packages) {
    const int64_t n = c.in.size();
    // A single byte left at the end is not taken as a package: with n = 14, a 6-byte package at 7
    // moves p to 13 and the loop ends.
    while (p < n - 1) {
        const uint8_t nStyle = c.in[p];
        const Package* pk = nullptr;
        for (const Package& k : packages)
            if (k.nStyle == nStyle) pk = &k;
        if (pk == nullptr)
            throw PackageError{
                QStringLiteral("unknown package : package style unrecognized(%1)").arg(nStyle)};
        // A null bHave marks a package that needs no module, such as Info in version 0x10.
        // Otherwise the bed must have the module.
        if (pk->bHave != nullptr && !(c.d.*(pk->bHave)))
            throw PackageError{QLatin1String(pk->sName) + QStringLiteral(" package : Config no match")};
        // The last byte must lie inside the payload; a fractional length is compared as it stands.
        if (!(pk->fLen >= 1) || !(static_cast<double>(p) + pk->fLen - 1 < static_cast<double>(n)))
            throw PackageError{QLatin1String(pk->sName) + QStringLiteral(" package : Subscript Overflow")};
        // The writer runs only after the length test, so a package cut short by the payload's end
        // writes nothing.
        pk->Write(c, p);
        // Version 0x12 lengths hold halved wave rates and may end in .5. Halves go to the even
        // number: a length of 12.5 moves p from 7 to 20, and from 8 also to 20. Since the length
        // is at least 1, p always advances.
        p = static_cast<int64_t>(vb::RoundHalfEven(static_cast<double>(p) + pk->fLen));
    }
}

void Log(clsDevice& d, const char* sDecoder, const QString& sMsg) {
    d.DevMsg.Add(QStringLiteral("Device%1:clsRS485.%2").arg(d.nDeviceNo).arg(QLatin1String(sDecoder)), sMsg);
}

}  // namespace fetalpkg

bool clsRS485::Decode_V11(clsDevice& Device, vb::ByteSpan buf) {
    using fetalpkg::Package;
    const linkdec::PayloadReader in(buf);
    const fetalpkg::Payload c{Device, in, platform::Debugging(), m_Scratch};
    // Each length counts the style byte and must agree with the offsets its writer reads, because
    // the loop uses it both for the bounds test and to find the next package.
    const Package packages[] = {
        {1, "FMAP", &clsDevice::bHaveFMAP, 6, fetalpkg::FMAP11},
        {2, "ECG", &clsDevice::bHaveECG, 1.0 + 2.0 * conECGRate + conRESPRate + 5, fetalpkg::ECG11},
        {3, "MSpO2", &clsDevice::bHaveSpO2, 1.0 + conPlethRate + 3, fetalpkg::MSpO211},
        {4, "NIBP", &clsDevice::bHaveNIBP, 7, fetalpkg::NIBP11},
        {5, "FMIP", &clsDevice::bHaveFMIP, 4, fetalpkg::FMIP11},
    };
    // Head must come first: it throws on a mismatch, so no package of another monitor is decoded.
    // The packages start at 7, just behind head bytes 0 to 6.
    return fetalpkg::Run(Device, "Decode_V11", [&] {
        fetalpkg::Head(c);
        fetalpkg::PackageLoop(c, 7, packages);
    });
}
