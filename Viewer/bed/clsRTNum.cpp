/*
 * Turns a bed's raw readings into the values that are displayed, averaged and judged for alarms.
 * CheckData runs the steps in a fixed order: the fetal and maternal derivations fix the raw
 * members in place and choose a source for nFHR2, nUA and nHR, then the blood pressure is compared
 * with the last accepted one, then the monitor's limits go to the alarms according to the source
 * just chosen. Only after that do the results enter the averaging rings, which share one position.
 * InitValue has to come first, because the device number names the settings section that the
 * pressure is kept in.
 */
#include "Viewer/bed/clsRTNum.h"

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

const QString kApp = QStringLiteral("Calvora");

// The value when its descriptor's range holds it, else 255. Without the descriptor list (a bare
// test) a value passes when it fits a byte.
int32_t Fix(const char* sKey, int32_t nValue) {
    const clsBioValue* d = gBioValueList != nullptr ? gBioValueList->Item(sKey) : nullptr;
    const int32_t v = d != nullptr ? d->FixValue(nValue) : nValue;
    // A range widened past 254 in const.cfg must not let a value wrap in its byte.
    return v >= 0 && v < 255 ? v : 255;
}

// The narrowing loses nothing, since Fix returns 0 to 254 or 255: a reading of 300 gives 255, not
// the 44 a plain cast would leave.
uint8_t FixByte(const char* sKey, int32_t nValue) {
    return static_cast<uint8_t>(Fix(sKey, nValue));
}

}  // namespace

clsRTNum::clsRTNum() {
    // Reset does not touch the source and lead choices, so they outlast a silence; their starting
    // values are set here.
    Reset();
    nFHR2Source = 1;
    nUASource = 1;
    nLeadName = 1;
    nHRSource = 1;
}

// The presence flags stay, so a channel once present is still judged after a Reset, now without a
// value. nOldSYS, nOldDIA and nOldMAP stay too, so the same pressure repeated afterwards is not
// accepted as a new one.
void clsRTNum::Reset() {
    nFHR1 = nFHR2 = nUA = nAFM = 255;
    nHR = nRR = nTemp1 = nTemp2 = nSpO2 = 255;
    nSYS = nDIA = nMAP = 255;
    nUS1 = nUS2 = nTOCO = nDECG = nIUPTOCO = 255;
    nECGHR = nPR = 255;
    for (int32_t* s :
         {&nFHR1Quality, &nFHR2Quality, &nFHR1Sensor, &nFHR2Sensor, &nUASensor, &nHRSensor, &nLeadStatus,
          &nTemp1Sensor, &nTemp2Sensor, &nSpO2Sensor, &nUS1Quality, &nUS2Quality, &nUS1Cable, &nUS2Cable,
          &nTOCOCable, &nDECGQuality, &nDECGCable, &nDECGLeadStatus, &nIUPTOCOCable})
        *s = -1;
    nDECGType = 0;
    nIUPTOCOType = 0;
    tNIBPCheck = vb::kNullDate;
    for (AvgRing* r : {&HRAvgBuf, &RRAvgBuf, &Temp1AvgBuf, &Temp2AvgBuf, &SpO2AvgBuf}) r->fill(255);
    nAvgPos = 0;
    SOVFHR1FHR2.Reset();
    SOVFHR1MHR.Reset();
    SOVFHR2MHR.Reset();
    // With -1 the silence check in TaskRun is off until CheckData stamps a new tick, so one
    // silence causes one Reset.
    tLastData = -1;
}

// Each clsExist keeps its private run count: a channel whose run already stands at 3 is present
// again at its next value, while one at 0 needs three.
void clsRTNum::ResetExistFlag() {
    for (clsExist* e : {&US1Exist, &US2Exist, &TOCOIUPExist, &AFMExist, &DECGExist, &ECGHRExist, &RRExist,
                        &Temp1Exist, &Temp2Exist, &SpO2Exist, &PRExist, &NIBPExist})
        e->nExist = 0;
}

