// The per-second task of a live bed: lateness, presence and alarms with their annunciation, the
// information line, the recording rules, the auto-archive check, the staggered save and the reload.
#include <cmath>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"
#include "common/vb/Format.h"

namespace {

// Whole seconds between two date-times.
int32_t SecondsBetween(vb::Date a, vb::Date b) {
    return mdlFunLib::DateToSec(std::fabs(a - b));
}

// How long after its scheduled time a task runs, on the wide millisecond counter: a loop catching up
// after a stall runs its tasks as late as the stall was long.
int32_t LateMs(uint32_t nTaskMs) {
    return mdlFunLib::MsSince(platform::clock().Milliseconds(), nTaskMs);
}

}  // namespace

void clsDevice::TaskRun(int32_t nNow) {
    TaskRun(nNow, mdlFunLib::WideTick(nNow));
}

void clsDevice::TaskRun(int32_t /*nNow*/, uint32_t nTaskMs) {
    if (nDataType == kLive) RealtimeTask(nTaskMs);
}

void clsDevice::RealtimeTask(uint32_t nTaskMs) {
    ++nTaskCount;
    if (nWorkMode == 1) {
        GenerateDemoData();
        // The demo's own second keeps the supply check from missing the monitor.
        nReceiveData += 1000;
    }
    if (LateMs(nTaskMs) > 4000) {
        // A task held up this long would record stale values.
        RTNum.Reset();
        ClearEvent();
    }
    RTNum.TaskRun();
    // The alarms annunciate: the combined evaluation asks for the sound and lights the indicator.
    AlarmList.TaskRun();
    LED.nLevel = AlarmList.nTopLevel;
    UpdateInfoMsg();
    Record(nTaskMs);
    CheckAutoArchive();
    PeriodicSave();
    Reload();
}

// Each dot is recorded under the second it stands for, which the arrivals decide (DataSeconds): a
// dot held back for a late second, or recorded by a task that runs late, carries its own second,
// and so do its marks, a start mark and the stop after it.
void clsDevice::Record(uint32_t nTaskMs) {
    const vb::Date tTask = TaskSecond(nTaskMs);
    if (!bLinked || !bMonitoring) {
        m_Seconds.Idle(nTaskMs);
        RecordSecond(tTask, HeldSecond());
        return;
    }
    const std::vector<bed::DotStep> steps = m_Seconds.PlanTask(nTaskMs);
    if (const int32_t n = m_Seconds.TakeUnplaced(); n > 0) {
        // Seconds from before a stall the grid passed over: what the bed holds is as old.
        DevMsg.Add(QStringLiteral("CheckData"), QStringLiteral("Second dropped : after a stall, %1").arg(n));
        RTNum.Reset();
        ClearEvent();
        NoteDroppedSeconds(n);
    } else if (m_Seconds.Waiting() <= 1) {
        TellDroppedSeconds();  // caught up: the outage is over
    }
    NoteExtraSeconds(m_Seconds.TakeExtra());
    for (const bed::DotStep& step : steps) {
        const vb::Date t = vb::AddSeconds(tTask, step.nOffset);
        if (step.nFillDot >= 0) {
            if (step.nFromDot >= 0) MoveMarks(step.nFromDot, step.nFillDot, t);
            FillDot(step.nFillDot, t, step.s);
            continue;
        }
        bed::DataSecond s = step.s;
        if (step.bHeld) {
            s = HeldSecond();
            m_Seconds.RecordedWithout(s);
        }
        if (!step.bData) s.nEvent = 0;  // a repeat of the dot before is no new mark
        const int32_t nBefore = CTG.Count();
        RecordSecond(t, s);
        m_Seconds.Recorded(step.nSlot, CTG.Count() > nBefore ? CTG.Count() - 1 : -1);
    }
}

