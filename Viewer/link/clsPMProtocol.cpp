/*
 * Decodes one package of a monitor's data second into the device's readings and waves. Decode
 * picks the package by its first byte and checks configuration, length and floats before anything
 * is written, then the decoder of that style takes its fields from fixed byte offsets. Waves are
 * resampled into the shared m_wave buffer and handed to their ring from there. A package refused
 * by the checks leaves a message in DevMsg; a Fault thrown later ends the decoding halfway.
 */
#include "Viewer/link/clsPMProtocol.h"

#include <cmath>
#include <cstring>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/PayloadReader.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

clsPMProtocol* gPMProtocol = nullptr;

namespace {

// A fault that ends the data second; the fields written before it stay.
struct Fault {
    QString sText;
};

struct Package {
    uint8_t nStyle;
    const char* sName;
    int32_t nMinLen;
    bool clsDevice::*bHave;
};

// nMinLen covers the last field its decoder reads: for MSpO2 the level at byte 272 takes 272 and
// 273, hence 274. A new row also needs its own case in Decode, whose default is NIBP.
constexpr Package kPackages[] = {
    {10, "ECG", 680, &clsDevice::bHaveECG},
    {13, "MSpO2", 274, &clsDevice::bHaveSpO2},
    {14, "Temp", 30, &clsDevice::bHaveECG},
    {12, "NIBP", 26, &clsDevice::bHaveNIBP},
};

constexpr uint8_t kMonitorType = 101;
constexpr uint8_t kProtocolVer = 0x10;
constexpr uint8_t kConfig = 28;  // MECG, MSpO2 and NIBP
// A reading equal to this counts as absent. The lead and SpO2 sensor states become 0 when both of
// their readings have it.
constexpr int32_t kInvalid = -1000;
constexpr int32_t kInvalidTemp = -1200;  // -100.0 degrees in the stored scale

using linkdec::Key;
using linkdec::Keys;

// Field readers; the package's length was checked before any of them runs.
class Fields {
public:
    explicit Fields(vb::ByteSpan buf) : m_buf(buf) {}
    // Low byte first: 0x2C, 0x01 is 0x012C = 300.
    [[nodiscard]] uint16_t U16(int32_t i) const {
        return static_cast<uint16_t>(m_buf[static_cast<size_t>(i)] |
                                     (m_buf[static_cast<size_t>(i) + 1] << 8));
    }
    [[nodiscard]] int16_t S16(int32_t i) const { return static_cast<int16_t>(U16(i)); }
    [[nodiscard]] float F32(int32_t i) const {
        float f = 0.0f;
        // Copied because the offset need not be aligned for a float; the bytes are taken in the
        // machine's own order.
        std::memcpy(&f, m_buf.data() + i, sizeof f);
        return f;
    }
    // An alarm field is a 16-bit signed number: a value above 32767 cannot be stored.
    [[nodiscard]] int16_t Alarm(int32_t i) const {
        const uint16_t u = U16(i);
        if (u > 32767) throw Fault{QStringLiteral("Overflow (alarm field at byte %1 is %2)").arg(i).arg(u)};
        return static_cast<int16_t>(u);
    }
    // Levels are sent the other way round: 1 is stored as 3, 3 as 1.
    [[nodiscard]] int16_t Level(int32_t i) const { return static_cast<int16_t>(4 - Alarm(i)); }
    [[nodiscard]] vb::ByteSpan Bytes() const { return m_buf; }

private:
    vb::ByteSpan m_buf;
};

// t degrees as tenths minus 200, held in single precision and rounded halves to even; false when
// the value is not a number or cannot be held.
bool StoredTemp(float t, int32_t& nOut) {
    if (!std::isfinite(t)) return false;
    // 37.0 gives 370 - 200 = 170, and -100.0 gives kInvalidTemp.
    const float v = t * 10.0f - 200.0f;
    // The product of a huge finite t can still be infinite; the limit of 2.0e9 keeps v inside
    // int32_t, whose highest value is 2147483647, so the cast below is defined.
    if (!std::isfinite(v) || std::fabs(v) > 2.0e9f) return false;
    nOut = static_cast<int32_t>(vb::RoundHalfEven(v));
    return true;
}

// Brings nCount received samples to nRate per second by stepping nCount / nRate through them: 256
// samples at a rate of 128 are read with a step of 2. A rate of 0 or less leaves the wave as it is
// and is no fault. buf is scratch space that the next call overwrites.
void Stage(clsWave& wave, const Fields& in, int32_t nStart, int32_t nCount, int32_t nRate,
           clsPMProtocol::WaveBuf& buf) {
    if (nRate <= 0) return;
    const auto fStep = static_cast<float>(static_cast<double>(nCount) / nRate);
    const int32_t n = clsPMProtocol::ResampleWave(in.Bytes(), nStart, nCount, fStep, buf);
    if (n < 0)
        throw Fault{QStringLiteral("Subscript out of range (wave of %1 samples per second)").arg(nRate)};
    // The ring takes its own rate of samples from the buffer, which must hold them.
    if (!wave.SetNewBuf(std::span<const uint8_t>(buf.data(), static_cast<size_t>(n))))
        throw Fault{QStringLiteral("Subscript out of range (wave ring of %1 samples per second)")
                        .arg(wave.nDataRate)};
}

// The waves come first, so a wave fault leaves the previous readings in place, while a bad alarm
// limit leaves new waves and readings beside older alarms.
void DecodeECG(clsDevice& d, const Fields& in, clsPMProtocol::WaveBuf& buf, bool bDebug) {
    clsRTNum& r = d.RTNum;
    Stage(d.ECGWave, in, 2, 256, conECGRate, buf);
    Stage(d.RespWave, in, 514, 128, conRESPRate, buf);
    r.nECGHR = in.S16(642);
    r.nRR = in.S16(644);
    r.fST1 = in.F32(646);
    r.fST2 = in.F32(650);
    r.nLeadName = in.U16(654);
    r.nLeadStatus = r.nECGHR != kInvalid || r.nRR != kInvalid ? 1 : 0;
    r.nECGHRAlarmUpper = in.Alarm(658);
    r.nECGHRAlarmLower = in.Alarm(660);
    r.nECGHRAlarmLevel = in.Level(662);
    r.nRRAlarmUpper = in.Alarm(664);
    r.nRRAlarmLower = in.Alarm(666);
    r.nRRAlarmLevel = in.Level(668);
    if (!bDebug) return;
    // Of the four decoders this one clears DevInfo and adds the identity keys, so the debug
    // listing begins anew with an ECG package.
    d.DevInfo.Clear();
    linkdec::IdentityKeys(d);
    Keys(d, {{"(Info)MonitorType", d.nMonitorType}, {"(Info)Config", d.nConfig}, {"(ECG)ECGHR", r.nECGHR}});
    Key(d, QStringLiteral("(ECG)ST1"), vb::FormatNumber(r.fST1, QStringLiteral("0.00")));
    Key(d, QStringLiteral("(ECG)ST2"), vb::FormatNumber(r.fST2, QStringLiteral("0.00")));
    Keys(d, {{"(ECG)RR", r.nRR},
             {"(ECG)LeadName", r.nLeadName},
             {"(ECG)LeadStatus", r.nLeadStatus},
             {"(ECG)ECGHRAlarmUpper", r.nECGHRAlarmUpper},
             {"(ECG)ECGHRAlarmLower", r.nECGHRAlarmLower},
             {"(ECG)ECGHRAlarmLevel", r.nECGHRAlarmLevel},
             {"(ECG)RRAlarmUpper", r.nRRAlarmUpper},
             {"(ECG)RRAlarmLower", r.nRRAlarmLower},
             {"(ECG)RRAlarmLevel", r.nRRAlarmLevel}});
}

void DecodeSpO2(clsDevice& d, const Fields& in, clsPMProtocol::WaveBuf& buf, bool bDebug) {
    clsRTNum& r = d.RTNum;
    Stage(d.PlethWave, in, 2, 256, conPlethRate, buf);
    r.nSpO2 = in.S16(258);
    r.nPR = in.S16(260);
    r.nSpO2Sensor = r.nSpO2 != kInvalid || r.nPR != kInvalid ? 1 : 0;
    r.nSpO2AlarmUpper = in.Alarm(262);
    r.nSpO2AlarmLower = in.Alarm(264);
    r.nSpO2AlarmLevel = in.Level(266);
    r.nPRAlarmUpper = in.Alarm(268);
    r.nPRAlarmLower = in.Alarm(270);
    r.nPRAlarmLevel = in.Level(272);
    if (!bDebug) return;
    Keys(d, {{"(SpO2)SpO2", r.nSpO2},
             {"(SpO2)PR", r.nPR},
             {"(SpO2)SpO2Sensor", r.nSpO2Sensor},
             {"(SpO2)SpO2AlarmUpper", r.nSpO2AlarmUpper},
             {"(SpO2)SpO2AlarmLower", r.nSpO2AlarmLower},
             {"(SpO2)SpO2AlarmLevel", r.nSpO2AlarmLevel},
             {"(SpO2)PRAlarmUpper", r.nPRAlarmUpper},
             {"(SpO2)PRAlarmLower", r.nPRAlarmLower},
             {"(SpO2)PRAlarmLevel", r.nPRAlarmLevel}});
}

void DecodeTemp(clsDevice& d, const Fields& in, int32_t nTemp1, int32_t nTemp2, bool bDebug) {
    clsRTNum& r = d.RTNum;
    r.nTemp1 = nTemp1;
    r.nTemp2 = nTemp2;
    r.nTemp1Sensor = r.nTemp1 != kInvalidTemp ? 1 : 0;
    r.nTemp2Sensor = r.nTemp2 != kInvalidTemp ? 1 : 0;
    // Limits get the same shift as the readings, so the two compare: 390 becomes 190, as does 39.0
    // degrees. Alarm gives 0 to 32767, so the difference fits int16_t.
    r.nTemp1AlarmUpper = static_cast<int16_t>(in.Alarm(14) - 200);
    r.nTemp1AlarmLower = static_cast<int16_t>(in.Alarm(16) - 200);
    r.nTemp1AlarmLevel = in.Level(18);
    r.nTemp2AlarmUpper = static_cast<int16_t>(in.Alarm(20) - 200);
    r.nTemp2AlarmLower = static_cast<int16_t>(in.Alarm(22) - 200);
    r.nTemp2AlarmLevel = in.Level(24);
    if (!bDebug) return;
    Keys(d, {{"(Temp)Temp1", r.nTemp1},
             {"(Temp)Temp2", r.nTemp2},
             {"(Temp)Temp1Sensor", r.nTemp1Sensor},
             {"(Temp)Temp2Sensor", r.nTemp2Sensor},
             {"(Temp)Temp1AlarmUpper", r.nTemp1AlarmUpper},
             {"(Temp)Temp1AlarmLower", r.nTemp1AlarmLower},
             {"(Temp)Temp1AlarmLevel", r.nTemp1AlarmLevel},
             {"(Temp)Temp2AlarmUpper", r.nTemp2AlarmUpper},
             {"(Temp)Temp2AlarmLower", r.nTemp2AlarmLower},
             {"(Temp)Temp2AlarmLevel", r.nTemp2AlarmLevel}});
}

// The package holds MAP, SYS and DIA in that order, for the readings and for the alarms.
void DecodeNIBP(clsDevice& d, const Fields& in, bool bDebug) {
    clsRTNum& r = d.RTNum;
    r.nNewMAP = in.S16(2);
    r.nNewSYS = in.S16(4);
    r.nNewDIA = in.S16(6);
    r.nMAPAlarmUpper = in.Alarm(8);
    r.nMAPAlarmLower = in.Alarm(10);
    r.nMAPAlarmLevel = in.Level(12);
    r.nSYSAlarmUpper = in.Alarm(14);
    r.nSYSAlarmLower = in.Alarm(16);
    r.nSYSAlarmLevel = in.Level(18);
    r.nDIAAlarmUpper = in.Alarm(20);
    r.nDIAAlarmLower = in.Alarm(22);
    r.nDIAAlarmLevel = in.Level(24);
    if (!bDebug) return;
    Keys(d, {{"(NIBP)SYS", r.nNewSYS},
             {"(NIBP)DIA", r.nNewDIA},
             {"(NIBP)MAP", r.nNewMAP},
             {"(NIBP)SYSAlarmUpper", r.nSYSAlarmUpper},
             {"(NIBP)SYSAlarmLower", r.nSYSAlarmLower},
             {"(NIBP)SYSAlarmLevel", r.nSYSAlarmLevel},
             {"(NIBP)DIAAlarmUpper", r.nDIAAlarmUpper},
             {"(NIBP)DIAAlarmLower", r.nDIAAlarmLower},
             {"(NIBP)DIAAlarmLevel", r.nDIAAlarmLevel},
             {"(NIBP)MAPAlarmUpper", r.nMAPAlarmUpper},
             {"(NIBP)MAPAlarmLower", r.nMAPAlarmLower},
             {"(NIBP)MAPAlarmLevel", r.nMAPAlarmLevel}});
}

}  // namespace

