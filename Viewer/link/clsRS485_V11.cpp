// Version 0x11 payloads: a 7-byte head checked against the identified monitor, then packages led by
// a style byte (fetal ultrasound and TOCO, maternal ECG, maternal SpO2, blood pressure, fetal direct
// ECG and intrauterine pressure), each written into the bed's current values and staged waves with
// the default alarm limits.
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "Viewer/link/PayloadReader.h"
#include "Viewer/link/clsRS485.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

#include <initializer_list>
#include <utility>

namespace {

using linkdec::Key;
using linkdec::PayloadReader;

// A package failure: its message ends the payload.
struct PackageError {
    QString sMsg;
};

// The three defaults of an alarm setting into the bed's limits (the monitor sends none).
void Limits(int16_t& nUpper, int16_t& nLower, int16_t& nLevel, const clsAlarmSetting* setting) {
    if (setting == nullptr) return;
    nUpper = static_cast<int16_t>(setting->Upper.nDef);
    nLower = static_cast<int16_t>(setting->Lower.nDef);
    nLevel = static_cast<int16_t>(setting->Level.nDef);
}

// A package's debug keys with their values, in order.
void Keys(clsDevice& d, std::initializer_list<std::pair<const char*, int64_t>> keys) {
    for (const auto& [sKey, nValue] : keys) Key(d, QLatin1String(sKey), nValue);
}

int32_t Bit(uint8_t b, int n) {
    return (b >> n) & 1;
}

void StageWave(clsWave& wave, vb::ByteSpan samples, const PayloadReader& in) {
    // The wave was sized from the same rate constant; a mismatch would read beyond the samples.
    if (!wave.SetNewBuf(samples))
        throw linkdec::OutOfRange(static_cast<int64_t>(samples.size()), in.Bytes().size());
}

void FMAP(clsDevice& d, const PayloadReader& in, int64_t p, bool bDebug) {
    clsRTNum& r = d.RTNum;
    r.nUS1 = in[p + 1];
    r.nUS2 = in[p + 2];
    r.nTOCO = in[p + 3];
    r.nAFM = in[p + 4];
    const uint8_t f = in[p + 5];
    r.nUS1Quality = f & 3;
    r.nUS2Quality = (f >> 2) & 3;
    r.nUS1Cable = Bit(f, 4);
    r.nUS2Cable = Bit(f, 5);
    r.nTOCOCable = Bit(f, 6);
    Limits(r.nFHRAlarmUpper, r.nFHRAlarmLower, r.nFHRAlarmLevel, gAlarmSetting_FHR);
    if (!bDebug) return;
    Keys(d, {{"(AP)US1", r.nUS1},
             {"(AP)US2", r.nUS2},
             {"(AP)TOCO", r.nTOCO},
             {"(AP)AFM", r.nAFM},
             {"(AP)US1Quality", r.nUS1Quality},
             {"(AP)US2Quality", r.nUS2Quality},
             {"(AP)US1Cable", r.nUS1Cable},
             {"(AP)US2Cable", r.nUS2Cable},
             {"(AP)TOCOCable", r.nTOCOCable}});
}

void ECG(clsDevice& d, const PayloadReader& in, int64_t p, bool bDebug,
         std::array<uint8_t, clsRS485::kScratchLen>& scratch) {
    clsRTNum& r = d.RTNum;
    const int64_t E = conECGRate;
    const int64_t R = conRESPRate;
    if (!clsRS485::ExtractWave(in.Bytes(), static_cast<int32_t>(p + 1), static_cast<int32_t>(2 * E), scratch))
        throw linkdec::OutOfRange(E, scratch.size());
    StageWave(d.ECGWave, vb::ByteSpan(scratch.data(), static_cast<size_t>(E)), in);
    StageWave(d.RespWave, in.Span(p + 2 * E + 1, R), in);
    const int64_t h = p + 2 * E + R + 1;
    r.nECGHR = in[h];
    r.nRR = in[h + 1];
    r.nTemp1 = in[h + 2];
    r.nTemp2 = in[h + 3];
    const uint8_t f = in[h + 4];
    r.nLeadName = f & 15;
    r.nLeadStatus = Bit(f, 4);
    r.nTemp1Sensor = Bit(f, 5);
    r.nTemp2Sensor = Bit(f, 6);
    Limits(r.nECGHRAlarmUpper, r.nECGHRAlarmLower, r.nECGHRAlarmLevel, gAlarmSetting_MHR);
    Limits(r.nRRAlarmUpper, r.nRRAlarmLower, r.nRRAlarmLevel, gAlarmSetting_RR);
    Limits(r.nTemp1AlarmUpper, r.nTemp1AlarmLower, r.nTemp1AlarmLevel, gAlarmSetting_Temp1);
    Limits(r.nTemp2AlarmUpper, r.nTemp2AlarmLower, r.nTemp2AlarmLevel, gAlarmSetting_Temp2);
    if (!bDebug) return;
    Keys(d, {{"(ECG)ECGHR", r.nECGHR},
             {"(ECG)RR", r.nRR},
             {"(ECG)Temp1", r.nTemp1},
             {"(ECG)Temp2", r.nTemp2},
             {"(ECG)LeadName", r.nLeadName},
             {"(ECG)LeadStatus", r.nLeadStatus},
             {"(ECG)Temp1Sensor", r.nTemp1Sensor},
             {"(ECG)Temp2Sensor", r.nTemp2Sensor}});
}

void MSpO2(clsDevice& d, const PayloadReader& in, int64_t p, bool bDebug) {
    clsRTNum& r = d.RTNum;
    const int64_t P = conPlethRate;
    StageWave(d.PlethWave, in.Span(p + 1, P), in);
    r.nSpO2 = in[p + P + 1];
    r.nPR = in[p + P + 2];
    r.nSpO2Sensor = Bit(in[p + P + 3], 0);
    Limits(r.nSpO2AlarmUpper, r.nSpO2AlarmLower, r.nSpO2AlarmLevel, gAlarmSetting_MSpO2);
    Limits(r.nPRAlarmUpper, r.nPRAlarmLower, r.nPRAlarmLevel, gAlarmSetting_MHR);
    if (!bDebug) return;
    Keys(d, {{"(SpO2)SpO2", r.nSpO2}, {"(SpO2)PR", r.nPR}, {"(SpO2)SpO2Sensor", r.nSpO2Sensor}});
}

void NIBP(clsDevice& d, const PayloadReader& in, int64_t p, bool bDebug) {
    clsRTNum& r = d.RTNum;
    r.nNewSYS = in.U16(p + 1);
    r.nNewDIA = in.U16(p + 3);
    r.nNewMAP = in.U16(p + 5);
    Limits(r.nSYSAlarmUpper, r.nSYSAlarmLower, r.nSYSAlarmLevel, gAlarmSetting_SYS);
    Limits(r.nDIAAlarmUpper, r.nDIAAlarmLower, r.nDIAAlarmLevel, gAlarmSetting_DIA);
    Limits(r.nMAPAlarmUpper, r.nMAPAlarmLower, r.nMAPAlarmLevel, gAlarmSetting_MAP);
    if (!bDebug) return;
    Keys(d, {{"(NIBP)SYS", r.nNewSYS}, {"(NIBP)DIA", r.nNewDIA}, {"(NIBP)MAP", r.nNewMAP}});
}

void FMIP(clsDevice& d, const PayloadReader& in, int64_t p, bool bDebug) {
    clsRTNum& r = d.RTNum;
    r.nDECG = in[p + 1];
    r.nIUPTOCO = in[p + 2];
    const uint8_t f = in[p + 3];
    r.nDECGQuality = f & 3;
    r.nDECGCable = Bit(f, 2);
    r.nIUPTOCOCable = Bit(f, 3);
    r.nDECGType = Bit(f, 4);
    r.nDECGLeadStatus = Bit(f, 5);
    r.nIUPTOCOType = Bit(f, 7);
    Limits(r.nFHRAlarmUpper, r.nFHRAlarmLower, r.nFHRAlarmLevel, gAlarmSetting_FHR);
    if (!bDebug) return;
    Keys(d, {{"(IP)DECG", r.nDECG},
             {"(IP)IUPTOCO", r.nIUPTOCO},
             {"(IP)DECGQuality", r.nDECGQuality},
             {"(IP)DECGCable", r.nDECGCable},
             {"(IP)IUPTOCOCable", r.nIUPTOCOCable},
             {"(IP)DECGType", r.nDECGType},
             {"(IP)DECGLeadStatus", r.nDECGLeadStatus},
             {"(IP)IUPTOCOType", r.nIUPTOCOType}});
}

void HeadKeys(clsDevice& d) {
    Key(d, QStringLiteral("(Info)DeviceNo"), d.nDeviceNo);
    Key(d, QStringLiteral("(Info)DecodeTime"), vb::GeneralDate(mdlFunLib::Now()));
    Key(d, QStringLiteral("(Info)HostIP"), d.sHostIP);
    Keys(d, {{"(Info)ProtocolVer", d.nProtocolVer},
             {"(Info)MonitorType", d.nMonitorType},
             {"(Info)Config", d.nConfig},
             {"(Info)BedNo", d.nBedNo},
             {"(Info)nPrintStatus", d.nPrintStatus},
             {"(Info)PrintError", d.nPrintError},
             {"(Info)AlarmStatus", d.nAlarmStatus},
             {"(Info)Event", d.nEvent}});
}

}  // namespace

