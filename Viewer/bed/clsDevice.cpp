/*
 * Sets up one bed, closes it, and answers questions about its state and its exam. The constructor
 * ties the stores together; Init then gives the bed its identity, clears its run state, names its
 * files and loads them; Over saves the working trace of a writable bed at the end. GetExamInfo
 * gathers the exam's description from the stores and from the current values in RTNum, while the
 * alarm methods link RTNum's alarms with AlarmList and LED.
 */
#include "Viewer/bed/clsDevice.h"

#include <cmath>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/bed/BedPorts.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "common/LinkFrame.h"
#include "common/funlib/Ini.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

clsDevice::clsDevice() {
    // The alarms log through this pointer into the bed's own log. AlmMsgList is declared before
    // AlarmList and so is destroyed after it; keep that order.
    AlarmList.AlmMsgList = &AlmMsgList;
    ECGWave.Init(conECGRate, conMaxWaveTime);
    RespWave.Init(conRESPRate, conMaxWaveTime);
    PlethWave.Init(conPlethRate, conMaxWaveTime);
    MyTrc.SetCTG(CTG);
    MyTrc.SetEventList(EventList);
    MyTrc.SetExamInfo(ExamInfo);
}

clsDevice::~clsDevice() {
    Over();
}

void clsDevice::Over() {
    if (m_bOver) return;
    // Set before the save, so a save that fails is not tried again by the destructor.
    m_bOver = true;
    // Closing an exam or a trace file opened read-only must not write to it.
    if (bWritable) SaveTempFile();
}

void clsDevice::Init(int32_t nNewDeviceNo, int32_t nNewAreaIndex, int32_t nNewDataType, bool bNewWritable,
                     const QString& sNewFileName, const QString& sNewCaption,
                     const QString& sNewTraceSpelling) {
    // The identity comes first because the steps below build on it: the config and log names use
    // nDeviceNo, the automatic start uses nDataType, and the store files use sFileName and
    // sTraceSpelling.
    nDeviceNo = nNewDeviceNo;
    nAreaIndex = nNewAreaIndex;
    nDataType = nNewDataType;
    bWritable = bNewWritable;
    sFileName = sNewFileName;
    sTraceSpelling = sNewTraceSpelling;
    sCaption = sNewCaption;

    nWorkMode = 0;
    bInitDevice = bNotify = bReload = false;
    bHaveData = false;
    bRecord = false;
    nRecordDelay = 0;
    bForceRecord = false;

    const QString sFolder = platform::ProgramFolder();
    // Bed 3 reads dev3.cfg and logs to viewer-dev3.log, both in the program folder.
    sConfigFile = platform::JoinPath(
        sFolder, QStringLiteral("dev") + QString::number(nDeviceNo) + QStringLiteral(".cfg"));
    nNSTTimer = vb::CLng(vb::Val(mdlFunLib::ReadIni(sConfigFile, QStringLiteral("Monitor"),
                                                    QStringLiteral("nNSTTimer"), QStringLiteral("0"))));
    sHostIP.clear();
    sHostName.clear();
    DevMsg.Init(platform::JoinPath(
        sFolder, QStringLiteral("viewer-dev") + QString::number(nDeviceNo) + QStringLiteral(".log")));

    nTaskCount = 0;
    bLinked = false;
    tChanged = mdlFunLib::Now();
    nOnlineCtr = 0;
    nOutlineCtr = 0;
    ResetStatus();
    ClearEvent();
    sInfoMsg.clear();
    bMonitoring = false;
    // Only a live bed starts monitoring by itself; an opened exam or trace file stays off whatever
    // the setting says.
    if (nDataType == kLive && gAppAttr != nullptr && gAppAttr->nAutoStart != 0) StartMonitor();

    RTNum.InitValue(nDeviceNo);
    // The stores need their names before LoadFiles runs below.
    MVSTrend.SetFileName(mdlBedFiles::SpelledFile(sFileName, QStringLiteral(".mvs"), sTraceSpelling));
    NIBPList.SetFileName(mdlBedFiles::SpelledFile(sFileName, QStringLiteral(".nbp"), sTraceSpelling));
    MyTrc.SetFileName(mdlBedFiles::SpelledFile(sFileName, QStringLiteral(".trc"), sTraceSpelling));
    nGoodRunCount = 0;
    LoadFiles();
    // A lock left by an earlier run of this station no longer blocks the bed; another station's
    // lock on a shared folder stays.
    if (bWritable && IsLocked() && mdlBedFiles::IsOwnLock(LockOwner())) UnlockDevice();
}