// Does not return false. bInitDevice is set last, so it keeps its former value if a setup call
// throws.
bool clsPMProtocol::InitDevice(clsDevice& Device) {
    Device.nProtocolVer = kProtocolVer;
    Device.nMonitorType = kMonitorType;
    Device.nConfig = kConfig;
    Device.sName = gDevName[kMonitorType];
    Device.GetConfig();
    Device.GetConfigString();
    Device.AlarmInit();
    Device.bInitDevice = true;
    return true;
}

// An empty buffer or an unknown style is passed over as true. False comes in two ways: the checks
// add a message to DevMsg and leave sFailure untouched, while a Fault sets sFailure (when not
// null) and adds no message.
bool clsPMProtocol::Decode(clsDevice& Device, vb::ByteSpan buf, QString* sFailure) {
    if (buf.empty()) return true;
    const Package* pkg = nullptr;
    for (const Package& p : kPackages)
        if (p.nStyle == buf[0]) pkg = &p;
    if (pkg == nullptr) return true;

    const QString sName = QLatin1String(pkg->sName);
    QString sMsg;
    int32_t nTemp1 = 0;
    int32_t nTemp2 = 0;
    const Fields in(buf);
    // The order counts: the length is tested before F32 reads, so an ECG package of 600 bytes is
    // refused before byte 646 is touched. The temperature test also fills nTemp1 and nTemp2.
    if (!(Device.*(pkg->bHave)))
        sMsg = sName + QStringLiteral(" package : Config no match");
    else if (buf.size() < static_cast<size_t>(pkg->nMinLen))
        sMsg = sName + QStringLiteral(" package : Subscript Overflow");
    // A value that is not a number would become an arbitrary reading once rounded or drawn.
    else if (pkg->nStyle == 10 && (!std::isfinite(in.F32(646)) || !std::isfinite(in.F32(650))))
        sMsg = sName + QStringLiteral(" package : Invalid value");
    else if (pkg->nStyle == 14 && (!StoredTemp(in.F32(2), nTemp1) || !StoredTemp(in.F32(6), nTemp2)))
        sMsg = sName + QStringLiteral(" package : Invalid value");

    if (sMsg.isEmpty()) {
        const bool bDebug = platform::Debugging();
        try {
            switch (pkg->nStyle) {
                case 10:
                    DecodeECG(Device, in, m_wave, bDebug);
                    break;
                case 13:
                    DecodeSpO2(Device, in, m_wave, bDebug);
                    break;
                case 14:
                    DecodeTemp(Device, in, nTemp1, nTemp2, bDebug);
                    break;
                default:
                    DecodeNIBP(Device, in, bDebug);
                    break;
            }
        } catch (const Fault& f) {
            if (sFailure != nullptr) *sFailure = f.sText;
            return false;
        }
        return true;
    }
    Device.DevMsg.Add(QStringLiteral("Device%1:clsPMProtocol.Decode").arg(Device.nDeviceNo), sMsg);
    return false;
}

int32_t clsPMProtocol::ResampleWave(vb::ByteSpan buf, int32_t nStart, int32_t nCount, float fStep,
                                    WaveBuf& dest) {
    float pos = 0.0f;
    int32_t i = 0;
    // An infinite or NaN position ends the loop before it is rounded. A step of 0 would not pass
    // nCount and ends with -1 once dest is full.
    while (std::isfinite(pos) && vb::RoundHalfEven(pos) <= nCount) {
        const double k = nStart + vb::RoundHalfEven(pos);
        if (i >= kWaveBufLen || k < 0 || k >= static_cast<double>(buf.size())) return -1;
        dest[static_cast<size_t>(i)] = buf[static_cast<size_t>(k)];
        // Added up in single precision; computing i * fStep instead could round to other samples
        // near a half.
        pos = pos + fStep;
        ++i;
    }
    return i;
}
