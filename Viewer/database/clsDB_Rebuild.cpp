// The rebuild: a new database of the current kind, filled from the heads of the trace files in the
// archive folder, numbered 1..n in order of their start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/FolderWalk.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"

// A trace the scan met: its path in the archive folder (every byte of its names kept) and its head.
struct db::TraceFound {
    QString sRel;
    clsExamInfo exam;
};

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

bool IsTraceName(const QString& sName) {
    return sName.endsWith(QStringLiteral(".trc"), Qt::CaseInsensitive);
}

QString Join(const QString& sFolder, const QString& sName) {
    return sFolder.isEmpty() ? sName : sFolder + u'/' + sName;
}

// The folder part of a path in the archive ("" at its top).
QString FolderPart(const QString& sRel) {
    return sRel.left(std::max<qsizetype>(sRel.lastIndexOf(u'/'), 0));
}

// Whether the folder tree holds a trace the rebuild would take. Hidden entries and links are left
// out; every other name is met, whatever bytes it holds.
bool HoldsTraces(const QString& sFolder) {
    std::vector<mdlFunLib::FolderEntry> entries;
    if (!mdlFunLib::ListFolder(sFolder, entries)) return false;
    for (const auto& e : entries)
        if (!e.IsHidden() && e.IsFile() && IsTraceName(e.sName)) return true;
    for (const auto& e : entries)
        if (!e.IsHidden() && e.IsFolder() && HoldsTraces(sFolder + u'/' + e.sName)) return true;
    return false;
}

// Where a walk of the archive folder starts: the folder itself, a link naming it followed.
QString WalkRoot(const QString& sDBPath) {
    const QString sReal = db::ResolvedPath(sDBPath);
    return sReal.isEmpty() ? sDBPath : sReal;
}

// The monitoring a trace's head names: a bed of a station starts one recording in a second. Texts a
// user may edit later (the patient's) are left out, so an edited exam still meets its old copy.
using ExamKey = std::tuple<vb::Date, int32_t, QString>;
ExamKey SameExam(const clsExamInfo& e) {
    return {e.tStart, e.nDevNo, e.sStation};
}

bool ReadHead(const QString& sPath, clsExamInfo& e) {
    clsTrc trc;
    trc.SetExamInfo(e);
    // The reader reaches every name through its bytes and logs it readably.
    trc.SetFileName(sPath);
    return trc.LoadFileHeadInfo();
}

// The folder an exam's files are archived in: its start's year and month.
QString OwnFolder(const clsExamInfo& e) {
    return vb::FormatDate(e.tStart, QStringLiteral("yyyy")) + u'/' +
           vb::FormatDate(e.tStart, QStringLiteral("mm"));
}

// Of two files of one exam, whether a names it better than b: the one in the exam's own year and
// month folder, then the one nearest the archive's top, then the shorter name (a copy beside it
// mostly has a longer one), then the first in byte order.
bool NamesItBetter(const db::TraceFound& a, const db::TraceFound& b, const QString& sOwn) {
    const bool aOwn = FolderPart(a.sRel) == sOwn, bOwn = FolderPart(b.sRel) == sOwn;
    if (aOwn != bOwn) return aOwn;
    const qsizetype aDepth = a.sRel.count(u'/'), bDepth = b.sRel.count(u'/');
    if (aDepth != bDepth) return aDepth < bDepth;
    if (a.sRel.size() != b.sRel.size()) return a.sRel.size() < b.sRel.size();
    return mdlFunLib::PathBytes(a.sRel) < mdlFunLib::PathBytes(b.sRel);
}

// The same record: what the row would show of the exam, beyond the monitoring it names.
bool SameRecord(const clsExamInfo& a, const clsExamInfo& b) {
    return a.sName == b.sName && a.sID == b.sID && a.sInHospID == b.sInHospID && a.nTimeLen == b.nTimeLen;
}