QString clsRTNum::SettingsSection() const {
    return QStringLiteral("Dev") + QString::number(nDeviceNo);
}

void clsRTNum::InitValue(int32_t nDeviceNewNo) {
    // Set before anything is read, because SettingsSection builds its name from it.
    nDeviceNo = nDeviceNewNo;
    const QString sSection = SettingsSection();
    // These three are the base CheckNIBP compares with. A monitor that still repeats its last
    // measurement after a restart therefore does not produce a new one.
    nOldSYS = vb::ValLong(mdlFunLib::MyGetSetting(kApp, sSection, QStringLiteral("nOldSYS"), "255"));
    nOldDIA = vb::ValLong(mdlFunLib::MyGetSetting(kApp, sSection, QStringLiteral("nOldDIA"), "255"));
    nOldMAP = vb::ValLong(mdlFunLib::MyGetSetting(kApp, sSection, QStringLiteral("nOldMAP"), "255"));
    const vb::Date tNow = mdlFunLib::Now();
    const QString sCheck =
        mdlFunLib::MyGetSetting(kApp, sSection, QStringLiteral("tNIBPCheck"), mdlFunLib::DateTimeToStr(tNow));
    // A damaged stored time counts as the present one, as a missing key does.
    if (!vb::ParseIsoDate(sCheck.trimmed(), &tNIBPCheck)) tNIBPCheck = tNow;
}

void clsRTNum::DeriveFetal() {
    nUS1 = FixByte("FHR1", nUS1);
    nUS2 = FixByte("FHR2", nUS2);
    nTOCO = FixByte("UA", nTOCO);
    nAFM = FixByte("AFM", nAFM);
    // Folded before the copies below are made, so nFHR1Quality and nFHR2Quality receive 1 for a 3.
    for (int32_t* q : {&nUS1Quality, &nUS2Quality, &nDECGQuality})
        if (*q == 3) *q = 1;
    // Every state but 1 blanks the value, the unreported -1 included. nAFM hangs on this cable as
    // well.
    if (nUS1Cable != 1) {
        nUS1 = 255;
        nUS1Quality = -1;
        nAFM = 255;
    }
    if (nUS2Cable != 1) {
        nUS2 = 255;
        nUS2Quality = -1;
    }
    if (nTOCOCable != 1) nTOCO = 255;
    nDECG = FixByte("FHR2", nDECG);
    nIUPTOCO = FixByte("UA", nIUPTOCO);
    if (nDECGCable != 1) nDECGLeadStatus = -1;
    // The value needs both cable and lead at 1.
    if (nDECGCable != 1 || nDECGLeadStatus != 1) {
        nDECG = 255;
        nDECGQuality = -1;
    }
    if (nIUPTOCOCable != 1) nIUPTOCO = 255;

    nFHR1 = nUS1;
    nFHR1Quality = nUS1Quality;
    nFHR1Sensor = nUS1Cable;
    // The cable alone decides who owns the second channel, not whether a value is there. With
    // nDECGCable 1, nDECGLeadStatus 0 and nUS2 140, nFHR2 becomes 255 and does not fall back to
    // 140. The US2 members are cleared so that they take no further part in presence.
    if (nDECGCable == 1) {
        nFHR2 = nDECG;
        nFHR2Quality = nDECGQuality;
        nFHR2Sensor = nDECGCable;
        nFHR2Source = nDECGType == 0 ? 2 : 3;
        nUS2Cable = -1;
        nUS2Quality = -1;
        nUS2 = 255;
    } else {
        nFHR2 = nUS2;
        nFHR2Quality = nUS2Quality;
        nFHR2Sensor = nUS2Cable;
        nFHR2Source = 1;
    }
    if (bIPExist) {
        nUA = nIUPTOCO;
        nUASensor = nIUPTOCOCable;
        // While the cable is not at 1 the last source stands, so TaskRun goes on feeding the cable
        // alarm it fed before.
        if (nIUPTOCOCable == 1) nUASource = nIUPTOCOType == 0 ? 1 : 2;
    } else {
        nUA = nTOCO;
        nUASensor = nTOCOCable;
        nUASource = 1;
    }
}

