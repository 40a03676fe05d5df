#pragma once
// The current values of a bed: what the decoders write each data second, what CheckData derives
// from it (range-fixed values, the sources of the heart-rate and uterine channels, the blood
// pressure measurement, the averaging rings), the presence of each channel, and the per-second
// judgement that feeds the bed's alarms. 255 is no value in every value; -1 an unreported state.
#include <QString>
#include <array>
#include <cstdint>

#include "Viewer/bed/clsExist.h"
#include "common/vb/Date.h"

class cltAlarm;

class clsRTNum {
public:
    clsRTNum();

    void Reset();
    void ResetExistFlag();
    // Keeps the device number and loads the last accepted blood pressure of this bed.
    void InitValue(int32_t nDeviceNewNo);
    // Derives the values of one good data second.
    void CheckData();
    // Builds the bed's alarm set into NewAlarmList (emptied by the caller) and takes the alarm
    // settings' defaults as the monitor limits.
    void InitAlarm(cltAlarm* NewAlarmList);
    // Once a second: presence, the reset after silence, the alarms of present channels, coincidence.
    void TaskRun();

    [[nodiscard]] int32_t FHR1Exist() const { return US1Exist.nExist; }
    [[nodiscard]] int32_t FHR2Exist() const { return US2Exist.nExist != 0 || DECGExist.nExist != 0 ? 1 : 0; }
    [[nodiscard]] int32_t UAExist() const { return TOCOIUPExist.nExist; }
    [[nodiscard]] int32_t HRExist() const { return ECGHRExist.nExist != 0 || PRExist.nExist != 0 ? 1 : 0; }
    [[nodiscard]] int32_t ECGLeadExist() const {
        return ECGHRExist.nExist != 0 || RRExist.nExist != 0 ? 1 : 0;
    }
    [[nodiscard]] int32_t SpO2SensorExist() const {
        return SpO2Exist.nExist != 0 || PRExist.nExist != 0 ? 1 : 0;
    }

    using AvgRing = std::array<uint8_t, 60>;
    // Mean of the samples that have a value, halves to even; 255 when none has.
    [[nodiscard]] static uint8_t BufAvg(const AvgRing& ring);
    [[nodiscard]] uint8_t HRAvg() const { return BufAvg(HRAvgBuf); }
    [[nodiscard]] uint8_t RRAvg() const { return BufAvg(RRAvgBuf); }
    [[nodiscard]] uint8_t Temp1Avg() const { return BufAvg(Temp1AvgBuf); }
    [[nodiscard]] uint8_t Temp2Avg() const { return BufAvg(Temp2AvgBuf); }
    [[nodiscard]] uint8_t SpO2Avg() const { return BufAvg(SpO2AvgBuf); }

    uint8_t nFHR1 = 255;
    uint8_t nFHR2 = 255;
    uint8_t nUA = 255;
    uint8_t nAFM = 255;
    int32_t nFHR1Quality = -1;
    int32_t nFHR2Quality = -1;
    int32_t nFHR1Sensor = -1;
    int32_t nFHR2Sensor = -1;
    int32_t nUASensor = -1;
    int32_t nFHR2Source = 1;
    int32_t nUASource = 1;
    bool bIPExist = false;
    int32_t nHR = 255;
    int32_t nRR = 255;
    float fST1 = 0.0f;
    float fST2 = 0.0f;
    int32_t nHRSensor = -1;
    int32_t nLeadName = 1;
    int32_t nLeadStatus = -1;
    int32_t nHRSource = 1;
    int32_t nTemp1 = 255;
    int32_t nTemp2 = 255;
    int32_t nTemp1Sensor = -1;
    int32_t nTemp2Sensor = -1;
    bool bDualTemp = false;
    int32_t nSpO2 = 255;
    int32_t nSpO2Sensor = -1;
    vb::Date tNIBPCheck = vb::kNullDate;
    uint8_t nSYS = 255;
    uint8_t nDIA = 255;
    uint8_t nMAP = 255;
    bool bNewNIBP = false;
    int32_t nNewSYS = 255;
    int32_t nNewDIA = 255;
    int32_t nNewMAP = 255;
    uint8_t nUS1 = 255;
    uint8_t nUS2 = 255;
    uint8_t nTOCO = 255;
    int32_t nUS1Quality = -1;
    int32_t nUS2Quality = -1;
    int32_t nUS1Cable = -1;
    int32_t nUS2Cable = -1;
    int32_t nTOCOCable = -1;
    uint8_t nDECG = 255;
    int32_t nDECGQuality = -1;
    int32_t nDECGCable = -1;
    int32_t nDECGType = 0;
    int32_t nDECGLeadStatus = -1;
    uint8_t nIUPTOCO = 255;
    int32_t nIUPTOCOType = 0;
    int32_t nIUPTOCOCable = -1;
    int32_t nECGHR = 255;
    int32_t nPR = 255;

    clsExist US1Exist, US2Exist, TOCOIUPExist, AFMExist, DECGExist, ECGHRExist, RRExist, Temp1Exist,
        Temp2Exist, SpO2Exist, PRExist, NIBPExist;

    // The monitor's own limits: upper, lower, level per parameter.
    int16_t nFHRAlarmUpper = 0, nFHRAlarmLower = 0, nFHRAlarmLevel = 0;
    int16_t nECGHRAlarmUpper = 0, nECGHRAlarmLower = 0, nECGHRAlarmLevel = 0;
    int16_t nRRAlarmUpper = 0, nRRAlarmLower = 0, nRRAlarmLevel = 0;
    int16_t nSpO2AlarmUpper = 0, nSpO2AlarmLower = 0, nSpO2AlarmLevel = 0;
    int16_t nPRAlarmUpper = 0, nPRAlarmLower = 0, nPRAlarmLevel = 0;
    int16_t nTemp1AlarmUpper = 0, nTemp1AlarmLower = 0, nTemp1AlarmLevel = 0;
    int16_t nTemp2AlarmUpper = 0, nTemp2AlarmLower = 0, nTemp2AlarmLevel = 0;
    int16_t nSYSAlarmUpper = 0, nSYSAlarmLower = 0, nSYSAlarmLevel = 0;
    int16_t nDIAAlarmUpper = 0, nDIAAlarmLower = 0, nDIAAlarmLevel = 0;
    int16_t nMAPAlarmUpper = 0, nMAPAlarmLower = 0, nMAPAlarmLevel = 0;

    // tLastData: the tick of the last CheckData, -1 when none since the last Reset.
    [[nodiscard]] int32_t LastData() const { return tLastData; }

private:
    void DeriveFetal();
    void DeriveMaternal();
    void CheckNIBP();
    void CopyMonitorLimits();
    void FeedAlarm(const char* sKey, int32_t nValue) const;
    void ResetAlarm(const char* sKey) const;
    [[nodiscard]] QString SettingsSection() const;

    int32_t nOldSYS = 255;
    int32_t nOldDIA = 255;
    int32_t nOldMAP = 255;
    int32_t tLastData = -1;
    cltAlarm* AlarmList = nullptr;
    AvgRing HRAvgBuf{};
    AvgRing RRAvgBuf{};
    AvgRing Temp1AvgBuf{};
    AvgRing Temp2AvgBuf{};
    AvgRing SpO2AvgBuf{};
    int32_t nAvgPos = 0;
    int32_t nDeviceNo = 0;
    clsSOV SOVFHR1FHR2, SOVFHR1MHR, SOVFHR2MHR;
};
