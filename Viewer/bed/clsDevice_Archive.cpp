// A recording leaves the bed by being archived: its trace, trend and NIBP list go into the archive
// folder tree, its analysis and partogram files are copied beside them and the exam gets its row in
// the database. Parts of a recording can be archived, dropped or removed; every such change runs
// under the bed's lock (the callers take it).
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "Viewer/bed/BedLock.h"
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

int32_t DotsPerSecond() {
    return conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1;
}

// An index found by FindAfter, or the count when nothing lies at or after the point.
int32_t OrCount(int32_t nFound, int32_t nCount) {
    return nFound < 0 ? nCount : nFound;
}

QString YearMonth(vb::Date t) {
    return vb::FormatDate(t, QStringLiteral("yyyy")) + u'/' + vb::FormatDate(t, QStringLiteral("mm"));
}

// Removes a file by its literal name (a stem may hold wildcard characters).
void RemoveLiteral(const QString& sFile, const char* sSource) {
    if (QFileInfo::exists(sFile) && !QFile::remove(sFile))
        mdlFunLib::LogError(QString::fromLatin1(sSource), sFile + QStringLiteral(" cannot be deleted"), 0);
}

}  // namespace

void clsDevice::CheckArchiveDir() {
    const bed::DatabasePort* db = bed::GetDatabasePort();
    if (db == nullptr) return;
    const QString sYear = db->sDBPath() + u'/' + vb::FormatDate(ExamInfo.tStart, QStringLiteral("yyyy"));
    const QString sMonth = sYear + u'/' + vb::FormatDate(ExamInfo.tStart, QStringLiteral("mm"));
    if (!mdlFunLib::MakeDirEx(sYear) || !mdlFunLib::MakeDirEx(sMonth))
        mdlFunLib::LogError(QStringLiteral("clsDevice.CheckArchiveDir"), QString(), 1);
}

bool clsDevice::ArchiveRecording(clsDevice& Source, ArchiveFailure* failure) {
    bed::DatabasePort* db = bed::GetDatabasePort();
    const auto fail = [failure](ArchiveFailure f) {
        if (failure != nullptr) *failure = f;
        return false;
    };
    if (db == nullptr) return fail(ArchiveFailure::kDatabase);
    const QString sBase = db->sDBPath();
    clsExamInfo& e = Source.ExamInfo;
    if (!mdlFunLib::MakeDirEx(sBase + u'/' + e.sFilePath)) return fail(ArchiveFailure::kFolder);
    const int32_t nOldID = e.nExamID;
    const QString sOldPath = e.sFilePath;
    if (db->Exam_Add(e, true) != 1) {
        e.nExamID = nOldID;
        e.sFilePath = sOldPath;
        return fail(ArchiveFailure::kDatabase);
    }
    const QString t = sBase + u'/' + e.sFilePath;
    // The trend and the NIBP list belong to the exam as much as its trace does: they go with it.
    const bool written =
        Source.SaveToFile(t) &&
        (Source.MVSTrend.Count() == 0 || Source.MVSTrend.SaveToFile(t + QStringLiteral(".mvs"))) &&
        (Source.NIBPList.Count() == 0 || Source.NIBPList.SaveToFile(t + QStringLiteral(".nbp")));
    if (!written) {
        // A row without its files would be an exam nobody can open, and the retry of the automatic
        // archive would add one every second: the row goes again, with whatever was written.
        mdlFunLib::LogError(QStringLiteral("clsDevice.SaveArchive"), t + QStringLiteral(" cannot be written"),
                            0);
        (void)db->Exam_Del(e.nExamID);
        e.nExamID = nOldID;
        e.sFilePath = sOldPath;
        return fail(ArchiveFailure::kFile);
    }
    return true;
}

bool clsDevice::SaveArchive() {
    GetExamInfo(QStringLiteral("SaveArchive"));
    if (!ArchiveRecording(*this, nullptr)) return false;
    const QString t = bed::GetDatabasePort()->sDBPath() + u'/' + ExamInfo.sFilePath;
    for (const char* ext : {".rpt1", ".rpt12", ".ptg"}) {
        const QString sFrom = sFileName + QLatin1String(ext);
        if (QFileInfo::exists(sFrom)) (void)mdlFunLib::CopyFile(sFrom, t + QLatin1String(ext), true);
    }
    return true;
}

bool clsDevice::AutoArchive() {
    if (!bWritable || IsLocked()) return false;
    const bed::BedLock lock(*this, 0);
    if (!lock) return false;
    const bool ok = SaveArchive();
    if (ok) Clear(true, true);
    return ok;
}

void clsDevice::CopyBeforeTo(clsDevice& NewDevice, int32_t nCutPtr) const {
    const vb::Date t = EventList.GetRealTime(nCutPtr, 0);
    NewDevice.CTG = CTG;
    NewDevice.CTG.SetCount(nCutPtr);
    NewDevice.EventList = EventList;
    NewDevice.EventList.SetCount(OrCount(EventList.FindAfter(nCutPtr), EventList.Count()));
    NewDevice.ExamInfo.Equal(ExamInfo);
    NewDevice.ExamInfo.nTimeLen = vb::CLng(static_cast<double>(nCutPtr) / DotsPerSecond());
    NewDevice.ExamInfo.sFilePath = YearMonth(NewDevice.ExamInfo.tStart);
    // The copies keep the new bed's own file names.
    const QString sTrend = NewDevice.MVSTrend.sFileName;
    const QString sNIBP = NewDevice.NIBPList.sFileName;
    NewDevice.MVSTrend = MVSTrend;
    NewDevice.MVSTrend.SetCount(OrCount(MVSTrend.FindAfter(t), MVSTrend.Count()));
    NewDevice.MVSTrend.SetFileName(sTrend);
    NewDevice.NIBPList = NIBPList;
    NewDevice.NIBPList.SetCount(OrCount(NIBPList.FindAfter(t), NIBPList.Count()));
    NewDevice.NIBPList.SetFileName(sNIBP);
}