QString clsDevice::OwnFile(const QString& sExt) const {
    return sTraceSpelling.isEmpty() ? sFileName + sExt
                                    : mdlBedFiles::SpelledFile(sFileName, sExt, sTraceSpelling);
}

void clsDevice::SetNSTTimer(bool bOn) {
    // On is stored as -1, but NSTTimer accepts any value other than 0 read from the config file.
    nNSTTimer = bOn ? -1 : 0;
    (void)mdlFunLib::WriteIni(sConfigFile, QStringLiteral("Monitor"), QStringLiteral("nNSTTimer"),
                              QString::number(nNSTTimer));
}

bool clsDevice::Writable() const {
    // A bed opened read-only also counts as writable here once remote writing is allowed and
    // nTaskCount has passed 60, counted from the 0 set by Init. Over and WaitArchive test
    // bWritable itself, so they do not follow this wider rule.
    return bWritable || (gAppAttr != nullptr && gAppAttr->nRemoteWritable != 0 && nTaskCount > 60);
}

bool clsDevice::ArchiveEn() const {
    if (nDataType == kLive) return true;
    // The setting must be exactly -1; another nonzero value does not count. An exam opened from
    // the archive gets false.
    return nDataType == kFile && gAppAttr != nullptr && gAppAttr->nOpenFileArchive == -1;
}

bool clsDevice::WaitArchive() const {
    return nDataType == kLive && bHaveData && bWritable;
}

void clsDevice::GetConfig() {
    // Runs before the copies below, so that RTNum takes over bHaveFMIP as it stands after the
    // modules are set.
    fetalproto::SetModules(*this);
    RTNum.bDualTemp = nMonitorType >= 100;
    RTNum.bIPExist = bHaveFMIP;
}

void clsDevice::GetConfigString() {
    sConfig = fetalproto::ModulesText(*this);
}

// Joins name, ID and the present time with # signs. The time is exact to the second, so two calls
// within one second for the same exam give the same name.
QString clsDevice::GetExportFilename() const {
    // Name and ID are typed by users and become part of a file name: no path may come out of them.
    return mdlBedFiles::SafeFilePart(ExamInfo.sName) + u'#' + mdlBedFiles::SafeFilePart(ExamInfo.sID) + u'#' +
           vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmddhhnnss"));
}

QString clsDevice::GetAlertStatusString() const {
    // The monitor's status uses the names of the alarm levels.
    return mdlApp::AlarmLevelText(nAlarmStatus);
}

