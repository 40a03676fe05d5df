// The per-second judgement of a bed's current values: presence, the reset after silence, the
// alarms of present channels and the coincidence of heart-rate channels.
#include "Viewer/bed/BedAlarmTable.h"
#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsRTNum.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "common/funlib/Tick.h"

namespace {

// The setting's default upper, lower and level into three monitor-limit members.
void TakeDefaults(const clsAlarmSetting* s, int16_t& nUpper, int16_t& nLower, int16_t& nLevel) {
    // Without a setting the members keep what they had.
    if (s == nullptr) return;
    nUpper = static_cast<int16_t>(s->Upper.nDef);
    nLower = static_cast<int16_t>(s->Lower.nDef);
    nLevel = static_cast<int16_t>(s->Level.nDef);
}

}  // namespace

// The pointer is kept and used by later TaskRun and CheckData calls, so the set must stay alive
// until another call replaces it; null switches the alarms off. bDualTemp must be settled
// beforehand, as it decides which temperature alarms are built.
void clsRTNum::InitAlarm(cltAlarm* NewAlarmList) {
    AlarmList = NewAlarmList;
    if (AlarmList != nullptr) mdlBedAlarm::BuildAlarms(*AlarmList, bDualTemp);
    TakeDefaults(gAlarmSetting_FHR, nFHRAlarmUpper, nFHRAlarmLower, nFHRAlarmLevel);
    TakeDefaults(gAlarmSetting_MHR, nECGHRAlarmUpper, nECGHRAlarmLower, nECGHRAlarmLevel);
    TakeDefaults(gAlarmSetting_RR, nRRAlarmUpper, nRRAlarmLower, nRRAlarmLevel);
    TakeDefaults(gAlarmSetting_MSpO2, nSpO2AlarmUpper, nSpO2AlarmLower, nSpO2AlarmLevel);
    // ECG and pulse limits start from the same setting, since both serve the single MHR alarm.
    TakeDefaults(gAlarmSetting_MHR, nPRAlarmUpper, nPRAlarmLower, nPRAlarmLevel);
    TakeDefaults(gAlarmSetting_Temp1, nTemp1AlarmUpper, nTemp1AlarmLower, nTemp1AlarmLevel);
    TakeDefaults(gAlarmSetting_Temp2, nTemp2AlarmUpper, nTemp2AlarmLower, nTemp2AlarmLevel);
    TakeDefaults(gAlarmSetting_SYS, nSYSAlarmUpper, nSYSAlarmLower, nSYSAlarmLevel);
    TakeDefaults(gAlarmSetting_DIA, nDIAAlarmUpper, nDIAAlarmLower, nDIAAlarmLevel);
    TakeDefaults(gAlarmSetting_MAP, nMAPAlarmUpper, nMAPAlarmLower, nMAPAlarmLevel);
}

// An alarm the set does not hold (no set yet, or one built for the other temperature count) is
// passed over.
void clsRTNum::FeedAlarm(const char* sKey, int32_t nValue) const {
    if (AlarmList == nullptr) return;
    if (clsAlarm* a = AlarmList->Item(sKey)) a->TaskRun(nValue);
}

void clsRTNum::ResetAlarm(const char* sKey) const {
    if (AlarmList == nullptr) return;
    if (clsAlarm* a = AlarmList->Item(sKey)) a->Reset();
}

