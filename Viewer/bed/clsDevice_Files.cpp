// A bed's files beside its stem: loading, the working-trace save, deleting, emptying the bed, and
// the lock file that guards every change of a recording.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/vb/CodePage.h"
#include "common/vb/Format.h"

namespace {

// The lines of a lock file, without their line breaks.
QStringList LockLines(const QString& sFile) {
    QFile f;
    if (!recording::OpenForRead(sFile, f)) return {};
    const QString text = vb::FromAnsi(f.read(4096));
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) l = l.trimmed();
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

bool clsDevice::SaveFile() {
    // The exam's details name the channels the trace holds and its start: a live bed's save before
    // its first periodic one (the patient's details taken, a mark set) would write dots no reader
    // shows. A file opened for viewing keeps the details it was read with.
    if (nDataType == kLive) GetExamInfo(QStringLiteral("SaveFile"));
    const bool ok = NoteSave(MyTrc.SaveFile());
    bNotify = true;
    return ok;
}

bool clsDevice::SaveToFile(const QString& sNewFileName) {
    return MyTrc.SaveToFile(sNewFileName + QStringLiteral(".trc"));
}

void clsDevice::LoadFiles() {
    // A file a crash left unreadable is read from its newest readable copy, and a copy newer than
    // the file (a save killed before its rename) is taken over it; the next periodic save then
    // writes the file whole again. A file that does not read is never written over: a bed that
    // saves keeps it aside first, and tells the user once. An exam opened from the archive is read
    // as it stands: its files keep their names and bytes whatever they hold, and only the user's own
    // save of a change writes them.
    m_sLoadFault.clear();
    const QStringList moved = MoveAsideWhatIsNoFile();
    // One listing of the folder serves the spare copies of all three files.
    const recording::FolderNames names(sFileName);
    QStringList lost;      // neither the file nor a copy read
    QStringList replaced;  // the file did not read, a copy did
    const auto settle = [&](const QString& sFile, const QString& sFrom, bool bRefused) {
        if (sFrom.isEmpty()) {
            if (const QString k = KeepUnreadable(sFile, QString()); !k.isEmpty()) lost << k;
            return;
        }
        if (sFrom == sFile) return;
        if (bRefused)
            if (const QString k = KeepUnreadable(sFile, sFrom); !k.isEmpty()) replaced << k;
        // The save's own first step takes away whatever stands under its temporary name: a copy
        // read from there becomes the file now, where no save removes it before it is replaced.
        if (TidiesFolder() && sFrom == recording::TempName(sFile) &&
            !(bRefused && recording::StatusOf(sFile)))
            (void)recording::TakeTempFile(sFile, QStringLiteral("clsDevice.LoadFiles"));
    };
    bool bRefused = false;
    // A live bed's trace is only ever written by this program, with its head.
    const QString sTrcFrom = MyTrc.LoadNewest(nDataType == kLive, &bRefused, &names);
    settle(MyTrc.sFileName, sTrcFrom, bRefused);
    if (sTrcFrom.isEmpty()) {
        CTG.Reset();
        EventList.Reset();
        ExamInfo.Reset(true);
        MyTrc.Reset();
    } else {
        // The first new recording on top of a loaded one starts with a gap mark.
        CTG.tLastRecord = mdlFunLib::Now() - 1.0;
        sName = ExamInfo.sDevName;
        if (sTrcFrom != MyTrc.sFileName && TidiesFolder()) CTG.bSaveFlag = true;
    }
    const QString sTrendFrom = MVSTrend.LoadNewest(&bRefused, &names);
    settle(MVSTrend.sFileName, sTrendFrom, bRefused);
    if (sTrendFrom != MVSTrend.sFileName && TidiesFolder()) MVSTrend.bSaveFlag = MVSTrend.Count() > 0;
    const QString sNIBPFrom = NIBPList.LoadNewest(&bRefused, &names);
    settle(NIBPList.sFileName, sNIBPFrom, bRefused);
    if (sNIBPFrom != NIBPList.sFileName && TidiesFolder()) NIBPList.bSaveFlag = NIBPList.Count() > 0;
    // An archived file that does not read stays as it is: no save of this bed may write over it.
    if (nDataType == kArchive && !(lost.isEmpty() && replaced.isEmpty())) bWritable = false;
    bHaveData = CTG.Count() > 0 || NIBPList.Count() > 0 || MVSTrend.Count() > 0;
    // Told once, in the bed's visible line, until the bed is emptied.
    const auto tell = [this](const QString& sText, const QStringList& files) {
        if (files.isEmpty()) return;
        if (!m_sLoadFault.isEmpty()) m_sLoadFault += QStringLiteral("\r\n");
        // A name that is no text is shown the way a person reads it.
        QStringList shown;
        for (const QString& f : files) shown << mdlFunLib::ReadablePath(f);
        m_sLoadFault += sText + QStringLiteral("\r\n") + shown.join(QStringLiteral("\r\n"));
    };
    tell(LangStr(972), moved);
    tell(LangStr(964), lost);
    tell(LangStr(969), replaced);
}

QStringList clsDevice::MoveAsideWhatIsNoFile() {
    // Only a bed that saves writes there; a bed opened for viewing leaves the folder as it is.
    QStringList moved;
    if (!TidiesFolder()) return moved;
    const QString sSource = QStringLiteral("clsDevice.LoadFiles");
    QStringList names;
    for (const QString& sFile : {MyTrc.sFileName, MVSTrend.sFileName, NIBPList.sFileName})
        names << sFile << recording::TempName(sFile);
    for (const QString& sFile : names) {
        // A folder there takes no save's rename, a named pipe would hold the load, and a link
        // would bring another recording in under this bed: whatever it is, it goes aside whole and
        // the bed writes a file of its own under the name. The save's temporary name is read at
        // the load like the file, and takes the same rule.
        const QString sKind = mdlFunLib::NotAFile(sFile);
        if (sKind.isEmpty()) continue;
        const QString sAside = recording::KeepAside(sFile, sSource, QStringLiteral("not-a-file"));
        const QString sWhere = sAside.isEmpty() ? QStringLiteral("it could not be moved and stays")
                                                : QStringLiteral("moved aside unchanged to ") + sAside;
        mdlFunLib::LogError(sSource, sFile + QStringLiteral(" is ") + sKind + QStringLiteral(", not a file"),
                            0, {0, sWhere});
        moved << sFile + QStringLiteral(" (") + sKind + QStringLiteral("): ") + sWhere;
    }
    return moved;
}

bool clsDevice::TidiesFolder() const {
    return bWritable && nDataType != kArchive;
}

QString clsDevice::KeepUnreadable(const QString& sFile, const QString& sReadFrom) {
    // A missing or empty file holds nothing to keep.
    const std::optional<struct stat> st = recording::StatusOf(sFile);
    if (!st || !S_ISREG(st->st_mode) || st->st_size == 0) return QString();
    const QString sSource = QStringLiteral("clsDevice.LoadFiles");
    // Only a bed that saves would write over it; a file opened for viewing, and an archived exam's,
    // stays where it is.
    QString sKept = sFile;
    if (TidiesFolder()) {
        const QString sAside = recording::KeepAside(sFile, sSource);
        if (!sAside.isEmpty()) sKept = sAside;
    }
    mdlFunLib::LogError(
        sSource, mdlFunLib::ReadablePath(sFile) + QStringLiteral(" : read fail!"), 0,
        {0, (sReadFrom.isEmpty()
                 ? QStringLiteral("neither the file nor a copy of it can be read")
                 : QStringLiteral("the recording was read from ") + mdlFunLib::ReadablePath(sReadFrom)) +
                QStringLiteral("; kept as ") + mdlFunLib::ReadablePath(sKept)});
    return sKept;
}

bool clsDevice::SaveTempFile() {
    if (!CTG.bSaveFlag && !EventList.bSaveFlag) return true;
    GetExamInfo(QStringLiteral("SaveTempFile"));
    return NoteSave(MyTrc.SaveFile());
}

bool clsDevice::NoteSave(bool bSaved) {
    if (bSaved) {
        if (m_bSaveFault)
            mdlFunLib::LogError(QStringLiteral("clsDevice.SaveTempFile"),
                                MyTrc.sFileName + QStringLiteral(" : saved again"), 0);
        m_bSaveFault = false;
        m_sSaveFault.clear();
        return true;
    }
    // Only a bed whose recording lives on is told: a file opened for viewing keeps its file.
    if (nDataType != kLive || m_bSaveFault) return false;
    m_bSaveFault = true;
    m_sSaveFault = LangStr(960) + QStringLiteral("\r\n") + MyTrc.sFileName;
    // Once per outage: the save is tried again at every periodic save, without a further box.
    mdlFunLib::LogError(QStringLiteral("clsDevice.SaveTempFile"), m_sSaveFault, 1);
    return false;
}

bool clsDevice::DeleteFiles() {
    // Exactly the bed's own files, named literally: a stem holding "*" or "?" must not reach
    // other files, and dev<n>.cfg beside the live stem stays.
    bool ok = true;
    const recording::FolderNames names(sFileName);
    for (const QString& ext : mdlBedFiles::CompanionExtensions()) {
        const QString sFile = sFileName + ext;
        // The spare copies go with the file: a later load must not take them for this bed's.
        recording::DeleteSpareCopies(sFile, &names);
        if (!recording::StatusOf(sFile)) continue;
        if (!mdlFunLib::RemoveEntry(sFile)) {
            mdlFunLib::LogError(QStringLiteral("clsDevice.DeleteFiles"),
                                mdlFunLib::ReadablePath(sFile) + QStringLiteral(" cannot be deleted"), 0);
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
    if (mdlFunLib::EntryExists(sFile)) return held();
    // Created only when absent, in one step: of two stations trying at once exactly one wins. By
    // the name's bytes (an archived exam's name may be no text), never through a link, no more open
    // than its folder.
    const QByteArray path = mdlFunLib::PathBytes(sFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mdlFunLib::NewModeIn(mdlFunLib::GetParentPath(sFile), 0666)));
    if (fd < 0) return mdlFunLib::EntryExists(sFile) ? held() : fail();
    QFile f;
    if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(path.constData());
        return fail();
    }
    const QByteArray content = vb::ToAnsi(mdlBedFiles::ComputerName() + QStringLiteral("\r\n") +
                                          vb::GeneralDate(mdlFunLib::Now()) + QStringLiteral("\r\n"));
    const bool written = f.write(content) == content.size() && f.flush();
    f.close();
    if (!written) {
        ::unlink(path.constData());
        return fail();
    }
    return true;
}

bool clsDevice::UnlockDevice() {
    const QString sFile = LockFile();
    if (!mdlFunLib::EntryExists(sFile)) return true;
    if (mdlFunLib::RemoveEntry(sFile) && !mdlFunLib::EntryExists(sFile)) return true;
    mdlFunLib::LogError(QStringLiteral("clsDevice.UnlockDevice"),
                        QStringLiteral("Dev ") + QString::number(nDeviceNo) + QStringLiteral(" Unlock Fail!"),
                        0);
    return false;
}

bool clsDevice::IsLocked() const {
    return mdlFunLib::EntryExists(LockFile());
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
    m_sLoadFault.clear();
    bHaveData = false;
    SetRecord(false, mdlFunLib::Now());
    AlarmReset();
    AlmMsgList.Clear();
}
