// A bed's files beside its stem: loading, the working-trace save, deleting, emptying the bed, and
// the lock file that guards every change of a recording.
#include <QFile>
#include <QFileInfo>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/bed/clsDevice.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/CodePage.h"
#include "common/vb/Format.h"

namespace {

bool Usable(const QString& sFile) {
    return mdlFunLib::CheckFile(sFile, false) == mdlFunLib::kFileOK;
}

// The lines of a lock file, without their line breaks.
QStringList LockLines(const QString& sFile) {
    QFile f(sFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = vb::FromAnsi(f.read(4096));
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) l = l.trimmed();
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

bool clsDevice::SaveFile() {
    const bool ok = MyTrc.SaveFile();
    bNotify = true;
    return ok;
}

bool clsDevice::SaveToFile(const QString& sNewFileName) {
    return MyTrc.SaveToFile(sNewFileName + QStringLiteral(".trc"));
}

void clsDevice::LoadFiles() {
    if (!Usable(MyTrc.sFileName)) {
        CTG.Reset();
        EventList.Reset();
        ExamInfo.Reset(true);
        MyTrc.Reset();
    } else {
        (void)MyTrc.LoadFile(false);
        // The first new recording on top of a loaded one starts with a gap mark.
        CTG.tLastRecord = mdlFunLib::Now() - 1.0;
        sName = ExamInfo.sDevName;
    }
    if (!Usable(MVSTrend.sFileName))
        MVSTrend.Reset();
    else
        (void)MVSTrend.LoadFile(false);
    if (!Usable(NIBPList.sFileName))
        NIBPList.Reset();
    else
        (void)NIBPList.LoadFile(false);
    bHaveData = CTG.Count() > 0 || NIBPList.Count() > 0 || MVSTrend.Count() > 0;
}

void clsDevice::SaveTempFile() {
    if (!CTG.bSaveFlag && !EventList.bSaveFlag) return;
    GetExamInfo(QStringLiteral("SaveTempFile"));
    (void)MyTrc.SaveFile();
}

bool clsDevice::DeleteFiles() {
    // Exactly the bed's own files, named literally: a stem holding "*" or "?" must not reach
    // other files, and dev<n>.cfg beside the live stem stays.
    bool ok = true;
    for (const QString& ext : mdlBedFiles::CompanionExtensions()) {
        const QString sFile = sFileName + ext;
        if (!QFileInfo::exists(sFile)) continue;
        if (!QFile::remove(sFile)) {
            mdlFunLib::LogError(QStringLiteral("clsDevice.DeleteFiles"),
                                sFile + QStringLiteral(" cannot be deleted"), 0);
            ok = false;
        }
    }
    bNotify = true;
    return ok;
}

QString clsDevice::LockOwner() const {
    const QStringList lines = LockLines(LockFile());
    return lines.isEmpty() ? QString() : lines.front();
}

bool clsDevice::LockDevice(int64_t /*hWnd*/) {
    const QString sFile = LockFile();
    const auto fail = [this] {
        mdlFunLib::LogError(
            QStringLiteral("clsDevice.LockDevice"),
            QStringLiteral("Dev ") + QString::number(nDeviceNo) + QStringLiteral(" Lock Fail!"), 0);
        return false;
    };
    const auto held = [&]() {
        const QStringList lines = LockLines(sFile);
        if (lines.size() < 2) return fail();
        mdlFunLib::MyMsgBox(LangStr(138) + QStringLiteral("\r\n") + LangStr(80) + QString::number(nDeviceNo) +
                                QStringLiteral("\r\n") + lines[0] + QStringLiteral("\r\n") + lines[1],
                            msgbox::kCritical, QString());
        return false;
    };
    if (QFileInfo::exists(sFile)) return held();
    QFile f(sFile);
    // Created only when absent, in one step: of two stations trying at once exactly one wins.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QFileInfo::exists(sFile) ? held() : fail();
    const QByteArray content = vb::ToAnsi(mdlBedFiles::ComputerName() + QStringLiteral("\r\n") +
                                          vb::GeneralDate(mdlFunLib::Now()) + QStringLiteral("\r\n"));
    const bool written = f.write(content) == content.size() && f.flush();
    f.close();
    if (!written) {
        QFile::remove(sFile);
        return fail();
    }
    return true;
}

bool clsDevice::UnlockDevice() {
    const QString sFile = LockFile();
    if (!QFileInfo::exists(sFile)) return true;
    if (QFile::remove(sFile) && !QFileInfo::exists(sFile)) return true;
    mdlFunLib::LogError(QStringLiteral("clsDevice.UnlockDevice"),
                        QStringLiteral("Dev ") + QString::number(nDeviceNo) + QStringLiteral(" Unlock Fail!"),
                        0);
    return false;
}

bool clsDevice::IsLocked() const {
    return QFileInfo::exists(LockFile());
}

void clsDevice::Clear(bool bClearExamInfo, bool bDelAllFiles) {
    RTNum.Reset();
    ClearEvent();
    RTNum.ResetExistFlag();
    MVSTrend.Reset();
    NIBPList.Reset();
    CTG.Reset();
    EventList.Reset();
    if (bClearExamInfo) ExamInfo.Reset(true);
    MyTrc.Reset();
    if (bDelAllFiles) (void)DeleteFiles();
    bHaveData = false;
    SetRecord(false, mdlFunLib::Now());
    AlarmReset();
    AlmMsgList.Clear();
}
