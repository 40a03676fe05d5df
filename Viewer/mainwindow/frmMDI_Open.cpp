// Opening trace files and archive exams as beds of their own, each with its bed view; files
// dropped on the frame; and the batch that keeps the number of visible bed views within the limit.
#include <sys/stat.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/BedOpen.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/Globals.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace bedopen {

namespace {

// The path with links and relative parts resolved; empty when the file does not exist.
QString Canonical(const QString& sPath) {
    return sPath.isEmpty() ? QString() : QFileInfo(sPath).canonicalFilePath();
}

}  // namespace

QString LinkedFile(const QString& sPath) {
    struct stat st {};
    if (::lstat(mdlFunLib::PathBytes(sPath).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return sPath;
    const QString sReal = db::ResolvedPath(sPath);
    return sReal.isEmpty() ? sPath : sReal;
}

bool IsTraceName(const QString& sFileName) {
    return sFileName.right(4).toLower() == QLatin1String(".trc");
}

int32_t NextFileNo(int32_t nTick, const std::function<bool(int32_t)>& bTaken) {
    int32_t n = nTick;
    while (bTaken(n)) ++n;
    return n;
}

int RunBatch(int nItems, int32_t nMaxWin, const std::function<int32_t()>& nViews,
             const std::function<void(int)>& open) {
    for (int i = 0; i < nItems; ++i) {
        if (nViews() >= nMaxWin) {
            (void)mdlFunLib::MyMsgBox(LangStr(272), msgbox::kCritical, QString());
            return i;
        }
        open(i);
    }
    return nItems;
}

bool SameFile(const QString& a, const QString& b) {
    const QString ca = Canonical(a);
    return !ca.isEmpty() && ca == Canonical(b);
}

}  // namespace bedopen

namespace {

void FileMessage(const QString& sFileName, const QString& sText) {
    (void)mdlFunLib::MyMsgBox(sFileName + QStringLiteral("\r\n") + sText, msgbox::kCritical, QString());
}

void ExamMessage(int32_t nRecordNo, const QString& sText) {
    (void)mdlFunLib::MyMsgBox(LangStr(81) + QString::number(nRecordNo) + QStringLiteral("\r\n") + sText,
                              msgbox::kCritical, QString());
}

// A bed already uses this file: the same file base, or the same file reached by another path.
bool FileAlreadyOpen(const QString& sBase, const QString& sFileName) {
    if (gDeviceList->FindDeviceFile(sBase)) return true;
    for (const clsDevice* d : *gDeviceList)
        if (bedopen::SameFile(d->sFileName + QStringLiteral(".trc"), sFileName)) return true;
    return false;
}

}  // namespace

bool frmMDI::CMD_LoadFile(const QString& sFileName) {
    if (gDeviceList == nullptr) return false;
    // 1. The name.
    if (!bedopen::IsTraceName(sFileName)) {
        FileMessage(sFileName, LangStr(822));
        return false;
    }
    // A link the user picked stands for the file it leads to: that file is opened under its own
    // path, since no reader opens a recording through a link, and so the bed's other files and
    // the check below for a file already open are the file's own.
    const QString sPath = bedopen::LinkedFile(QDir::cleanPath(QFileInfo(sFileName).absoluteFilePath()));
    // 2. A readable trace file.
    {
        clsTrc trc;
        trc.SetFileName(sPath);
        if (trc.GetFileVer() == -1) {
            FileMessage(sFileName, LangStr(847));
            return false;
        }
    }
    // 3. A file of the archive (reached by any path) opens as its exam.
    if (gDB != nullptr) {
        if (gDB->FileInDB(sPath)) {
            FileMessage(sFileName, LangStr(852));
            const int32_t nExamID = gDB->Exam_QueryFile(sPath);
            if (nExamID > 0) (void)CMD_LoadRecord(nExamID);
            return false;
        }
    }
    // 4. Not open already, under any path: two beds would write one set of files.
    const QString sBase = sPath.chopped(4);
    if (FileAlreadyOpen(sBase, sPath)) {
        FileMessage(sFileName, LangStr(823));
        return false;
    }
    // 5. The bed's number: the first free one from the tick up.
    const int32_t n = bedopen::NextFileNo(
        mdlFunLib::TickCount(), [](int32_t k) { return gDeviceList->FindDevice(k, clsDevice::kFile); });
    // 6. The bed, which loads the recording stored under the base; 7. its view, which shows itself.
    clsDevice* bed = gDeviceList->Add(QStringLiteral("Fil") + QString::number(n));
    if (bed == nullptr) return false;
    bed->Init(n, picStatus->CurAreaIndex(), clsDevice::kFile, true, sBase, QString());
    (void)AddView(bed, true);
    return true;
}

bool frmMDI::CMD_LoadRecord(int32_t nRecordNo) {
    if (gDeviceList == nullptr) return false;
    // 1. Not open already.
    if (gDeviceList->FindDevice(nRecordNo, clsDevice::kArchive)) {
        ExamMessage(nRecordNo, LangStr(121));
        return false;
    }
    // 2. The exam's row; a number without a row leaves the record empty and fails below.
    clsExamInfo exam;
    if (gDB != nullptr) (void)gDB->Exam_GetOne(nRecordNo, exam);
    const QString sDBPath = gDB != nullptr ? gDB->sDBPath : QString();
    // 3., 4. Its trace file, which must lie inside the archive folder: the path comes from the
    // database, and a row pointing elsewhere must not open (or later write) another file.
    const QString sBase = db::ExamBase(sDBPath, exam.sFilePath);
    const QString sTrace = db::ExamTrace(sDBPath, exam.sFilePath);
    if (exam.sFilePath.isEmpty() || !db::InsideArchive(sTrace, sDBPath)) {
        if (!exam.sFilePath.isEmpty())
            mdlFunLib::LogError(QStringLiteral("frmMDI.CMD_LoadRecord"),
                                LangStr(81) + QString::number(nRecordNo) + QStringLiteral(": ") +
                                    exam.sFilePath + QStringLiteral(" lies outside the archive folder"),
                                0);
        ExamMessage(nRecordNo, LangStr(124));
        return false;
    }
    // A trace a crash left empty still opens when a readable copy lies beside it (the bed loads it).
    const std::optional<struct stat> trace = recording::StatusOf(sTrace);
    if (!(trace && S_ISREG(trace->st_mode) && trace->st_size > 0) &&
        recording::SpareCopies(sTrace).isEmpty()) {
        ExamMessage(nRecordNo, LangStr(124));
        return false;
    }
    // 5. The bed, writable as the setting allows, with the exam's number and archive path. A case
    // twin's exam (its row names its trace, "X.TRC" beside "X.trc") reads its own files and opens
    // read-only: the bed's lock and spare copies are named by the stem the other recording shares.
    clsDevice* bed = gDeviceList->Add(QStringLiteral("Rec") + QString::number(nRecordNo));
    if (bed == nullptr) return false;
    const QString sSpelling = db::TraceSpelling(sDBPath, exam.sFilePath);
    bed->Init(nRecordNo, picStatus->CurAreaIndex(), clsDevice::kArchive,
              gAppAttr != nullptr && gAppAttr->nModifyArchive != 0 && sSpelling.isEmpty(), sBase, QString(),
              sSpelling);
    bed->ExamInfo.nExamID = nRecordNo;
    bed->ExamInfo.sFilePath = exam.sFilePath;
    // 6. Its view.
    (void)AddView(bed, true);
    return true;
}

void frmMDI::LoadFiles(const QStringList& sFiles) {
    (void)bedopen::RunBatch(
        static_cast<int>(sFiles.size()), conMaxWinCount, [] { return mdlApp::CountViews(mdlApp::kDataAll); },
        [this, &sFiles](int i) { (void)CMD_LoadFile(sFiles[i]); });
}

void frmMDI::LoadRecords(const QStringList& sRecordNos) {
    (void)bedopen::RunBatch(
        static_cast<int>(sRecordNos.size()), conMaxWinCount,
        [] { return mdlApp::CountViews(mdlApp::kDataAll); },
        [this, &sRecordNos](int i) { (void)CMD_LoadRecord(vb::ValLong(sRecordNos[i])); });
}

void frmMDI::MDIForm_OLEDragDrop(const QMimeData* Data) {
    if (Data == nullptr || !Data->hasUrls()) return;
    QStringList sFiles;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile()) sFiles << url.toLocalFile();
    LoadFiles(sFiles);
}

void frmMDI::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void frmMDI::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    MDIForm_OLEDragDrop(event->mimeData());
}
