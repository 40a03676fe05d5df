// Checks of the archive folder's care from outside: the backup window's run without its window,
// the rebuild of the exam rows from the archive's traces, and the folder write test.
#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonObject>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/BackupRun.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Format.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_boxes.h"

namespace {

std::unique_ptr<clsDB> OpenDatabase(const QString& sProgramDir) {
    platform::SetProgramFolder(sProgramDir);
    auto d = std::make_unique<clsDB>();
    if (!d->bInitOK) throw probe::Error("the database could not be prepared");
    return d;
}

int32_t ExamRows(clsDB& d) {
    int32_t nRecords = 0, nPatients = 0, nTime = 0;
    if (d.Exam_GetInfo(nRecords, nPatients, nTime) != 1)
        throw probe::Error("the exam rows cannot be counted");
    return nRecords;
}

// The application settings as the viewer holds them, for as long as a command runs.
struct AppSettings {
    AppSettings() { gAppAttr = &attr; }
    ~AppSettings() { gAppAttr = nullptr; }
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;
    clsAppAttr attr;
};

// The row of an exam number, or a usage error.
clsExamInfo ExamRow(clsDB& d, const QString& sId) {
    clsExamInfo row;
    if (!d.Exam_GetOne(probe::ParseInt32(sId), row)) throw probe::Error("no exam row has this number");
    return row;
}

// What the main window's open of an exam's row reaches: the trace it opens (readably) and the
// recording an exam bed reads from it, writable as the setting lets the window open it.
QJsonObject OpenExam(clsDB& d, const clsAppAttr& attr, const QString& sId) {
    const clsExamInfo row = ExamRow(d, sId);
    const QString sTrace = db::ExamTrace(d.sDBPath, row.sFilePath);
    struct stat st {};
    const bool bThere = ::stat(mdlFunLib::PathBytes(sTrace).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_size > 0 && db::InsideArchive(sTrace, d.sDBPath);
    QJsonObject out{{QStringLiteral("row"), row.sFilePath},
                    {QStringLiteral("trace"), mdlFunLib::ReadablePath(sTrace)},
                    {QStringLiteral("opens"), bThere}};
    if (bThere) {
        clsDevice exam;
        const QString sSpelling = db::TraceSpelling(d.sDBPath, row.sFilePath);
        exam.Init(row.nExamID, 0, clsDevice::kArchive, attr.nModifyArchive != 0 && sSpelling.isEmpty(),
                  db::ExamBase(d.sDBPath, row.sFilePath), QString(), sSpelling);
        out.insert(QStringLiteral("dots"), static_cast<qint64>(exam.CTG.Count()));
    }
    return out;
}

}  // namespace

PROBE_COMMAND("exam-open", 2, "PROGDIR ID", .nProgDirArg = 0) {
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    return OpenExam(*d, settings.attr, args[1]);
}

// Several exams opened one after another, as the user opens them from the archive window.
PROBE_COMMAND("exams-open", -1, "PROGDIR ID...", .nProgDirArg = 0) {
    if (args.size() < 2) throw probe::Error("usage: exams-open PROGDIR ID...");
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    QJsonArray out;
    for (qsizetype i = 1; i < args.size(); ++i) out.append(OpenExam(*d, settings.attr, args[i]));
    return out;
}

// The archive window's Delete of an exam's row: whether the row went, the rows left, and what the
// user was shown.
PROBE_COMMAND("exam-delete", 2, "PROGDIR ID", .nProgDirArg = 0) {
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    const clsExamInfo row = ExamRow(*d, args[1]);
    const probe::KeptBoxes boxes;
    const bool bDeleted = d->Exam_Del(row.nExamID) == 1;
    return QJsonObject{{QStringLiteral("deleted"), bDeleted},
                       {QStringLiteral("rowsAfter"), ExamRows(*d)},
                       {QStringLiteral("shown"), boxes.prompts}};
}

// The archive window's Copy to of one exam's row: the files that arrived in FOLDER, and the
// questions the user was asked (each answered as a No: a file there is not replaced).
PROBE_COMMAND("exam-copy", 3, "PROGDIR ID FOLDER", .nProgDirArg = 0) {
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    const clsExamInfo row = ExamRow(*d, args[1]);
    const probe::KeptBoxes boxes;
    return QJsonObject{{QStringLiteral("copied"), db::CopyExamFiles(d->sDBPath, {row.sFilePath}, args[2])},
                       {QStringLiteral("shown"), boxes.prompts}};
}

// As the backup window's Start does, and its closing stores: the folder, and the time of the run
// only when it copied every file. Works on the settings store itself, like the window.
PROBE_COMMAND("backup", 2, "PROGDIR TARGET", .nProgDirArg = 0, .bRealStore = true) {
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    const QString sDest = platform::MapWindowsPath(args[1]);
    QJsonObject out{{QStringLiteral("target"), sDest}};
    if (db::BackupRun::InsideArchive(d->sDBPath, sDest)) {
        out.insert(QStringLiteral("outcome"), QStringLiteral("refused"));
        out.insert(QStringLiteral("message"), sDest + QStringLiteral("\r\n") + LangStr(968));
        out.insert(QStringLiteral("lastBackup"), settings.attr.BackupTime());
        return out;
    }
    if (!mdlFunLib::FolderWritable(sDest)) {
        out.insert(QStringLiteral("outcome"), QStringLiteral("not writable"));
        out.insert(QStringLiteral("message"), sDest + QStringLiteral("\r\n") + LangStr(846));
        out.insert(QStringLiteral("lastBackup"), settings.attr.BackupTime());
        return out;
    }
    const QString sStarted = vb::FormatDate(mdlFunLib::Now(), settings.attr.sDateFormat_hhmm);
    db::BackupRun run(d->sDBPath, sDest);
    run.CopyDatabaseThrough(*d);
    const db::BackupRun::Outcome outcome = run.Run();
    d->CloseConnect();
    settings.attr.sBackupPath = sDest;
    const bool bComplete = outcome == db::BackupRun::Outcome::kDone;
    if (bComplete) settings.attr.SetBackupTime(sStarted);
    settings.attr.SaveAttr();
    const clsAppAttr stored;
    out.insert(QStringLiteral("outcome"), bComplete ? QStringLiteral("done") : QStringLiteral("failed"));
    out.insert(QStringLiteral("total"), static_cast<qint64>(run.FilesTotal()));
    out.insert(QStringLiteral("done"), static_cast<qint64>(run.FilesDone()));
    out.insert(QStringLiteral("copied"), static_cast<qint64>(run.FilesCopied()));
    out.insert(QStringLiteral("failed"), static_cast<qint64>(run.FilesFailed()));
    out.insert(QStringLiteral("message"), bComplete ? LangStr(839) : run.FailureText());
    out.insert(QStringLiteral("lastBackup"), stored.BackupTime());
    return out;
}

// The progress texts go to stderr as they are shown (probe::RebuildProgress).
PROBE_COMMAND("rebuild", 1, "PROGDIR", .nProgDirArg = 0) {
    AppSettings settings;
    auto d = OpenDatabase(args[0]);
    const int32_t nBefore = ExamRows(*d);
    const bool ok = d->RebuildDB(probe::RebuildProgress());
    return QJsonObject{{QStringLiteral("rebuilt"), ok},
                       {QStringLiteral("rowsBefore"), nBefore},
                       {QStringLiteral("rowsAfter"), ExamRows(*d)}};
}

PROBE_COMMAND("folder-check", 1, "DIR") {
    return QJsonObject{{QStringLiteral("folder"), args[0]},
                       {QStringLiteral("writable"), mdlFunLib::FolderWritable(args[0])}};
}

// The users of the database, by name, as the user list reads them.
PROBE_COMMAND("db-users", 1, "PROGDIR", .nProgDirArg = 0) {
    auto d = OpenDatabase(args[0]);
    db::ListRows list;
    if (d->User_GetAllList(
            list, [](int32_t n) { return QString::number(n); },
            [](int32_t n) { return QString::number(n); }) < 0)
        throw probe::Error("the users cannot be read");
    QJsonArray names;
    for (const QStringList& r : list.rows) names.append(r.value(0));
    return QJsonObject{{QStringLiteral("users"), names}};
}