void clsDevice::GetExamInfo(const QString& sCall) {
    ExamInfo.sStyle = LangStr(510);
    // The first store with data decides the start, in the order trace, vital-sign trend, NIBP
    // list, even if a later one began earlier. With none filled the present time is used, so an
    // empty bed gets a new start on each call.
    if (CTG.Count() >= 1)
        ExamInfo.tStart = EventList.GetStartTime();
    else if (MVSTrend.Count() > 0)
        ExamInfo.tStart = MVSTrend.GetStartTime();
    else if (NIBPList.Count() > 0)
        ExamInfo.tStart = NIBPList.GetStartTime();
    else
        ExamInfo.tStart = mdlFunLib::Now();
    const vb::Date t = ExamInfo.tStart;
    // A start in March 2024 gives the path 2024/03.
    ExamInfo.sFilePath =
        vb::FormatDate(t, QStringLiteral("yyyy")) + u'/' + vb::FormatDate(t, QStringLiteral("mm"));
    // A date value of zero falls in 1899, so a year up to 1900 means that the chosen store had no
    // real start time. The state of the stores is logged with the caller's name from sCall, and
    // the work goes on with that date.
    if (vb::Year(t) <= 1900) {
        if (platform::AppPort* app = platform::GetAppPort()) {
            const auto flag = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
            app->LogEvent(QStringLiteral("Error"), QStringLiteral("clsDevice.GetExamInfo"),
                          mdlApp::DataSourceTag(nDataType) + QString::number(nDeviceNo) +
                              QStringLiteral(", Start=") + vb::GeneralDate(t) + QStringLiteral(", sCall=") +
                              sCall + QStringLiteral(", CTG.bSaveFlag=") + flag(CTG.bSaveFlag) +
                              QStringLiteral(", CTG=") + QString::number(CTG.Count()) +
                              QStringLiteral(", EventList.bSaveFlag=") + flag(EventList.bSaveFlag) +
                              QStringLiteral(", T=") + vb::GeneralDate(EventList.GetStartTime()) +
                              QStringLiteral(", MVSTrend.bSaveFlag=") + flag(MVSTrend.bSaveFlag) +
                              QStringLiteral(", MVS=") + QString::number(MVSTrend.Count()) +
                              QStringLiteral(", T=") + vb::GeneralDate(MVSTrend.GetStartTime()) +
                              QStringLiteral(", NIBPList.bSaveFlag=") + flag(NIBPList.bSaveFlag) +
                              QStringLiteral(", NIBPList=") + QString::number(NIBPList.Count()) +
                              QStringLiteral(", T=") + vb::GeneralDate(NIBPList.GetStartTime()));
        }
    }
    // Dots divided by the dot rate give seconds: 1200 dots at 2 per second make 600. A rate of 0
    // is taken as 1 to avoid dividing by zero.
    ExamInfo.nTimeLen =
        vb::CLng(static_cast<double>(CTG.Count()) / (conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1));
    ExamInfo.sDevName = sName;
    // An opened exam or file keeps the device number it already has, since its own nDeviceNo need
    // not be the bed that recorded it.
    if (nDataType == kLive) ExamInfo.nDevNo = nDeviceNo;
    // The flags are only added to, so a signal seen at an earlier call stays marked after its
    // sensor has gone.
    ExamInfo.nFHR1Exist |= RTNum.FHR1Exist();
    ExamInfo.nFHR2Exist |= RTNum.FHR2Exist();
    ExamInfo.nUAExist |= RTNum.UAExist();
    ExamInfo.nAFMExist |= RTNum.AFMExist.nExist;
    ExamInfo.nMHRExist |= RTNum.HRExist();
    ExamInfo.nMSpO2Exist |= RTNum.SpO2Exist.nExist;
}

void clsDevice::AlarmInit() {
    // Add refuses a key that is already taken and returns nullptr, so the list is emptied before
    // the alarms are created anew.
    AlarmList.Clear();
    RTNum.InitAlarm(&AlarmList);
}

void clsDevice::AlarmReset() {
    AlarmList.Reset();
    // LED takes up the new level when its next pattern starts, so a blinking bed finishes its
    // running pattern first.
    LED.nLevel = 0;
}

void clsDevice::ResetStatus() {
    nBedNo = 0;
    nPrintStatus = 0;
    nPrintError = 0;
    nAlarmStatus = 0;
}

vb::Date clsDevice::DotTime(int32_t nDot) const {
    // The event list is asked because adding nDot to the start would be wrong after a gap in the
    // recording.
    return EventList.GetRealTime(nDot, 0);
}
