/*
 * Turns a stream of values into alarms: a value out of range starts an excursion, and one that
 * outlasts the keep time activates the alarm, sets its message and adds a log entry. The
 * collection then picks the highest level among its active alarms, takes over that alarm's message
 * and asks for the sound. An alarm must be initialised first, which loads its working limits,
 * level and keep time from the defaults. After that it depends on regular calls, because elapsed
 * time is checked only when a value arrives.
 */
#include "Viewer/bed/clsAlarm.h"

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"

namespace {

uint32_t NowMs() {
    return platform::clock().Milliseconds();
}

QString Stars(int32_t n) {
    return n > 0 ? QString(n, u'*') : QString();
}

}  // namespace

void clsAlarm::Reset() {
    nOutState = 0;
    bActive = false;
}

void clsAlarm::InitPhysiological(const QString& sNewName, const QString& sNewPhysHighMsg,
                                 const QString& sNewPhysLowMsg, const clsAlarmSetting& NewAlarmSetting) {
    nStyle = 0;
    sName = sNewName;
    sPhysHighMsg = sNewPhysHighMsg;
    sPhysLowMsg = sNewPhysLowMsg;
    BioVar = gBioValueList != nullptr ? gBioValueList->Item(sNewName) : nullptr;
    bDefEnable = NewAlarmSetting.nDefEnable != 0;
    Lower = NewAlarmSetting.Lower;
    Upper = NewAlarmSetting.Upper;
    Level = NewAlarmSetting.Level;
    Keep = NewAlarmSetting.Keep;
    LoadAttr();
}

void clsAlarm::InitTechnical(const QString& sNewName, const QString& sNewTechnicalMsg,
                             const clsAlarmSetting& NewAlarmSetting, int32_t nNewNormalSta,
                             int32_t nNewNullSta) {
    nStyle = 1;
    sName = sNewName;
    sTechnicalMsg = sNewTechnicalMsg;
    nNormalSta = nNewNormalSta;
    nNullSta = nNewNullSta;
    bDefEnable = NewAlarmSetting.nDefEnable != 0;
    Level = NewAlarmSetting.Level;
    Keep = NewAlarmSetting.Keep;
    LoadAttr();
}

void clsAlarm::SetEnabled(bool bNewEnabled) {
    bEnabled = bNewEnabled;
    // TaskRun skips a disabled alarm, so one left active here would stay active and could still be
    // chosen by the collection.
    if (!bNewEnabled) Reset();
}

void clsAlarm::LoadAttr() {
    bEnabled = bDefEnable;
    if (nStyle == 0) {
        nLower = Lower.nDef;
        nUpper = Upper.nDef;
    }
    nKeep = Keep.nDef;
    nLevel = Level.nDef;
}

void clsAlarm::TaskRun(int32_t nValue) {
    if (!bEnabled) return;
    if (nStyle == 0)
        CheckPhysiological(nValue);
    else
        CheckTechnical(nValue);
    // An alarm silenced while active gets its sound back once it is inactive, so its next
    // activation is heard and breaks the silence again.
    if (!bAlarmSoundEn && !bActive) bAlarmSoundEn = true;
    if (!bAlarmSoundEn) return;
    if (bActive) {
        if (bed::SilencePort* port = bed::GetSilencePort()) port->BreakSilence();
    }
}

// Clearing bActive makes a swing from one side straight to the other wait out the keep time anew
// and log separately.
void clsAlarm::StartExcursion(int32_t nState) {
    nOutState = nState;
    nOutMs = NowMs();
    bActive = false;
}

bool clsAlarm::KeepPassed() const {
    // Unsigned difference: exact across the wrap of the 32-bit millisecond counter too.
    const uint32_t elapsed = NowMs() - nOutMs;
    // Strictly greater: with nKeep 10, 10000 ms is not enough and 10001 ms is. The 64-bit product
    // cannot overflow.
    return static_cast<int64_t>(elapsed) > static_cast<int64_t>(nKeep) * 1000;
}