void clsDevice::DropBefore(int32_t nCutPtr) {
    const vb::Date t = EventList.GetRealTime(nCutPtr, 0);
    (void)CTG.ClearBefore(nCutPtr);
    (void)EventList.ClearBefore(OrCount(EventList.FindAfter(nCutPtr), EventList.Count()));
    EventList.MoveDotPtr(-nCutPtr);
    (void)EventList.InsertEvent(clsEventList::kMarkRecordStart, t, 0, LangStr(343));
    (void)MVSTrend.ClearBefore(OrCount(MVSTrend.FindAfter(t), MVSTrend.Count()));
    (void)NIBPList.ClearBefore(OrCount(NIBPList.FindAfter(t), NIBPList.Count()));
    (void)AlmMsgList.ClearBefore(t);
}

void clsDevice::CutBeforeTo(clsDevice& NewDevice, int32_t nCutPtr) {
    if (nCutPtr <= 0 || nCutPtr > CTG.Count() || &NewDevice == this) return;
    CopyBeforeTo(NewDevice, nCutPtr);
    DropBefore(nCutPtr);
}

void clsDevice::DeleteAnalysisFiles() {
    RemoveLiteral(sFileName + QStringLiteral(".rpt1"), "clsDevice.DeleteAnalysisFiles");
    RemoveLiteral(sFileName + QStringLiteral(".rpt12"), "clsDevice.DeleteAnalysisFiles");
}

bool clsDevice::SaveArchiveBefore(int32_t nCutPtr, bool* pbShown) {
    if (pbShown != nullptr) *pbShown = false;
    const auto shown = [pbShown] {
        mdlFunLib::LogError(QStringLiteral("clsDevice.SaveArchiveBefore"), LangStr(117), 1);
        if (pbShown != nullptr) *pbShown = true;
    };
    GetExamInfo(QStringLiteral("SaveArchiveBefore"));
    if (nCutPtr <= 0 || nCutPtr > CTG.Count()) return false;
    // The front part is archived from a copy; the bed is cut only once the copy is safely in the
    // archive, so a failure leaves the recording as it was. The copy lives in a folder of its own
    // that no other bed uses and that goes with it.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        shown();
        return false;
    }
    auto front = std::make_unique<clsDevice>();
    front->Init(nDeviceNo, 0, kArchive, true, dir.path() + QStringLiteral("/Dev256"), QString());
    CopyBeforeTo(*front, nCutPtr);
    ArchiveFailure why = ArchiveFailure::kDatabase;
    const bool ok = ArchiveRecording(*front, &why);
    // The copy has nothing left to save.
    front->bWritable = false;
    front.reset();
    if (!ok) {
        // The database reports its own failures.
        if (why != ArchiveFailure::kDatabase) shown();
        return false;
    }
    DropBefore(nCutPtr);
    if (nDataType == kLive) {
        ExamInfo.Reset(false);
    } else {
        ExamInfo.tStart = EventList.GetStartTime();
        ExamInfo.nTimeLen = vb::CLng(static_cast<double>(CTG.Count()) / DotsPerSecond());
        if (bed::DatabasePort* db = bed::GetDatabasePort()) (void)db->Exam_Update(ExamInfo);
    }
    (void)SaveFile();
    DeleteAnalysisFiles();
    return true;
}

void clsDevice::ClearBefore(int32_t nCutPtr) {
    // A cut point outside the recording leaves it as it is.
    if (nCutPtr <= 0 || nCutPtr > CTG.Count()) return;
    DropBefore(nCutPtr);
    (void)SaveFile();
    DeleteAnalysisFiles();
}

void clsDevice::RemoveSect(int32_t nFrom, int32_t nTo) {
    const int32_t c = CTG.Count();
    if (nFrom < 0 || nFrom >= c || nTo < nFrom) return;
    if (nTo > c - 1) nTo = c - 1;
    const int32_t nKeep = 30 * DotsPerSecond();
    if (nTo - nFrom <= nKeep) {
        // A short section keeps its place in time as a gap.
        CTG.SetNullData(nFrom, nTo - nFrom + 1);
        return;
    }
    const vb::Date tNew = EventList.GetRealTime(nTo, 0);
    const bool bInside = nTo < c - 1;
    if (bInside && nFrom > 0) {
        CTG.SetNullData(nFrom, nKeep);
        nFrom += nKeep;
    }
    if (bInside) {
        (void)CTG.RemoveSect(nFrom, nTo);
    } else {
        // Up to the end: the recording just ends at nFrom.
        CTG.SetCount(nFrom);
        CTG.bSaveFlag = true;
    }
    (void)EventList.RemoveSect(nFrom, nTo);
    if (bInside) (void)EventList.InsertEvent(clsEventList::kMarkRecordStart, tNew, nFrom, LangStr(343));
    (void)SaveFile();
    DeleteAnalysisFiles();
}