// A monitor whose clock runs fast sends more seconds than the viewer's clock has: one dot a
// second drops the extra ones. Each is counted in the bed's messages; the error log tells how many
// at most once an hour, so a clock that keeps running fast is seen without a line a minute.
void clsDevice::NoteExtraSeconds(int32_t n) {
    if (n <= 0) return;
    DevMsg.Add(QStringLiteral("CheckData"), QStringLiteral("Second dropped : extra, %1").arg(n));
    m_nExtraUntold += n;
    const uint32_t nNowMs = platform::clock().Milliseconds();
    if (m_bExtraTold && mdlFunLib::MsSince(nNowMs, m_nExtraToldMs) < kExtraToldEveryMs) return;
    mdlFunLib::LogError(
        QStringLiteral("clsDevice.Record"),
        QStringLiteral("Bed %1: the monitor's clock runs fast; %2 second(s) it sent more than "
                       "this computer's clock had were dropped")
            .arg(nDeviceNo)
            .arg(m_nExtraUntold),
        0);
    m_bExtraTold = true;
    m_nExtraToldMs = nNowMs;
    m_nExtraUntold = 0;
}

// A stall longer than the queue of waiting seconds reaches back: the seconds it cannot place are
// lost from the recording. Counted over the outage and told once when the bed has caught up (or
// its link went), so a long stall gives one line, not one per second or per task.
void clsDevice::NoteDroppedSeconds(int32_t n) {
    if (n > 0) m_nDroppedUntold += n;
}

void clsDevice::TellDroppedSeconds() {
    if (m_nDroppedUntold <= 0) return;
    mdlFunLib::LogError(QStringLiteral("clsDevice.Record"),
                        QStringLiteral("Bed %1: %2 second(s) received after a stall of this computer "
                                       "came too late for the recording and were dropped")
                            .arg(nDeviceNo)
                            .arg(m_nDroppedUntold),
                        0);
    m_nDroppedUntold = 0;
}

vb::Date clsDevice::TaskSecond(uint32_t nTaskMs) {
    // The wall-clock second of the scheduled tick: a task that runs late (a loop catching up after
    // a stall) stamps the second it stands for, not the one it runs in. The grid stands on the
    // wall clock's second, but its tick and the wall clock are read apart, and a busy machine can
    // stop the loop between the two readings: the grid then stands a few milliseconds before the
    // second, and cutting the fraction would stamp every dot a second early. The nearest second is
    // the one the tick stands for.
    return mdlFunLib::WholeSecond(
        platform::clock().Now().addMSecs(500 - static_cast<qint64>(LateMs(nTaskMs))));
}

// A dot recorded without data whose second arrived late takes its values and the marks that came
// with it.
void clsDevice::FillDot(int32_t nDot, vb::Date tTime, const bed::DataSecond& s) {
    if (nDot >= CTG.Count()) return;
    const uint8_t v[] = {
        s.nFHR1, s.nFHR2, s.nUA, s.nAFM, static_cast<uint8_t>(s.nHR), static_cast<uint8_t>(s.nSpO2)};
    if (CTG.SetBuf(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 1, nDot) == 1) CTG.bSaveFlag = true;
    AddMarks(s.nEvent, tTime, nDot);
}

void clsDevice::RecordSecond(vb::Date tNow, const bed::DataSecond& s) {
    if (bRecord)
        RecordWhileOn(tNow, s);
    else
        RecordWhileOff(tNow, s);
}

bed::DataSecond clsDevice::HeldSecond() const {
    return {RTNum.nFHR1, RTNum.nFHR2, RTNum.nUA, RTNum.nAFM, RTNum.nHR, RTNum.nSpO2};
}

// A stop after a recorded dot is stamped with the second after that dot, as a stop by unlinking is
// stamped with the first second without one: the null dots of a restart then fill exactly the
// seconds that have no dot.
void clsDevice::RecordWhileOn(vb::Date tNow, const bed::DataSecond& s) {
    if (SecondsBetween(tNow, tLastDot) > 60) {
        SetRecord(false, vb::AddSeconds(tLastDot, 1));
        return;
    }
    // A trace's time is its start mark plus the dot's index: a dot stands one second after the one
    // before, or the trace misdates every dot after it. A second for the last dot's second or one
    // before it (a monitor clock that runs fast sends a second more now and then) takes the next
    // second; seconds left out before this one are a break of the recording, ended after its last
    // dot and started again here by the restart rule (null dots, or a gap mark past a minute).
    const int32_t nAfter = SecondsBetween(tNow, tLastDot);
    if (nAfter < 1 || tNow < tLastDot) {
        tNow = vb::AddSeconds(tLastDot, 1);
    } else if (nAfter > 1 && bLinked && bMonitoring) {
        const int32_t nDelay = nRecordDelay;
        SetRecord(false, vb::AddSeconds(tLastDot, 1));
        SetRecord(true, tNow);
        nRecordDelay = nDelay;
    }
    if (!bLinked || !bMonitoring) {
        // Dots still held back for the seconds before have none now: the recording ends after
        // its last dot.
        SetRecord(false, vb::AddSeconds(tLastDot, 1));
        return;
    }
    if (s.nFHR1 != 255 || s.nFHR2 != 255) nRecordDelay = 60;
    if (bForceRecord) nRecordDelay = 60;
    if (nRecordDelay <= 0) return;
    AddMarks(s.nEvent, tNow, CTG.Count());
    AddCTGData(tNow, s);
    tLastDot = tNow;
    --nRecordDelay;
    if (CTG.Count() >= conMaxCTGDot) {
        SetRecord(false, vb::AddSeconds(tNow, 1));
        AutoArchive(true);
    } else if (nRecordDelay <= 0) {
        SetRecord(false, vb::AddSeconds(tNow, 1));
    }
}