void clsAlarm::CheckPhysiological(int32_t nValue) {
    // Without a bio value, 255 counts as "no reading", which ends the excursion just as a normal
    // value does.
    const int32_t nNull = BioVar != nullptr ? BioVar->nNull : 255;
    if (nValue == nNull) {
        Reset();
        return;
    }
    QString sMessage;
    int32_t nLimit = 0;
    QString sSign;
    // The limits themselves are normal: with nUpper 160, 160 resets and 161 starts an excursion.
    // The first value outside only starts the clock, so even a keep time of 0 needs a later call
    // to activate.
    if (nValue > nUpper) {
        if (nOutState < 1) {
            StartExcursion(1);
            return;
        }
        sMessage = sPhysHighMsg;
        nLimit = nUpper;
        sSign = QStringLiteral(" > ");
    } else if (nValue < nLower) {
        if (nOutState >= 0) {
            StartExcursion(-1);
            return;
        }
        sMessage = sPhysLowMsg;
        nLimit = nLower;
        sSign = QStringLiteral(" < ");
    } else {
        Reset();
        return;
    }
    // An active alarm stops here, so an excursion is logged once, with the value at activation.
    if (bActive || !KeepPassed()) return;
    const QString sStarMsg = Stars(nLevel) + sMessage;
    const auto shown = [this](int32_t n) {
        return BioVar != nullptr ? BioVar->ShowText(n, false, false) : QString::number(n);
    };
    QString sLog = sStarMsg + QStringLiteral(", ") + shown(nValue) + sSign + shown(nLimit) + u' ' +
                   (BioVar != nullptr ? BioVar->sUnit : QString());
    if (nKeep > 0) sLog += QStringLiteral(", ") + LangStr(436) + u' ' + QString::number(nKeep) + u's';
    Activate(sStarMsg, sLog);
}

void clsAlarm::CheckTechnical(int32_t nValue) {
    if (nValue == nNullSta || nValue == nNormalSta) {
        Reset();
        return;
    }
    // The status value is not stored, so a change from one abnormal status to another continues
    // the same excursion.
    if (nOutState < 0) {
        if (!bActive && KeepPassed()) {
            const QString sStarMsg = Stars(nLevel) + sTechnicalMsg;
            Activate(sStarMsg, sStarMsg);
        }
        return;
    }
    nOutState = -1;
    nOutMs = NowMs();
}

void clsAlarm::Activate(const QString& sMessage, const QString& sLogText) {
    bActive = true;
    Msg = sMessage;
    // The alarm is already active with its message, whether or not a log entry can be made.
    if (AlmMsgList == nullptr) return;
    clsAlarmMsg* entry = AlmMsgList->Add();
    if (entry == nullptr) return;
    entry->tStart = mdlFunLib::Now();
    entry->sMsg = sLogText;
    entry->nLevel = nLevel;
    entry->nStyle = nStyle;
}

clsAlarm* cltAlarm::Add(const QString& sKey) {
    auto alarm = std::make_unique<clsAlarm>();
    alarm->AlmMsgList = AlmMsgList;
    return m_col.Add(std::move(alarm), sKey);
}

void cltAlarm::TaskRun() {
    nTopLevel = 0;
    Msg.clear();
    const int n = Count();
    // The stored index is 1-based and the loop offset 0-based, so the last choice comes last: with
    // three alarms and 2 chosen before, the order is 3, 1, 2.
    const int64_t nFirst = nTopIndex;
    for (int k = 0; k < n; ++k) {
        // Starting after the previous choice, alarms of the same top level take turns.
        const int i = static_cast<int>((nFirst + k) % n) + 1;
        const clsAlarm* a = m_col.Item(i);
        if (a->bActive && a->nLevel > nTopLevel) {
            nTopLevel = a->nLevel;
            nTopIndex = i;
        }
    }
    if (nTopLevel <= 0) {
        nTopLevel = 0;
        return;
    }
    // Capped only after the choice, so a level 5 alarm still wins over a level 3 one.
    nTopLevel = mdlFunLib::MinVar(3, nTopLevel);
    const clsAlarm* chosen = m_col.Item(nTopIndex);
    Msg = chosen->Msg;
    if (chosen->bAlarmSoundEn && gAlarmSound != nullptr) gAlarmSound->SetSound(nTopLevel);
}

void cltAlarm::Reset() {
    for (clsAlarm* a : m_col) a->Reset();
    nTopLevel = 0;
    Msg.clear();
}

void cltAlarm::SetSilence(bool bNewSilence) {
    bSilence = bNewSilence;
    // Only alarms active at this moment go quiet; the others keep their sound, so a new one can
    // break the silence.
    for (clsAlarm* a : m_col) a->bAlarmSoundEn = bNewSilence ? !a->bActive : true;
}