void clsRTNum::TaskRun() {
    US1Exist.TaskRun(nUS1);
    US2Exist.TaskRun(nUS2);
    // Judged on the derived nUA, so either uterine source makes the channel present.
    TOCOIUPExist.TaskRun(nUA);
    AFMExist.TaskRun(nAFM);
    DECGExist.TaskRun(nDECG);
    ECGHRExist.TaskRun(nECGHR);
    RRExist.TaskRun(nRR);
    Temp1Exist.TaskRun(nTemp1);
    Temp2Exist.TaskRun(nTemp2);
    SpO2Exist.TaskRun(nSpO2);
    PRExist.TaskRun(nPR);
    // nSYS stands for all three pressures, because CheckNIBP sets them together.
    NIBPExist.TaskRun(nSYS);

    // A gap of exactly 3000 ms still passes. After the Reset the presence flags are still set, so
    // the alarms below are fed 255 and -1 for the channels that were in use.
    if (tLastData != -1 && mdlFunLib::TickDiff(mdlFunLib::TickCount(), tLastData) > 3000) Reset();

    // A channel that has never been present feeds nothing, so an unused input raises no alarm.
    if (FHR1Exist() != 0) FeedAlarm("FHR1", nFHR1);
    if (FHR2Exist() != 0) FeedAlarm("FHR2", nFHR2);
    if (US1Exist.nExist != 0) {
        FeedAlarm("US1Cable", nUS1Cable);
        FeedAlarm("US1Quality", nUS1Quality);
    }
    if (DECGExist.nExist != 0) {
        FeedAlarm("DECGCable", nDECGCable);
        FeedAlarm("DECGLeadStatus", nDECGLeadStatus);
        FeedAlarm("DECGQuality", nDECGQuality);
    }
    // With nDECGCable at 1 the second channel belongs to DECG and DeriveFetal has set nUS2Cable to
    // -1. US2Exist may still be latched from earlier, hence the extra test.
    if (nDECGCable != 1 && US2Exist.nExist != 0) {
        FeedAlarm("US2Cable", nUS2Cable);
        FeedAlarm("US2Quality", nUS2Quality);
    }
    if (UAExist() != 0) {
        // Only the cable in use is judged; the other alarm is reset so that its state from before
        // a change of source does not linger.
        if (nUASource == 1) {
            FeedAlarm("TOCOCable", nUASensor);
            ResetAlarm("IUPCable");
        } else {
            FeedAlarm("IUPCable", nUASensor);
            ResetAlarm("TOCOCable");
        }
    }
    if (HRExist() != 0) FeedAlarm("MHR", nHR);
    if (SpO2Exist.nExist != 0) FeedAlarm("MSpO2", nSpO2);
    if (RRExist.nExist != 0) FeedAlarm("RR", nRR);
    if (ECGLeadExist() != 0) FeedAlarm("MECGLeadStatus", nLeadStatus);
    if (SpO2SensorExist() != 0) FeedAlarm("SpO2Sensor", nSpO2Sensor);
    if (bDualTemp) {
        if (Temp1Exist.nExist != 0) {
            FeedAlarm("Temp1", nTemp1);
            FeedAlarm("Temp1Sensor", nTemp1Sensor);
        }
        if (Temp2Exist.nExist != 0) {
            FeedAlarm("Temp2", nTemp2);
            FeedAlarm("Temp2Sensor", nTemp2Sensor);
        }
    } else if (Temp1Exist.nExist != 0) {
        // A single temperature travels in the nTemp1 members but has alarm keys of its own.
        FeedAlarm("Temp", nTemp1);
        FeedAlarm("TempSensor", nTemp1Sensor);
    }
    if (NIBPExist.nExist != 0) {
        FeedAlarm("SYS", nSYS);
        FeedAlarm("DIA", nDIA);
        FeedAlarm("MAP", nMAP);
    }

    // One present rate is enough to advance all three windows together. A second in which either
    // rate of a pair is 255 enters as no match. Each window takes one entry per call, so its sixty
    // entries span a minute only if TaskRun is called once a second.
    if (FHR1Exist() != 0 || FHR2Exist() != 0 || HRExist() != 0) {
        // A coincidence is the abnormal state (0) of its technical alarm.
        FeedAlarm("SOVFHR1FHR2", SOVFHR1FHR2.CheckSOV(nFHR1, nFHR2) ? 0 : 1);
        FeedAlarm("SOVFHR1MHR", SOVFHR1MHR.CheckSOV(nFHR1, nHR) ? 0 : 1);
        FeedAlarm("SOVFHR2MHR", SOVFHR2MHR.CheckSOV(nFHR2, nHR) ? 0 : 1);
    }
}
