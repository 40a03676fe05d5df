// The bed view's commands on its bed: the patient data, diagnosis, printing, archiving all or the
// part before a dot, clearing and cutting, the selection, and the checks after archiving. Each
// command checks its conditions in order and ends silently at the first that fails unless a text
// says why; a command that works on the recording holds the bed's lock file until it ends, on
// every path.
#include <QAction>
#include <QScrollBar>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace {

constexpr int kError = 16, kQuestion = 36, kWarning = 48;
constexpr int kNo = 7, kYes = 6;
const int32_t dpm = conCTGDotPerMinute;

// The bed's lock for the time of one command: released when the command ends, whichever way.
class BedLock {
public:
    // A lock that could not be taken leaves m_bHeld false, so the destructor does not unlock a bed
    // this command never held.
    BedLock(clsDevice& bed, int64_t hWnd) : m_bed(&bed), m_bHeld(bed.LockDevice(hWnd)) {}
    ~BedLock() { Release(); }
    BedLock(const BedLock&) = delete;
    BedLock& operator=(const BedLock&) = delete;
    explicit operator bool() const { return m_bHeld; }
    // Clearing the flag makes a second call harmless: after an explicit Release the destructor no
    // longer touches the bed.
    void Release() {
        if (m_bHeld) (void)m_bed->UnlockDevice();
        m_bHeld = false;
    }

private:
    clsDevice* m_bed;
    bool m_bHeld;
};

// Without a user list the answer is false, so the commands that ask for rights do nothing until
// one is loaded.
bool Rights() {
    return gUserList && gUserList->Over(1);
}

// The span in dots, from a setting in minutes; 20 minutes when the settings are not loaded.
int32_t SelectSpan() {
    return (gCTGAttr ? gCTGAttr->nSelectTimeLen : 20) * dpm;
}

}  // namespace

bool frmView::CanWrite() const {
    return Device && Rights() && Device->Writable();
}

// Adds ArchiveEn to the conditions of CanWrite; the commands that archive, clear or cut the
// recording ask this one.
bool frmView::CanArchive() const {
    return Device && Rights() && Device->ArchiveEn() && Device->Writable();
}

// Follows each change of the recording's length: the scroll bars are fitted to what is left, and
// the selection goes because its dots were counted on the recording as it was.
void frmView::AfterDataChange() {
    Form_AdjustScroll();
    CMD_CancelSelect();
}

void frmView::CMD_PatientInfo() {
    if (!CanWrite()) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    // An automatic patient ID only for the live bed's record that has none yet.
    int32_t nAutoCreateID = 0;
    // The two settings are combined bit by bit: 3 and 2 give 2, while 1 and 2 share no bit and
    // give 0.
    if (Device->ExamInfo.sID.isEmpty() && Device->nDataType == clsDevice::kLive && gDB && gExamInfoAttr)
        nAutoCreateID = gDB->nAutoCreateID & gExamInfoAttr->nID;
    // An opener that is not set makes the command end quietly. The trace file is saved only when
    // the opener returns true, and the lock covers both the dialog and the save.
    const auto& open = viewcmd::ViewOpeners().patient;
    if (open && open(Device->ExamInfo, sViewCaption, true, nAutoCreateID, Device->nDataType, window())) {
        (void)Device->SaveTRC();
        bExamChanged = true;
    }
}

void frmView::CMD_MoveBed() {
    // Device is tested first because nDataType is read before CanWrite makes its own null test.
    if (!Device || Device->nDataType != clsDevice::kLive || !CanWrite()) return;
    if (!gAppAttr || gAppAttr->nMoveBedEn == 0) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    const auto& open = viewcmd::ViewOpeners().moveBed;
    if (open && open(nDeviceNo, sViewCaption)) {
        if (ViewHost()) ViewHost()->MDIs_CancelSelect();
    }
}

void frmView::CMD_Diagnose() {
    if (!CanWrite()) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    CMD_DiagnoseSimple();
}

// Tests neither Device nor the rights and takes no lock; CMD_Diagnose does all three before
// calling it, and another caller must do the same.
void frmView::CMD_DiagnoseSimple() {
    // The limit itself is refused: a trace of exactly five minutes still gets the message.
    if (Device->CTG.Count() <= 5 * dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(110), kError);
        return;
    }
    const auto& open = viewcmd::ViewOpeners().diagnose;
    if (open && open(Device->ExamInfo, sViewCaption, true)) {
        (void)Device->SaveTRC();
        bExamChanged = true;
    }
}