void clsDevice::RecordWhileOff(vb::Date tNow, const bed::DataSecond& s) {
    nCounter[1] = s.nFHR1 == 255 ? 0 : nCounter[1] + 1;
    nCounter[2] = s.nFHR2 == 255 ? 0 : nCounter[2] + 1;
    if (!StoreFull() && bLinked && bMonitoring && (bForceRecord || nCounter[1] >= 3 || nCounter[2] >= 3)) {
        SetRecord(true, tNow);
        AddMarks(s.nEvent, tNow, CTG.Count());
        AddCTGData(tNow, s);
    }
}

void clsDevice::SetRecord(bool bNewRecord, vb::Date tTime) {
    bRecord = bNewRecord;
    if (!bNewRecord) {
        nRecordDelay = 0;
        CTG.tLastRecord = tTime;
        return;
    }
    if (CTG.Count() <= 0) {
        AddEvent(clsEventList::kMarkRecordStart, tTime, LangStr(343));
    } else {
        const int32_t g = SecondsBetween(tTime, CTG.tLastRecord);
        if (g < 60) {
            CTG.AddNullData(g * conCTGDotPerSecond);
        } else {
            AddEvent(clsEventList::kMarkGap, vb::AddSeconds(tTime, -60), QString());
            CTG.AddNullData(60 * conCTGDotPerSecond);
            AddEvent(clsEventList::kMarkRecordStart, tTime, LangStr(343));
        }
    }
    nRecordDelay = 60;
    tLastDot = tTime;
}

bool clsDevice::AddCTGData(vb::Date tTime, const bed::DataSecond& s) {
    const int32_t nEvery = conCTGDotPerMinute * 10;
    if (nEvery > 0 && CTG.Count() % nEvery == 0) AddVitalEvent(tTime);
    const int32_t r = CTG.AddData(s.nFHR1, s.nFHR2, s.nUA, s.nAFM, static_cast<uint8_t>(s.nHR),
                                  static_cast<uint8_t>(s.nSpO2));
    bHaveData = true;
    return r != 0;
}

