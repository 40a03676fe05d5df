#pragma once
// The alarms of a bed. A physiological alarm watches a measured value against a lower and an upper
// limit, a technical alarm watches a state code; either becomes active once its condition has held
// longer than its keep time, logs one entry per activation and asks for its sound. cltAlarm holds a
// bed's alarms and gives the combined view: the top level, its message, silence.
#include <QString>
#include <cstdint>
#include <memory>

#include "Viewer/framework/clsAlarmSetting.h"
#include "common/vb/KeyedCollection.h"

class clsBioValue;
class cltAlarmMsg;

class clsAlarm {
public:
    void Reset();
    void InitPhysiological(const QString& sNewName, const QString& sNewPhysHighMsg,
                           const QString& sNewPhysLowMsg, const clsAlarmSetting& NewAlarmSetting);
    void InitTechnical(const QString& sNewName, const QString& sNewTechnicalMsg,
                       const clsAlarmSetting& NewAlarmSetting, int32_t nNewNormalSta, int32_t nNewNullSta);
    [[nodiscard]] bool Enabled() const { return bEnabled; }
    void SetEnabled(bool bNewEnabled);
    void LoadAttr();
    void DefaultAttr() { LoadAttr(); }
    // One evaluation with the current value (physiological) or state code (technical).
    void TaskRun(int32_t nValue);

    QString sName;
    bool bActive = false;
    QString sPhysHighMsg;
    QString sPhysLowMsg;
    QString sTechnicalMsg;
    QString Msg;
    int32_t nStyle = 0;
    bool bAlarmSoundEn = true;
    bool bEnabled = false;
    int32_t nKeep = 0;
    int32_t nLevel = 0;
    // The setting's triples (defaults and the ranges a user may choose from).
    clsBaseValue Keep;
    clsBaseValue Level;
    const clsBioValue* BioVar = nullptr;
    cltAlarmMsg* AlmMsgList = nullptr;
    int32_t nLower = 0;
    int32_t nUpper = 0;
    clsBaseValue Lower;
    clsBaseValue Upper;
    int32_t nNormalSta = 1;
    int32_t nNullSta = -1;

private:
    void CheckPhysiological(int32_t nValue);
    void CheckTechnical(int32_t nValue);
    // Starts timing an excursion in direction nState (1 above, -1 below or abnormal).
    void StartExcursion(int32_t nState);
    [[nodiscard]] bool KeepPassed() const;
    void Activate(const QString& sMessage, const QString& sLogText);

    bool bDefEnable = false;
    int32_t nOutState = 0;
    // Start of the excursion on the 32-bit millisecond clock: keep times up to several minutes
    // are longer than one turn of the 16-bit tick.
    uint32_t nOutMs = 0;
};

class cltAlarm {
public:
    // A new alarm under sKey (none when empty) that logs into AlmMsgList; nullptr for a taken key.
    clsAlarm* Add(const QString& sKey);
    [[nodiscard]] clsAlarm* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsAlarm* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] clsAlarm* Item(const char* sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    bool Remove(int nIndex) { return m_col.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    void Clear() { m_col.Clear(); }
    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

    // Chooses the top active alarm (equal levels take turns), takes its message and asks the
    // alarm sound for its level.
    void TaskRun();
    void Reset();
    [[nodiscard]] bool Silence() const { return bSilence; }
    void SetSilence(bool bNewSilence);

    int32_t nTopLevel = 0;
    QString Msg;
    cltAlarmMsg* AlmMsgList = nullptr;

private:
    vb::KeyedCollection<clsAlarm> m_col;
    int32_t nTopIndex = 1;
    bool bSilence = false;
};
