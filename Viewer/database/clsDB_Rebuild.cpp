// The rebuild: a new database of the current kind, filled from the heads of the trace files in the
// archive folder and put in place of the live one whole (clsDB_Build.cpp). One row per exam; a file
// the archive named keeps its number, the others are numbered in order of their start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/FolderWalk.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"

// A trace the scan met: its path in the archive folder (every byte of its names kept) and its head.
struct db::TraceFound {
    QString sRel;
    clsExamInfo exam;
    // The text its row keeps (db::RowPath).
    QString sRow;
};

namespace {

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

bool ReadHead(const QString& sPath, clsExamInfo& e) {
    clsTrc trc;
    trc.SetExamInfo(e);
    // The reader reaches every name through its bytes and logs it readably.
    trc.SetFileName(sPath);
    return trc.LoadFileHeadInfo();
}

// The version a trace's head claims (major * 10 + minor); -1 for a file without the trace's magic.
int32_t HeadVersion(const QString& sPath) {
    QByteArray b;
    int64_t nLength = 0;
    if (!recording::ReadPrefix(sPath, 16, &b, &nLength) || b.size() < 16 || !b.startsWith("trc ")) return -1;
    const auto at = [&](int i) { return qFromLittleEndian<int32_t>(b.constData() + i); };
    return at(8) * 10 + at(12);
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

// The exam number of a file the archive named itself ("<number>-<name>-<yyyymmdd>.trc", the name
// whatever bytes it holds, the number as far as a row's number holds it); 0 for any other name,
// such as a copy's ("... - Copy", "... (2)").
int32_t ArchiveNumber(const QString& sRel) {
    const QString sName = sRel.mid(sRel.lastIndexOf(u'/') + 1);
    // "-yyyymmdd.trc" at the end, after the number's own "-".
    constexpr qsizetype kTail = 13;
    if (sName.size() < kTail || sName.at(sName.size() - kTail) != u'-' ||
        sName.indexOf(u'-') >= sName.size() - kTail ||
        !sName.endsWith(QStringLiteral(".trc"), Qt::CaseInsensitive))
        return 0;
    for (qsizetype i = sName.size() - kTail + 1; i < sName.size() - 4; ++i)
        if (sName.at(i).unicode() < u'0' || sName.at(i).unicode() > u'9') return 0;
    return db::NumberOfName(sName);
}

// What makes two files the same recording. A head that names the monitoring (its start, and from
// version 2.6 on the bed and the station) together with the same record (the patient's name, ID,
// hospital ID and the length) is one recording wherever its copies stand; a head that names none (a
// version before 2.6, which holds no bed or station, or no start at all) is the same recording only
// as the same bytes. Texts a user may edit later (the patient's) are part of it: an edited exam and
// an older copy of it give two rows rather than two exams giving one.
using Identity = std::tuple<int, vb::Date, int32_t, QString, QString, QString, QString, int32_t, QByteArray>;

Identity IdentityOf(const QString& sPath, int32_t nVer, const clsExamInfo& e) {
    if (nVer >= 26 && e.tStart != vb::kNullDate)
        return {0, e.tStart, e.nDevNo, e.sStation, e.sName, e.sID, e.sInHospID, e.nTimeLen, {}};
    QByteArray bytes;
    int64_t nLength = 0;
    if (!recording::ReadPrefix(sPath, std::numeric_limits<int64_t>::max(), &bytes, &nLength))
        bytes = mdlFunLib::PathBytes(sPath);  // unread: a recording of its own
    return {1,
            vb::kNullDate,
            0,
            {},
            {},
            {},
            {},
            static_cast<int32_t>(nLength),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

// One exam the rebuild gives a row: the file that names it and the number it gets.
struct Pick {
    size_t nTrace;
    int32_t nNumber;  // the archive's own number in the file's name, 0 for none
    int32_t nExamID = 0;
};

// Of the files of one recording, the exams: each number the archive gave it in a file's name is an
// exam (a recording archived twice is two), named by its best file; a file without a number is a
// copy of those, or, when none has one, the recording's best file names it. The files left out are
// logged with the file that stands for them.
void ExamsOf(const std::vector<db::TraceFound>& traces, const std::vector<size_t>& files,
             const QString& sRoot, std::vector<Pick>& picks) {
    std::map<int32_t, size_t> best;
    for (const size_t i : files) {
        const int32_t n = ArchiveNumber(traces[i].sRel);
        const auto at = best.find(n);
        if (at == best.end())
            best.emplace(n, i);
        else if (NamesItBetter(traces[i], traces[at->second], OwnFolder(traces[i].exam)))
            at->second = i;
    }
    // Copies without a number go with the numbered files when there are any.
    if (best.size() > 1) best.erase(0);
    std::set<size_t> named;
    for (const auto& [n, i] : best) {
        picks.push_back({i, n});
        named.insert(i);
    }
    for (const size_t i : files) {
        if (named.count(i)) continue;
        const auto same = best.find(ArchiveNumber(traces[i].sRel));
        const size_t by = same != best.end() ? same->second : best.begin()->second;
        mdlFunLib::LogError(QStringLiteral("clsDB.RebuildDB"),
                            mdlFunLib::ReadablePath(Join(sRoot, traces[i].sRel)) +
                                QStringLiteral(" : left out, a copy of ") +
                                mdlFunLib::ReadablePath(traces[by].sRel),
                            0);
    }
}

// The rows' numbers: a file the archive named keeps its number as its row's (the first by start
// when two claim one), so the files' names and the rows agree and no new exam's name meets an old
// file; every other exam takes a number past any number a file in the archive holds, by start.
void Number(std::vector<Pick>& picks, int32_t nHighestInArchive) {
    std::set<int32_t> taken;
    int32_t next = nHighestInArchive;
    for (Pick& p : picks)
        if (p.nNumber > 0 && taken.insert(p.nNumber).second) {
            p.nExamID = p.nNumber;
            next = std::max(next, p.nNumber);
        }
    // Past the highest number a row holds there is none: such an exam gets no row (and is named).
    for (Pick& p : picks)
        if (p.nExamID == 0 && next < std::numeric_limits<int32_t>::max()) p.nExamID = ++next;
}

}  // namespace

bool clsDB::RebuildDB(const db::Progress& lblMsg) {
    // At the system's end request the rebuild stops where it is and is abandoned: the live
    // database stays as it was, and the program does not wait for thousands of traces.
    bool bEnding = false;
    const auto show = [&](const QString& s) {
        if (lblMsg) lblMsg(s);
        bEnding = bEnding || mdlFunLib::BoxesAfterStep::NobodyAnswers();
    };
    show(QStringLiteral("Creating Database..."));
    const BuildPtr build = BeginBuild();
    if (!build) return false;
    show(QStringLiteral("Searching files..."));
    std::vector<db::TraceFound> traces;
    // The walk starts at the folder itself: the setting may name a link to a share, which is
    // followed there and nowhere below.
    const QString sRoot = WalkRoot(sDBPath);
    bool ok = OpenConnect() && StartFilling() && SearchTrcFiles(sRoot, QString(), traces);
    // An exam is one recording, whatever copies of its trace stand in the archive (a month folder
    // copied under another name, a trace copied beside itself, a stray copy at the top, an older
    // backup inside the archive): it counts once, from the file in its own year and month folder
    // when there is one. Files of different recordings never share a row.
    std::map<Identity, std::vector<size_t>> byRecording;
    int32_t nHighest = 0, nRead = 0;
    for (size_t i = 0; ok && !bEnding && i < traces.size(); ++i) {
        const QString sPath = Join(sRoot, traces[i].sRel);
        const int32_t nVer = HeadVersion(sPath);
        if (!ReadHead(sPath, traces[i].exam)) {
            const QString sWhy =
                nVer == 23 ? QStringLiteral("a version 2.3 head holds no exam record it reads")
                : nVer < 0 ? QStringLiteral("a recording without a head holds no exam record")
                           : QStringLiteral("its head cannot be read");
            mdlFunLib::LogError(QStringLiteral("clsDB.RebuildDB"),
                                mdlFunLib::ReadablePath(sPath) + QStringLiteral(" : left out, ") + sWhy, 0);
            continue;
        }
        nHighest = std::max(nHighest, ArchiveNumber(traces[i].sRel));
        byRecording[IdentityOf(sPath, nVer, traces[i].exam)].push_back(i);
        show(QStringLiteral("Exam : Get Files = %1, %2").arg(++nRead).arg(mdlFunLib::ReadablePath(sPath)));
    }
    std::vector<Pick> picks;
    for (const auto& [identity, files] : byRecording) ExamsOf(traces, files, sRoot, picks);
    // In the order of the scan, then by start (ties keep the scan's order).
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.nTrace < b.nTrace; });
    std::stable_sort(picks.begin(), picks.end(), [&](const Pick& a, const Pick& b) {
        return traces[a.nTrace].exam.tStart < traces[b.nTrace].exam.tStart;
    });
    Number(picks, nHighest);
    for (size_t k = 0; ok && !bEnding && k < picks.size(); ++k) {
        if (picks[k].nExamID == 0)
            mdlFunLib::LogError(QStringLiteral("clsDB.RebuildDB"),
                                mdlFunLib::ReadablePath(Join(sRoot, traces[picks[k].nTrace].sRel)) +
                                    QStringLiteral(" : left out, no exam number is left past the highest"),
                                0);
        else
            ok = Trc2Exam(traces[picks[k].nTrace], picks[k].nExamID);
        show(QStringLiteral("Exam : Add Records = %1 (%2%)")
                 .arg(k + 1)
                 .arg(QString::number(100.0 * static_cast<double>(k + 1) / static_cast<double>(picks.size()),
                                      'f', 1)));
    }
    // The users come back from their mirror into the new database, before it takes the live one's
    // place: a mirror that cannot be read leaves the live database and its users as they were.
    m_sUserFile = sDBPath + QStringLiteral("/Users.100");
    bool bClear = false;
    if (ok && bEnding) {
        mdlFunLib::LogError(QStringLiteral("clsDB.RebuildDB"), sDBPath, 0,
                            {0, QStringLiteral("rebuild stopped: the program ends on the system's request")});
        ok = false;
    }
    ok = ok && LoadUserRows(&bClear);
    ok = ok && FinishBuild(*build);
    if (!ok) {
        Fail(QStringLiteral("clsDB.RebuildDB"), QString());
        AbandonBuild(*build);
        return false;
    }
    CloseConnect();
    // A mirror of an older station held clear passwords: written again from the new table.
    if (bClear) (void)User_SaveFile();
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
    const auto leftOut = [&](const QString& sName, const char* sReason) {
        mdlFunLib::LogError(QStringLiteral("clsDB.RebuildDB"),
                            mdlFunLib::ReadablePath(Join(sFolder, sName)) + QStringLiteral(" : left out, ") +
                                QLatin1String(sReason),
                            0);
    };
    for (const auto& e : entries) {
        // A folder the walk does not enter may hold exams: it is named, as a trace left out is.
        if (e.IsFolder() && e.IsHidden()) {
            leftOut(e.sName, "a hidden folder, not searched");
            continue;
        }
        if (!IsTraceName(e.sName) && e.IsLink()) {
            struct stat target {};
            if (::stat(mdlFunLib::PathBytes(Join(sFolder, e.sName)).constData(), &target) == 0 &&
                S_ISDIR(target.st_mode))
                leftOut(e.sName, "a link to a folder, not followed");
            continue;
        }
        if (!IsTraceName(e.sName) || e.IsFolder()) continue;
        if (e.IsHidden() || !e.IsFile()) {
            leftOut(e.sName, e.IsHidden() ? "a hidden file" : "not a plain file (a link is not followed)");
            continue;
        }
        const QString stem = e.sName.chopped(3);
        if (present(stem + QStringLiteral("wav")) || present(stem + QStringLiteral("WAV"))) {
            leftOut(e.sName, "a wave file of its name stands beside it");
            continue;
        }
        const QString rel = Join(sRel, e.sName);
        // A row names a trace by its stem, and the stem's files are found whatever their
        // extensions' letter case: of traces whose names differ only there (a copy from media that
        // keep no case beside the file: two recordings), the stem opens one ("X.trc", else the
        // first by name), and each other one's row names its own file ("X.TRC"), so no two rows
        // name one file.
        const QString sRow = db::RowPath(sRel.isEmpty() ? sFolder : sFolder.chopped(sRel.size() + 1), rel);
        if (sRow.isEmpty()) {
            leftOut(e.sName,
                    "its name differs from another trace's only in the letter case of its extension, "
                    "and a trace stands under its whole name as a stem; rename it to give it a row");
            continue;
        }
        if (Join(sFolder, e.sName).contains(QStringLiteral("realtime"), Qt::CaseInsensitive)) {
            leftOut(e.sName, "a real-time folder's trace");
            continue;
        }
        // The row keeps the path relative to the archive folder, readably: it must fit its column.
        if (const qsizetype n = sRow.size(); n > kFilePathWidth) {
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
        traces.push_back({rel, {}, sRow});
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

bool clsDB::Trc2Exam(const db::TraceFound& trace, int32_t nExamID) {
    clsExamInfo e;
    e.Equal(trace.exam);
    e.nExamID = nExamID;
    // A name that is no text is kept in the row the way a person reads it, and no other name
    // reads the same (db::RowStem); a case twin's row names its own trace (db::RowPath).
    e.sFilePath = trace.sRow;
    if (!ExamInsert(e)) {
        Fail(QStringLiteral("clsDB.Trc2Exam"), QString());
        return false;
    }
    return true;
}