void clsRTNum::DeriveMaternal() {
    nECGHR = Fix("MHR", nECGHR);
    nRR = Fix("RR", nRR);
    // A name of 12 becomes 2, and a later pass over the same member leaves 2 alone.
    if (nLeadName >= 10) nLeadName -= 10;
    // Only a reported 0 blanks the values; -1 lets them through, unlike the fetal cable tests.
    if (nLeadStatus == 0) {
        nECGHR = 255;
        nRR = 255;
    }
    nSpO2 = Fix("MSpO2", nSpO2);
    // Fixed by the same range as nECGHR, because either may become nHR.
    nPR = Fix("MHR", nPR);
    if (nSpO2Sensor == 0) {
        nSpO2 = 255;
        nPR = 255;
    }
    // gMOMAttr->nHRSource is the wish, the member nHRSource the outcome. The other source is used
    // only when it has a value and the preferred one has none; with both at 255 the preferred one
    // stays, so nHRSensor still tells its state. Example: wish 0, nECGHR 255, nPR 82 gives nHR 82
    // and nHRSource 2.
    const bool bPreferECG = gMOMAttr == nullptr || gMOMAttr->nHRSource == 0;
    const int32_t nPreferred = bPreferECG ? nECGHR : nPR;
    const int32_t nOther = bPreferECG ? nPR : nECGHR;
    const bool bTakeECG = (nPreferred == 255 && nOther != 255) ? !bPreferECG : bPreferECG;
    if (bTakeECG) {
        nHR = nECGHR;
        nHRSensor = nLeadStatus;
        nHRSource = 1;
    } else {
        nHR = nPR;
        nHRSensor = nSpO2Sensor;
        nHRSource = 2;
    }
    nTemp1 = Fix("Temp1", nTemp1);
    nTemp2 = Fix("Temp2", nTemp2);
    if (nTemp1Sensor == 0) nTemp1 = 255;
    if (nTemp2Sensor == 0) nTemp2 = 255;
}

void clsRTNum::CheckNIBP() {
    nNewSYS = Fix("SYS", nNewSYS);
    nNewDIA = Fix("DIA", nNewDIA);
    nNewMAP = Fix("MAP", nNewMAP);
    // One differing number is enough, but all three must be present. After 120/80/93, the same
    // triple is ignored, 120/80/94 is accepted and 118/255/90 is not.
    bNewNIBP = (nNewSYS != nOldSYS || nNewDIA != nOldDIA || nNewMAP != nOldMAP) && nNewSYS != 255 &&
               nNewDIA != 255 && nNewMAP != 255;
    if (!bNewNIBP) return;
    tNIBPCheck = mdlFunLib::Now();
    nSYS = static_cast<uint8_t>(nNewSYS);
    nDIA = static_cast<uint8_t>(nNewDIA);
    nMAP = static_cast<uint8_t>(nNewMAP);
    nOldSYS = nNewSYS;
    nOldDIA = nNewDIA;
    nOldMAP = nNewMAP;
    // Stored at once, so that InitValue finds the accepted triple and its time at the next start.
    const QString sSection = SettingsSection();
    mdlFunLib::MySaveSetting(kApp, sSection, QStringLiteral("tNIBPCheck"),
                             mdlFunLib::DateTimeToStr(tNIBPCheck));
    mdlFunLib::MySaveSetting(kApp, sSection, QStringLiteral("nOldSYS"), QString::number(nOldSYS));
    mdlFunLib::MySaveSetting(kApp, sSection, QStringLiteral("nOldDIA"), QString::number(nOldDIA));
    mdlFunLib::MySaveSetting(kApp, sSection, QStringLiteral("nOldMAP"), QString::number(nOldMAP));
}