void frmView::CMD_DiagnoseAssist() {
    if (!Device || !CTGPic) return;
    // The section comes from the recording's length, the first dot shown, the selection and the
    // default span. Its own length, not the recording's, must exceed five minutes.
    const viewcmd::Section s = viewcmd::AssistSection(
        Device->CTG.Count(), CTGPic->ShowPtr(), CTGPic->nSelectStart, CTGPic->nSelectEnd, SelectSpan(), dpm);
    if (s.nLen <= 5 * dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(110), kError);
        return;
    }
    const auto& open = viewcmd::ViewOpeners().scoringReport;
    if (open && open(*Device, s, sViewCaption, true)) {
        (void)Device->SaveTRC();
        bExamChanged = true;
    }
    // Reached whether or not the report was accepted; only the refusal above leaves the selection
    // in place, so the user can still change it.
    CMD_CancelSelect();
}

QString frmView::AnalysisProgram() {
    return platform::MapWindowsPath(QStringLiteral("C:\\Program Files\\Velkant\\Velkant.exe"));
}

void frmView::CMD_OldVelkant() {
    if (!Device) return;
    if (Device->CTG.Count() <= 20 * dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(110), kError);
        return;
    }
    // The trace file is one argument, whatever its path holds: no command line is built from it.
    const auto& start = viewcmd::ViewOpeners().startProgram;
    // A missing starter and a failed start end in the same log entry.
    if (!start || !start(AnalysisProgram(), {Device->MyTrc.sFileName}))
        mdlFunLib::LogError(QStringLiteral("frmView.CMD_OldVelkant"), QStringLiteral("Call Velkant Fail！"),
                            1);
}

void frmView::CMD_Partogram() {
    if (!CanWrite()) return;
    // Tested before the lock is taken, so the message does not keep the bed locked while it waits
    // for the user.
    if (Device->CTG.Count() <= dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(142), kError);
        return;
    }
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    const auto& open = viewcmd::ViewOpeners().partogram;
    if (open) open(*Device, sViewCaption, true);
}

// Fills PrintJob and returns true, or explains the refusal and returns false with PrintJob
// unchanged. CMD_Print passes the job on only after true.
bool frmView::Print_PrepareCTG() {
    if (Device->CTG.Count() <= dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(111), kError);
        return false;
    }
    const viewcmd::Section s = viewcmd::PrintSection(
        Device->CTG.Count(), CTGPic->ShowPtr(), CTGPic->nSelectStart, CTGPic->nSelectEnd, SelectSpan(), dpm);
    PrintJob = {QStringLiteral("Rpt0"), s.nStart, s.nLen, nullptr, QRect()};
    return true;
}

bool frmView::Print_PrepareMVSList() {
    if (Device->MVSTrend.Count() == 0) {
        (void)mdlFunLib::MyMsgBox(LangStr(112), kError);
        return false;
    }
    // The trend list's first row shown comes with its pane; until then the list prints from its top.
    PrintJob = {QStringLiteral("MVSList"), 0, 0, nullptr, QRect()};
    return true;
}

bool frmView::Print_PrepareNIBPList() {
    if (Device->NIBPList.Count() == 0) {
        (void)mdlFunLib::MyMsgBox(LangStr(113), kError);
        return false;
    }
    PrintJob = {QStringLiteral("NIBPList"), 0, 0, nullptr, QRect()};
    return true;
}

// The visible pane decides what is printed, tested in the order trace, vital-sign list, NIBP list.
// With none of them visible bPrepared stays false and nothing is printed, but the selection is
// still cancelled.
void frmView::CMD_Print() {
    if (!CanWrite()) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    bool bPrepared = false;
    if (pane[viewlayout::picCTGBack]->isVisible())
        bPrepared = Print_PrepareCTG();
    else if (pane[viewlayout::picMVSListBack]->isVisible())
        bPrepared = Print_PrepareMVSList();
    else if (pane[viewlayout::picNIBPListBack]->isVisible())
        bPrepared = Print_PrepareNIBPList();
    const auto& open = viewcmd::ViewOpeners().print;
    if (bPrepared && open) open(*Device, PrintJob, sViewCaption);
    CMD_CancelSelect();
}

void frmView::CMD_SaveAll() {
    if (!CanArchive()) return;
    // Refused only when all three stores have too little: a trace of up to a minute counts as
    // nothing, yet a single NIBP reading is enough to archive.
    if (Device->CTG.Count() <= dpm && Device->NIBPList.Count() == 0 && Device->MVSTrend.Count() == 0) {
        (void)mdlFunLib::MyMsgBox(LangStr(116), kError);
        return;
    }
    if (Device->ExamInfo.sName.isEmpty() && mdlFunLib::MyMsgBox(LangStr(114), kQuestion) == kNo) return;
    if (Device->bRecord && mdlFunLib::MyMsgBox(LangStr(115), kQuestion) == kNo) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    // The archive must succeed before Clear runs; a failure returns here with the bed not cleared,
    // so the data is not lost.
    if (!Device->SaveArchive()) {
        (void)mdlFunLib::MyMsgBox(LangStr(117), kError);
        return;
    }
    Device->Clear(true, true);
    AfterDataChange();
    CheckDiskAndBackup();
    // An archived trace file has nothing left to show.
    if (Device->nDataType == clsDevice::kFile) {
        // Released before closing, because the lock keeps only a bare pointer to the bed and must
        // not use it once closing may have torn the view down.
        lock.Release();
        (void)close();
    }
}