// The exam number of a file the archive named itself ("<number>-<name>-<yyyymmdd>.trc"); nothing for
// any other name, such as a copy's ("... - Copy", "... (2)").
std::optional<QString> ArchiveNumber(const QString& sRel) {
    static const QRegularExpression rx(QStringLiteral("^(\\d+)-.*-\\d{8}\\.trc$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = rx.match(sRel.mid(sRel.lastIndexOf(u'/') + 1));
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// Two files of one monitoring in its own folder hold one exam when they hold the same record, unless
// the archive named both itself for two exams (a recording archived twice gives two rows).
bool OneExam(const db::TraceFound& a, const db::TraceFound& b) {
    if (!SameRecord(a.exam, b.exam)) return false;
    const auto na = ArchiveNumber(a.sRel), nb = ArchiveNumber(b.sRel);
    return !(na && nb && *na != *nb);
}

// Of the traces found for one monitoring, the ones that give rows. The files in the exam's own year
// and month folder are the archive's own: each record there is one exam, named by its best file (a
// copy beside it under another name holds the same record). Without any there, the monitoring's
// best file stands for it. Copies elsewhere give no row of their own.
std::vector<size_t> ExamsOf(const std::vector<db::TraceFound>& traces, const std::vector<size_t>& found) {
    const QString sOwn = OwnFolder(traces[found.front()].exam);
    std::vector<size_t> picks;
    for (const size_t i : found) {
        if (FolderPart(traces[i].sRel) != sOwn) continue;
        const auto same =
            std::find_if(picks.begin(), picks.end(), [&](size_t p) { return OneExam(traces[p], traces[i]); });
        if (same == picks.end())
            picks.push_back(i);
        else if (NamesItBetter(traces[i], traces[*same], sOwn))
            *same = i;
    }
    if (!picks.empty()) return picks;
    size_t best = found.front();
    for (const size_t i : found)
        if (NamesItBetter(traces[i], traces[best], sOwn)) best = i;
    return {best};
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
    std::vector<db::TraceFound> traces;
    // The walk starts at the folder itself: the setting may name a link to a share, which is
    // followed there and nowhere below.
    const QString sRoot = WalkRoot(sDBPath);
    bool ok = Run(BeginText(nDBType)) && SearchTrcFiles(sRoot, QString(), traces);
    // An exam is one monitoring, whatever copies of its trace stand in the archive (a month folder
    // copied under another name, a trace copied beside itself, a stray copy at the top, an older
    // backup inside the archive): it counts once, from the file in its own year and month folder
    // when there is one. Whatever else stands beside a copy takes no exam out of the count.
    std::map<ExamKey, std::vector<size_t>> byExam;
    for (size_t i = 0; ok && i < traces.size(); ++i)
        if (ReadHead(Join(sRoot, traces[i].sRel), traces[i].exam))
            byExam[SameExam(traces[i].exam)].push_back(i);
    std::vector<bool> take(traces.size(), false);
    for (const auto& [key, found] : byExam)
        for (const size_t i : ExamsOf(traces, found)) take[i] = true;
    for (size_t i = 0; ok && i < traces.size(); ++i) {
        if (!take[i]) continue;
        if (Trc2Exam(traces[i], nCount)) {
            ++nCount;
            show(QStringLiteral("Exam : Get Files = %1, %2")
                     .arg(nCount)
                     .arg(mdlFunLib::ReadablePath(Join(sRoot, traces[i].sRel))));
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

bool clsDB::SearchTrcFiles(const QString& sFolder, const QString& sRel,
                           std::vector<db::TraceFound>& traces) const {
    // Every name is met, whatever bytes it holds; hidden entries and links are left out. The rows'
    // paths are built from the names the walk met, never cut out of a path text: the archive
    // setting may be written in many ways ("//server/share", "/./", "x/..").
    std::vector<mdlFunLib::FolderEntry> entries;
    QString sWhy;
    if (!mdlFunLib::ListFolder(sFolder, entries, &sWhy)) {
        mdlFunLib::LogError(QStringLiteral("clsDB.SearchTrcFiles"), mdlFunLib::ReadablePath(sFolder), 0,
                            {0, sWhy});
        return false;
    }
    QSet<QString> names;
    for (const auto& e : entries) names.insert(e.sName);
    const auto present = [&](const QString& sName) { return names.contains(sName); };
    for (const auto& e : entries) {
        if (e.IsHidden() || !e.IsFile() || !IsTraceName(e.sName)) continue;
        const QString stem = e.sName.chopped(3);
        if (present(stem + QStringLiteral("wav")) || present(stem + QStringLiteral("WAV"))) continue;
        const QString rel = Join(sRel, e.sName);
        if (Join(sFolder, e.sName).contains(QStringLiteral("realtime"), Qt::CaseInsensitive)) continue;
        // The row keeps the path relative to the archive folder, readably: it must fit its column.
        if (const qsizetype n = mdlFunLib::ReadablePath(rel).size() - 4; n > kFilePathWidth) {
            // Left out, and said so: no row could name it.
            mdlFunLib::LogError(QStringLiteral("clsDB.SearchTrcFiles"),
                                mdlFunLib::ReadablePath(Join(sFolder, e.sName)) +
                                    QStringLiteral(" : left out, its path in the archive folder is %1 "
                                                   "characters as read, the exam list keeps %2")
                                        .arg(n)
                                        .arg(kFilePathWidth),
                                0);
            continue;
        }
        traces.push_back({rel, {}});
    }
    // A folder below that cannot be listed is in the log; the others' exams still come back.
    for (const auto& e : entries)
        if (!e.IsHidden() && e.IsFolder())
            (void)SearchTrcFiles(sFolder + u'/' + e.sName, Join(sRel, e.sName), traces);
    return true;
}

bool clsDB::ArchiveHoldsData() const {
    return QFileInfo(m_sUserFile).size() > 0 || HoldsTraces(WalkRoot(sDBPath));
}

bool clsDB::Trc2Exam(const db::TraceFound& trace, int32_t nCount) {
    clsExamInfo e;
    e.Equal(trace.exam);
    e.nExamID = -nCount;
    // A name that is no text is kept in the row the way a person reads it.
    e.sFilePath = mdlFunLib::ReadablePath(trace.sRel).chopped(4);
    if (!ExamInsert(e)) {
        Fail(QStringLiteral("clsDB.Trc2Exam"), QString());
        return false;
    }
    return true;
}
