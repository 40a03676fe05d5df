// A recording leaves the bed by being archived: its trace, trend and NIBP list go into the archive
// folder tree, its analysis and partogram files are copied beside them and the exam gets its row in
// the database. Parts of a recording can be archived, dropped or removed; every such change runs
// under the bed's lock (the callers take it).
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "Viewer/bed/BedLock.h"
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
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

// Removes a file by its literal name and its bytes (a stem may hold wildcard characters, or be no
// text, which Qt's file classes cannot name); the entry itself, never through a link.
void RemoveLiteral(const QString& sFile, const char* sSource) {
    QString sWhy;
    if (mdlFunLib::EntryExists(sFile) && !mdlFunLib::RemoveEntry(sFile, &sWhy))
        mdlFunLib::LogError(QString::fromLatin1(sSource),
                            mdlFunLib::ReadablePath(sFile) + QStringLiteral(" cannot be deleted"), 0,
                            {0, sWhy});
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

bool clsDevice::ArchiveRecording(clsDevice& Source, bool bWithAnalysis, ArchiveFailure* failure) {
    bed::DatabasePort* db = bed::GetDatabasePort();
    const auto fail = [failure](ArchiveFailure f) {
        if (failure != nullptr) *failure = f;
        return false;
    };
    if (db == nullptr) return fail(ArchiveFailure::kDatabase);
    const QString sBase = db->sDBPath();
    clsExamInfo& e = Source.ExamInfo;
    // The archive folder may be written by others: no folder is made and no file goes through a
    // folder link planted there (the exam's file lies in the folder checked here).
    const QString sFolder = sBase + u'/' + e.sFilePath;
    if (mdlFunLib::LinkOnTheWay(sBase, sFolder + QStringLiteral("/x")) || !mdlFunLib::MakeDirEx(sFolder))
        return fail(ArchiveFailure::kFolder);
    const int32_t nOldID = e.nExamID;
    const QString sOldPath = e.sFilePath;
    if (db->Exam_Add(e, true) != 1) {
        e.nExamID = nOldID;
        e.sFilePath = sOldPath;
        return fail(db->NoNumberLeft() ? ArchiveFailure::kNoNumber : ArchiveFailure::kDatabase);
    }
    const QString t = sBase + u'/' + e.sFilePath;
    // The archive never writes over a file that stands: it is another exam's recording (the
    // database gives a name no file holds, so only another writer at the same moment can get here).
    for (const char* ext : {".trc", ".mvs", ".nbp", ".rpt1", ".rpt12", ".ptg"}) {
        struct stat st {};
        if (::lstat(mdlFunLib::PathBytes(t + QLatin1String(ext)).constData(), &st) != 0) continue;
        mdlFunLib::LogError(QStringLiteral("clsDevice.SaveArchive"),
                            mdlFunLib::ReadablePath(t + QLatin1String(ext)) +
                                QStringLiteral(" stands already; the archive writes over no file"),
                            0);
        (void)db->Exam_DelRow(e.nExamID);
        e.nExamID = nOldID;
        e.sFilePath = sOldPath;
        return fail(ArchiveFailure::kFile);
    }
    // The trend and the NIBP list belong to the exam as much as its trace does: they go with it,
    // and so do the analysis and partogram files of a whole recording. Every file must arrive.
    QStringList written;
    const auto put = [&](const char* ext, bool ok) {
        if (ok) written << t + QLatin1String(ext);
        return ok;
    };
    bool ok =
        put(".trc", Source.SaveToFile(t)) &&
        (Source.MVSTrend.Count() == 0 ||
         put(".mvs", Source.MVSTrend.SaveToFile(t + QStringLiteral(".mvs")))) &&
        (Source.NIBPList.Count() == 0 || put(".nbp", Source.NIBPList.SaveToFile(t + QStringLiteral(".nbp"))));
    for (const char* ext : {".rpt1", ".rpt12", ".ptg"}) {
        const QString sFrom = Source.OwnFile(QLatin1String(ext));
        if (!ok || !bWithAnalysis || !recording::StatusOf(sFrom)) continue;
        ok = put(ext, recording::CopyRecordingFile(sFrom, t + QLatin1String(ext),
                                                   QStringLiteral("clsDevice.SaveArchive")));
    }
    if (!ok) {
        // A row without all its files would be an exam nobody can open whole, and the retry of the
        // automatic archive would add one every second: what was written and the row go again,
        // and the bed keeps everything.
        mdlFunLib::LogError(QStringLiteral("clsDevice.SaveArchive"), t + QStringLiteral(" cannot be written"),
                            0);
        for (const QString& f : written) RemoveLiteral(f, "clsDevice.SaveArchive");
        (void)db->Exam_Del(e.nExamID);
        e.nExamID = nOldID;
        e.sFilePath = sOldPath;
        return fail(ArchiveFailure::kFile);
    }
    return true;
}

bool clsDevice::SaveArchive(ArchiveFailure* failure) {
    GetExamInfo(QStringLiteral("SaveArchive"));
    return ArchiveRecording(*this, true, failure);
}

bool clsDevice::AutoArchive(bool bFullStore) {
    if (!bWritable) return false;
    if (IsLocked()) {
        // Another station works on the bed: skipped quietly, unless the recording waits for it.
        if (bFullStore) NoteArchive(false, true, LockOwner() + QStringLiteral(" holds the lock"));
        return false;
    }
    bed::DatabasePort* db = bed::GetDatabasePort();
    // The retries run every second while the database or the archive folder fails: the database
    // stays quiet and this bed tells the user once per outage.
    if (db != nullptr) db->SetQuiet(true);
    QString sWhy;
    bed::BedLock lock(*this, 0);
    bool ok = static_cast<bool>(lock);
    if (!ok) {
        sWhy = sFileName + QStringLiteral(".lock cannot be made");
    } else {
        ArchiveFailure failure = ArchiveFailure::kDatabase;
        ok = SaveArchive(&failure);
        if (ok) Clear(true, true);
        lock.Release();
        m_bNoNumber = !ok && failure == ArchiveFailure::kNoNumber;
        if (m_bNoNumber) sWhy = QStringLiteral("no exam number is left: a row holds the highest there is");
        if (!ok && failure == ArchiveFailure::kDatabase && db != nullptr) sWhy = db->QuietFailure();
        if (!ok && sWhy.isEmpty())
            sWhy = failure == ArchiveFailure::kFolder ? QStringLiteral("the archive folder cannot be made")
                   : failure == ArchiveFailure::kDatabase
                       ? QStringLiteral("the database refused the exam")
                       : QStringLiteral("the archive files cannot be written");
    }
    if (db != nullptr) db->SetQuiet(false);
    NoteArchive(ok, bFullStore, sWhy);
    return ok;
}

void clsDevice::NoteArchive(bool bArchived, bool bFullStore, const QString& sWhy) {
    const QString sSource = QStringLiteral("clsDevice.AutoArchive");
    const vb::Date tNow = mdlFunLib::Now();
    if (bArchived) {
        if (m_nArchiveFault != ArchiveFault::kNone)
            mdlFunLib::LogError(
                sSource,
                QStringLiteral("Dev ") + QString::number(nDeviceNo) + QStringLiteral(" archived again"), 0);
        m_nArchiveFault = ArchiveFault::kNone;
        m_sArchiveFault.clear();
        return;
    }
    // A full store has stopped the recording: that is told even during an outage already shown.
    const ArchiveFault nFault = bFullStore ? ArchiveFault::kFullStore : ArchiveFault::kUnlinked;
    if (nFault > m_nArchiveFault) {
        m_nArchiveFault = nFault;
        m_sArchiveFault = bFullStore ? LangStr(962) : LangStr(961);
        m_tArchiveLogged = tNow;
        mdlFunLib::LogError(sSource, m_sArchiveFault, 1, {0, sWhy});
    } else if (mdlFunLib::DateToSec(std::fabs(tNow - m_tArchiveLogged)) >= 60) {
        // The log keeps at most a line a minute of a lasting outage.
        m_tArchiveLogged = tNow;
        mdlFunLib::LogError(sSource, m_sArchiveFault, 0, {0, sWhy});
    }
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
    RemoveLiteral(OwnFile(QStringLiteral(".rpt1")), "clsDevice.DeleteAnalysisFiles");
    RemoveLiteral(OwnFile(QStringLiteral(".rpt12")), "clsDevice.DeleteAnalysisFiles");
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
    const bool ok = ArchiveRecording(*front, false, &why);
    // The copy has nothing left to save.
    front->bWritable = false;
    front.reset();
    if (!ok) {
        // The database reports its own failures.
        if (why != ArchiveFailure::kDatabase && why != ArchiveFailure::kNoNumber) shown();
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
