// The rebuild: a new database of the current kind, filled from the heads of the trace files in the
// archive folder, numbered 1..n in order of their start.
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlRecord>
#include <optional>

#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/mdlFunLib.h"

namespace {

QString BeginText(int32_t nKind) {
    return nKind == 1   ? QStringLiteral("BEGIN TRAN")
           : nKind == 2 ? QStringLiteral("START TRANSACTION")
                        : QStringLiteral("BEGIN");
}
QString CommitText(int32_t nKind) {
    return nKind == 1 ? QStringLiteral("COMMIT TRAN") : QStringLiteral("COMMIT");
}
QString RollbackText(int32_t nKind) {
    return nKind == 1 ? QStringLiteral("ROLLBACK TRAN") : QStringLiteral("ROLLBACK");
}

// The widest archive path a row holds.
constexpr int kFilePathWidth = 100;

// Hidden files and folders are left out by the listing itself; links are not followed.
constexpr QDir::Filters kListed = QDir::NoDotAndDotDot | QDir::NoSymLinks;

// Whether the folder tree holds a trace the rebuild would take.
bool HoldsTraces(const QString& sFolder) {
    const QDir dir(sFolder);
    if (!dir.entryList({QStringLiteral("*.trc"), QStringLiteral("*.TRC")}, QDir::Files | kListed).isEmpty())
        return true;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | kListed))
        if (HoldsTraces(fi.absoluteFilePath())) return true;
    return false;
}

// The monitoring a trace's head names: a bed of a station starts one recording in a second. Texts a
// user may edit later (the patient's) are left out, so an edited exam still meets its old copy.
bool SameExam(const clsExamInfo& a, const clsExamInfo& b) {
    return a.tStart == b.tStart && a.nDevNo == b.nDevNo && a.sStation == b.sStation;
}

bool ReadHead(const QString& sPath, clsExamInfo& e) {
    clsTrc trc;
    trc.SetExamInfo(e);
    trc.SetFileName(sPath);
    return trc.LoadFileHeadInfo();
}

}  // namespace

bool clsDB::RebuildDB(const db::Progress& lblMsg) {
    const auto show = [&](const QString& s) {
        if (lblMsg) lblMsg(s);
    };
    // The old database goes whole: nothing of it may stay open or unwritten.
    CloseConnect();
    show(QStringLiteral("Creating Database..."));
    if (!InitDB(nDBType, true)) return false;
    show(QStringLiteral("Searching files..."));
    if (!OpenConnect()) return false;

    // One transaction: the scanned rows (IDs 0, -1, -2, ...) and their renumbering land together.
    int32_t nCount = 0;
    db::Rows rows;
    QStringList traces;
    bool ok = Run(BeginText(nDBType)) && SearchTrcFiles(sDBPath, traces);
    // A trace whose path ends in another trace's archive path ("copy/2024/03/a.trc" beside
    // "2024/03/a.trc") and whose head names the same exam is a copy of that exam, made by hand or by
    // an older backup inside the archive: the exam counts once, from its own folder. Whatever else
    // stands beside it (Users.100, a database file) takes no exam out of the count.
    QHash<QString, QString> byPath;
    for (const QString& p : traces) byPath.insert(p.mid(sDBPath.size() + 1).toLower(), p);
    for (const QString& p : traces) {
        if (!ok) break;
        if (CopyOfAnotherTrace(p, byPath)) continue;
        if (Trc2Exam(p, nCount)) {
            ++nCount;
            show(QStringLiteral("Exam : Get Files = %1, %2").arg(nCount).arg(p));
        }
    }
    ok = ok && Run(QStringLiteral("Select * From Exam Order By tStart, nExamID Desc"), {}, &rows);
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        clsExamInfo e;
        ok = Record2ExamInfo(rows[i], e);
        e.nExamID = static_cast<int32_t>(i + 1);
        ok = ok && ExamInsert(e);
        show(QStringLiteral("Exam : Add Records = %1 (%2%)")
                 .arg(i + 1)
                 .arg(QString::number(100.0 * static_cast<double>(i + 1) / static_cast<double>(rows.size()),
                                      'f', 1)));
    }
    ok = ok && Run(QStringLiteral("Delete From Exam Where nExamID <= 0")) && Run(CommitText(nDBType));
    if (!ok) {
        Fail(QStringLiteral("clsDB.RebuildDB"), QString());
        (void)Run(RollbackText(nDBType));
        EndOperation();
        return false;
    }
    EndOperation();
    m_sUserFile = sDBPath + QStringLiteral("/Users.100");
    // The users come back from their mirror; a failure there leaves the exams rebuilt.
    (void)User_LoadFile();
    return true;
}

bool clsDB::SearchTrcFiles(const QString& sFolder, QStringList& traces) const {
    const QDir dir(sFolder);
    if (!dir.exists()) return false;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | kListed, QDir::Name)) {
        const QString p = fi.absoluteFilePath();
        if (!p.endsWith(QStringLiteral(".trc"), Qt::CaseInsensitive)) continue;
        const QString stem = p.chopped(3);
        if (QFileInfo::exists(stem + QStringLiteral("wav")) ||
            QFileInfo::exists(stem + QStringLiteral("WAV")))
            continue;
        if (p.contains(QStringLiteral("realtime"), Qt::CaseInsensitive)) continue;
        // The row keeps the path relative to the archive folder: it must fit its column.
        if (p.size() - sDBPath.size() - 1 - 4 > kFilePathWidth) continue;
        traces << p;
    }
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | kListed, QDir::Name))
        if (!SearchTrcFiles(fi.absoluteFilePath(), traces)) return false;
    return true;
}

bool clsDB::CopyOfAnotherTrace(const QString& sPath, const QHash<QString, QString>& byPath) const {
    const QString rel = sPath.mid(sDBPath.size() + 1).toLower();
    std::optional<clsExamInfo> own;
    // The shortest ending first: the exam's own folder, then copies nearer to it.
    for (qsizetype at = rel.lastIndexOf(u'/'); at > 0; at = rel.lastIndexOf(u'/', at - 1)) {
        const auto other = byPath.constFind(rel.mid(at + 1));
        if (other == byPath.constEnd()) continue;
        if (!own) {
            own.emplace();
            if (!ReadHead(sPath, *own)) return false;
        }
        clsExamInfo e;
        if (ReadHead(other.value(), e) && SameExam(*own, e)) return true;
    }
    return false;
}

bool clsDB::ArchiveHoldsData() const {
    return QFileInfo(m_sUserFile).size() > 0 || HoldsTraces(sDBPath);
}

bool clsDB::Trc2Exam(const QString& sPath, int32_t nCount) {
    clsExamInfo e;
    if (!ReadHead(sPath, e)) return false;
    e.nExamID = -nCount;
    e.sFilePath = sPath.mid(sDBPath.size() + 1).chopped(4);
    if (!ExamInsert(e)) {
        Fail(QStringLiteral("clsDB.Trc2Exam"), QString());
        return false;
    }
    return true;
}