QString clsDevice::HexByte(int32_t n) {
    return QStringLiteral("%1").arg(n & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

void clsDevice::AppendEventText(QString& sText, const QString& sCode, vb::Date tTime) {
    if (sCode.size() + sText.size() <= 60) {
        sText += sCode;
    } else {
        AddEvent(clsEventList::kMarkVitalCodes, tTime, sText);
        sText = sCode;
    }
}

void clsDevice::AddVitalEvent(vb::Date tTime) {
    QString sText;
    const clsRTNum& r = RTNum;
    if (bHaveFMAP || bHaveFMIP) {
        if (r.FHR1Exist() != 0 && r.nFHR1Sensor == 1) AppendEventText(sText, QStringLiteral("a1"), tTime);
        if (r.FHR2Exist() != 0 && r.nFHR2Sensor == 1)
            AppendEventText(sText, u'b' + QString::number(r.nFHR2Source), tTime);
        if (r.UAExist() != 0 && r.nUASensor == 1)
            AppendEventText(sText, u'c' + QString::number(r.nUASource), tTime);
        if (r.AFMExist.nExist != 0 && r.nFHR1Sensor == 1) AppendEventText(sText, QStringLiteral("d1"), tTime);
    }
    if (bHaveECG || bHaveSpO2 || bHaveNIBP) {
        if (r.HRExist() != 0)
            AppendEventText(sText, u'e' + QString::number(r.nHRSource) + HexByte(r.nHR), tTime);
        if (r.SpO2Exist.nExist != 0) AppendEventText(sText, QStringLiteral("f1") + HexByte(r.nSpO2), tTime);
        if (r.NIBPExist.nExist != 0)
            AppendEventText(sText, QStringLiteral("g1") + HexByte(r.nSYS) + HexByte(r.nDIA) + HexByte(r.nMAP),
                            tTime);
        if (r.RRExist.nExist != 0) AppendEventText(sText, QStringLiteral("h1") + HexByte(r.nRR), tTime);
        if (r.Temp1Exist.nExist != 0 || r.Temp2Exist.nExist != 0)
            AppendEventText(sText, QStringLiteral("k1") + HexByte(r.nTemp1) + HexByte(r.nTemp2), tTime);
    }
    if (!sText.isEmpty()) AddEvent(clsEventList::kMarkVitalCodes, tTime, sText);
}

void clsDevice::UpdateInfoMsg() {
    sInfoMsg.clear();
    if (!bLinked) {
        sInfoMsg = LangStr(135);
        return;
    }
    if (!bMonitoring) {
        sInfoMsg = LangStr(801);
        return;
    }
    if (nNSTTimer == 0) return;
    const int32_t nPerMinute = conCTGDotPerMinute > 0 ? conCTGDotPerMinute : 60;
    const int32_t nPerSecond = conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1;
    const int32_t m = CTG.Count() / nPerMinute;
    const int32_t s = (CTG.Count() / nPerSecond) % 60;
    const int32_t nLimit = gCTGAttr != nullptr ? gCTGAttr->nNSTTimer : 0;
    if (m < nLimit)
        sInfoMsg = LangStr(146) + vb::FormatNumber(m, QStringLiteral("00")) + u':' +
                   vb::FormatNumber(s, QStringLiteral("00")) + u'/' + QString::number(nLimit) +
                   QStringLiteral(":00");
    else
        sInfoMsg = LangStr(139);
}

void clsDevice::CheckAutoArchive() {
    bed::DatabasePort* db = bed::GetDatabasePort();
    if (db == nullptr) return;
    const bool bReady = db->bInitOK();
    if (db->nAutoArchiveTimer() == 0 || !bHaveData || bLinked) return;
    if (mdlFunLib::DateToSec(mdlFunLib::Now() - tChanged) <= db->nAutoArchiveTimer() * 60) return;
    // With no exam number left the periodic save tries again, not every second.
    if (m_bNoNumber) return;
    // A database away since the start is tried again only for a bed that waits for it, not from
    // every bed's second.
    if (bReady || db->PrepareAgain()) AutoArchive();
}

bool clsDevice::StoreFull() const {
    return CTG.Count() >= conMaxCTGDot - conCTGDotPerMinute;
}

void clsDevice::PeriodicSave() {
    // A timer of 0 in const.cfg would divide by zero: such a bed saves every second.
    const int32_t nEvery = conAutoSaveTimer > 0 ? conAutoSaveTimer : 1;
    if (!bWritable || vb::Second(mdlFunLib::Now()) % nEvery != nDeviceNo % nEvery) return;
    bNotify = CTG.bSaveFlag || EventList.bSaveFlag || MVSTrend.bSaveFlag || NIBPList.bSaveFlag;
    (void)SaveTempFile();
    // A full store whose archive failed cannot record the monitor that is still linked: its
    // archive is tried again at every periodic save until the bed is empty again.
    if (!bRecord && bLinked && bMonitoring && StoreFull()) {
        (void)AutoArchive(true);
    } else if (m_bNoNumber) {
        // The automatic archive that found no number left is tried here, not every second.
        m_bNoNumber = false;
        CheckAutoArchive();
    }
}

void clsDevice::Reload() {
    if (!bReload) return;
    if (mdlFunLib::CheckFile(MyTrc.sFileName, false) != mdlFunLib::kFileOK)
        Clear(true, false);
    else
        LoadFiles();
    bReload = false;
}