bool clsRS485::Decode_V11(clsDevice& Device, vb::ByteSpan buf) {
    QString sMsg;
    const PayloadReader in(buf);
    try {
        if (const uint8_t b = in[0]; b != Device.nDeviceNo && Device.nDeviceNo != 255)
            throw PackageError{QStringLiteral("Info package : DeviceNo no match(%1)").arg(b)};
        if (const uint8_t b = in[1]; b != Device.nProtocolVer)
            throw PackageError{
                QStringLiteral("Info package : Protocol version no match(%1)").arg(vb::Hex(b))};
        if (const uint8_t b = in[2]; b != Device.nMonitorType)
            throw PackageError{QStringLiteral("Info package : MonitorType no match(%1)").arg(b)};
        if (const uint8_t b = in[3]; b != Device.nConfig)
            throw PackageError{QStringLiteral("Info package : modular config no match(%1)").arg(vb::Hex(b))};
        // The head's bytes are all read before any is written, so a short head writes nothing.
        const uint8_t nBedNo = in[4];
        const uint8_t nStatus = in[5];
        const uint8_t nEventBits = in[6];
        Device.nBedNo = nBedNo;
        Device.nPrintStatus = Bit(nStatus, 0);
        Device.nPrintError = Bit(nStatus, 1);
        Device.nAlarmStatus = (nStatus >> 2) & 3;
        Device.nEvent = static_cast<uint8_t>(Device.nEvent | nEventBits);
        const bool bDebug = platform::Debugging();
        if (bDebug) HeadKeys(Device);

        const int64_t n = in.size();
        int64_t p = 7;
        while (p < n - 1) {
            const uint8_t nStyle = in[p];
            struct Package {
                const char* sName;
                bool bHave;
                int64_t nLen;
            };
            Package pk{};
            switch (nStyle) {
                case 1:
                    pk = {"FMAP", Device.bHaveFMAP, 6};
                    break;
                case 2:
                    pk = {"ECG", Device.bHaveECG, 1 + 2 * int64_t{conECGRate} + conRESPRate + 5};
                    break;
                case 3:
                    pk = {"MSpO2", Device.bHaveSpO2, 1 + int64_t{conPlethRate} + 3};
                    break;
                case 4:
                    pk = {"NIBP", Device.bHaveNIBP, 7};
                    break;
                case 5:
                    pk = {"FMIP", Device.bHaveFMIP, 4};
                    break;
                default:
                    throw PackageError{
                        QStringLiteral("unknown package : package style unrecognized(%1)").arg(nStyle)};
            }
            if (!pk.bHave)
                throw PackageError{QLatin1String(pk.sName) + QStringLiteral(" package : Config no match")};
            if (pk.nLen < 1 || p + pk.nLen - 1 >= n)
                throw PackageError{QLatin1String(pk.sName) + QStringLiteral(" package : Subscript Overflow")};
            switch (nStyle) {
                case 1:
                    FMAP(Device, in, p, bDebug);
                    break;
                case 2:
                    ECG(Device, in, p, bDebug, m_Scratch);
                    break;
                case 3:
                    MSpO2(Device, in, p, bDebug);
                    break;
                case 4:
                    NIBP(Device, in, p, bDebug);
                    break;
                default:
                    FMIP(Device, in, p, bDebug);
                    break;
            }
            p += pk.nLen;
        }
    } catch (const PackageError& e) {
        sMsg = e.sMsg;
    } catch (const linkdec::OutOfRange& e) {
        sMsg = e.Description();
    }
    if (sMsg.isEmpty()) return true;
    Device.DevMsg.Add(QStringLiteral("Device%1:clsRS485.Decode_V11").arg(Device.nDeviceNo), sMsg);
    return false;
}