void clsRTNum::CopyMonitorLimits() {
    // A nonzero nTovraAlarmSelf leaves the limits already in the alarms untouched.
    if (gAppAttr == nullptr || gAppAttr->nTovraAlarmSelf != 0 || AlarmList == nullptr) return;
    const auto set = [this](const char* sKey, int16_t nUpper, int16_t nLower, int16_t nLevel, int32_t nMin,
                            int32_t nMax) {
        clsAlarm* a = AlarmList->Item(sKey);
        if (a == nullptr) return;
        // Limits are held to the parameter's range and the level to 1 to 3, so a level of 0
        // arrives as 1.
        a->nUpper = mdlFunLib::LimitVar<int32_t>(nUpper, nMin, nMax);
        a->nLower = mdlFunLib::LimitVar<int32_t>(nLower, nMin, nMax);
        a->nLevel = mdlFunLib::LimitVar<int32_t>(nLevel, 1, 3);
    };
    set("FHR1", nFHRAlarmUpper, nFHRAlarmLower, nFHRAlarmLevel, conMinFHR, conMaxFHR);
    set("FHR2", nFHRAlarmUpper, nFHRAlarmLower, nFHRAlarmLevel, conMinFHR, conMaxFHR);
    // DeriveMaternal has set nHRSource in this same pass, so the limits belong to the source nHR
    // came from.
    if (nHRSource == 1)
        set("MHR", nECGHRAlarmUpper, nECGHRAlarmLower, nECGHRAlarmLevel, conMinHR, conMaxHR);
    else
        set("MHR", nPRAlarmUpper, nPRAlarmLower, nPRAlarmLevel, conMinHR, conMaxHR);
    set("MSpO2", nSpO2AlarmUpper, nSpO2AlarmLower, nSpO2AlarmLevel, conMinSpO2, conMaxSpO2);
    set("RR", nRRAlarmUpper, nRRAlarmLower, nRRAlarmLevel, conMinRR, conMaxRR);
    if (bDualTemp) {
        set("Temp1", nTemp1AlarmUpper, nTemp1AlarmLower, nTemp1AlarmLevel, conMinTemp, conMaxTemp);
        set("Temp2", nTemp2AlarmUpper, nTemp2AlarmLower, nTemp2AlarmLevel, conMinTemp, conMaxTemp);
    } else {
        set("Temp", nTemp1AlarmUpper, nTemp1AlarmLower, nTemp1AlarmLevel, conMinTemp, conMaxTemp);
    }
    set("SYS", nSYSAlarmUpper, nSYSAlarmLower, nSYSAlarmLevel, conMinSYS, conMaxSYS);
    set("DIA", nDIAAlarmUpper, nDIAAlarmLower, nDIAAlarmLevel, conMinDIA, conMaxDIA);
    set("MAP", nMAPAlarmUpper, nMAPAlarmLower, nMAPAlarmLevel, conMinMAP, conMaxMAP);
}

void clsRTNum::CheckData() {
    DeriveFetal();
    DeriveMaternal();
    CheckNIBP();
    CopyMonitorLimits();
    // One index means the same second in all five rings. The casts below are lossless because
    // DeriveMaternal has left these values within 0 to 255.
    const auto pos = static_cast<size_t>(nAvgPos);
    HRAvgBuf[pos] = static_cast<uint8_t>(nHR);
    RRAvgBuf[pos] = static_cast<uint8_t>(nRR);
    Temp1AvgBuf[pos] = static_cast<uint8_t>(nTemp1);
    Temp2AvgBuf[pos] = static_cast<uint8_t>(nTemp2);
    SpO2AvgBuf[pos] = static_cast<uint8_t>(nSpO2);
    nAvgPos = (nAvgPos + 1) % 60;
    tLastData = mdlFunLib::TickCount();
}

uint8_t clsRTNum::BufAvg(const AvgRing& ring) {
    int32_t nSum = 0;
    int32_t nCount = 0;
    for (uint8_t v : ring) {
        if (v == 255) continue;
        nSum += v;
        ++nCount;
    }
    if (nCount == 0) return 255;
    // 120 and 121 average 120.5 and give 120; 121 and 122 average 121.5 and give 122.
    return static_cast<uint8_t>(vb::CLng(static_cast<double>(nSum) / nCount));
}