void frmView::CMD_SaveBefore(int32_t nCutPtr) {
    if (!CanArchive()) return;
    // The part to archive must be longer than one minute; a cut at exactly one minute is refused.
    if (nCutPtr <= dpm) {
        (void)mdlFunLib::MyMsgBox(LangStr(118), kError);
        return;
    }
    if (Device->ExamInfo.sName.isEmpty() && mdlFunLib::MyMsgBox(LangStr(114), kQuestion) == kNo) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    // Asked with the lock already held, so the bed stays locked while the user decides; any answer
    // but Yes ends the command and frees it.
    if (mdlFunLib::MyMsgBox(LangStr(119), kQuestion) != kYes) return;
    bool bShown = false;
    // bShown reports whether the call has already told the user of the failure, so that text 117
    // does not follow as a second message.
    if (!Device->SaveArchiveBefore(nCutPtr, &bShown)) {
        // The recording is still whole on the bed: say so rather than carry on as if archived.
        if (!bShown) (void)mdlFunLib::MyMsgBox(LangStr(117), kError);
        return;
    }
    hsbCTG->setValue(0);
    vsbFullCTG->setValue(0);
    AfterDataChange();
    CheckDiskAndBackup();
}

// Clears without archiving, so only an explicit Yes goes on. A trace file's view is then closed as
// in CMD_SaveAll, with the lock released first.
void frmView::CMD_ClearAll() {
    if (!CanArchive()) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    if (mdlFunLib::MyMsgBox(LangStr(120), kQuestion) != kYes) return;
    Device->Clear(true, true);
    AfterDataChange();
    if (Device->nDataType == clsDevice::kFile) {
        lock.Release();
        (void)close();
    }
}

void frmView::CMD_ClearBefore(int32_t nCutPtr) {
    if (!CanArchive()) return;
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    if (mdlFunLib::MyMsgBox(LangStr(120), kQuestion) != kYes) return;
    Device->ClearBefore(nCutPtr);
    AfterDataChange();
}

void frmView::CMD_RemoveSelected() {
    if (!CanArchive() || !CTGPic) return;
    const int32_t nFrom = CTGPic->nSelectStart, nTo = CTGPic->nSelectEnd;
    // -1 marks an end of the selection that is not set; both are needed.
    if (nFrom == -1 || nTo == -1) return;
    // A selection from the first dot is a cut of the beginning: 0 to 600 becomes
    // CMD_ClearBefore(600), while 300 to 600 goes to RemoveSect. The hand-over comes before the
    // lock and the question because CMD_ClearBefore has its own of both.
    if (nFrom == 0) {
        CMD_ClearBefore(nTo);
        return;
    }
    BedLock lock(*Device, WindowHandle());
    if (!lock) return;
    if (mdlFunLib::MyMsgBox(LangStr(120), kQuestion) != kYes) return;
    Device->RemoveSect(nFrom, nTo);
    AfterDataChange();
}

void frmView::CheckDiskAndBackup() {
    const QString sDBPath = gDB ? gDB->sDBPath : QString();
    const auto& freeOf = viewcmd::ViewOpeners().fixedDriveFree;
    if (!sDBPath.isEmpty() && freeOf) {
        const std::optional<int64_t> nFree = freeOf(sDBPath);
        // Whole megabytes, rounded down: 104857599 bytes give 99 and warn, 104857600 give 100 and
        // do not. An unknown free space gives no warning.
        if (nFree && *nFree / 1048576 < 100)
            (void)mdlFunLib::MyMsgBox(sDBPath + QStringLiteral("\r\n") + LangStr(147), kWarning);
    }
    if (!gAppAttr || gAppAttr->nBackupRemind == 0) return;
    // The age is counted from the last backup if its text can be read, otherwise from the first
    // run.
    vb::Date tLast = gAppEx ? gAppEx->tFirstRun : vb::kNullDate;
    const QString sBackup = gAppAttr->BackupTime();
    vb::Date tBackup = vb::kNullDate;
    if (!sBackup.isEmpty() && gAppAttr->ReadDateText(sBackup, &tBackup)) tLast = tBackup;
    // Dates are day numbers, so the difference is in days, and a half rounds to the even number.
    // With a reminder at 7 days, 6.5 rounds to 6 and stays quiet, while 6.6 rounds to 7 and warns.
    if (vb::RoundHalfEven(mdlFunLib::Now() - tLast) >= gAppAttr->nBackupRemind)
        (void)mdlFunLib::MyMsgBox(LangStr(840), kWarning);
}
