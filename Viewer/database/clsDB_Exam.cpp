// Exam rows: the mapping between a row and the exam record, adding with a new exam ID, deleting
// with the exam's files, writing back and reading one exam.
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <variant>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Bytes.h"
#include "common/vb/Format.h"

namespace {

// The longest archive path a row holds (the width of sFilePath).
constexpr int kFilePathWidth = 100;

const clsDB::Column kExam[] = {
    {"nExamID", 0, 'n'},
    {"sBaseID", 40, 's'},
    {"sName", 60, 's'},
    {"tBirthday", 0, 't'},
    {"nAge", 0, 'n'},
    {"nFetationTimes", 0, 'n'},
    {"nLaborTimes", 0, 'n'},
    {"tEDC", 0, 't'},
    {"nGesWeek", 0, 'n'},
    {"nGesDay", 0, 'n'},
    {"sInHospID", 20, 's'},
    {"sBedNo", 10, 's'},
    {"sClinicID", 20, 's'},
    {"sStyle", 40, 's'},
    {"tStart", 0, 't'},
    {"nTimeLen", 0, 'n'},
    {"sFilePath", kFilePathWidth, 's'},
    {"sDoctor", 60, 's'},
    {"tDoctorSignature", 0, 't'},
    {"sTechnologist", 60, 's'},
    {"tTechSignature", 0, 't'},
    {"sDevName", 40, 's'},
    {"nDevNo", 0, 'n'},
    {"sStation", 40, 's'},
};

// The record's members in the column order of kExam.
template <class E>
auto MemberList(E& e) {
    using V = std::variant<std::conditional_t<std::is_const_v<E>, const int32_t*, int32_t*>,
                           std::conditional_t<std::is_const_v<E>, const QString*, QString*>,
                           std::conditional_t<std::is_const_v<E>, const vb::Date*, vb::Date*>>;
    return std::array<V, 24>{
        &e.nExamID,        &e.sID,         &e.sName,     &e.tBirthday,        &e.nAge,
        &e.nFetationTimes, &e.nLaborTimes, &e.tEDC,      &e.nGesWeek,         &e.nGesDay,
        &e.sInHospID,      &e.sBedNo,      &e.sClinicID, &e.sStyle,           &e.tStart,
        &e.nTimeLen,       &e.sFilePath,   &e.sDoctor,   &e.tDoctorSignature, &e.sTechnologist,
        &e.tTechSignature, &e.sDevName,    &e.nDevNo,    &e.sStation};
}

// A patient name as it may stand in a file name: no folder separators, no "..", no control or
// bidirectional control characters, whatever was typed or downloaded.
QString FileNamePart(const QString& sName) {
    QString s;
    for (const QChar c : sName)
        if (c != u'/' && c != u'\\' && !mdlBedFiles::IsFileNameControl(c)) s += c;
    while (s.contains(QStringLiteral(".."))) s.replace(QStringLiteral(".."), QStringLiteral("."));
    return s;
}

}  // namespace

bool clsDB::ReadDate(const QVariant& v, vb::Date* out) {
    // The servers give date-times, the embedded file its ISO text.
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return false;
        *out = vb::FromQDateTime(dt);
        return true;
    }
    return vb::ParseIsoDate(v.toString().left(19), out);
}

std::span<const clsDB::Column> clsDB::ExamColumns() {
    return kExam;
}

bool clsDB::IsExamColumn(const QString& sField) {
    for (const Column& c : kExam)
        if (sField.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool clsDB::FindExamColumns(const QSqlRecord& shape, ExamColumnPlaces& at) {
    static_assert(std::size(kExam) == std::tuple_size_v<ExamColumnPlaces>);
    for (size_t i = 0; i < at.size(); ++i) {
        // "Select *" gives the columns in the table's order: the name at the same place is checked,
        // the search by name is for any other order.
        const QLatin1String name(kExam[i].name);
        const int same = static_cast<int>(i);
        at[i] = same < shape.count() && shape.fieldName(same).compare(name, Qt::CaseInsensitive) == 0
                    ? same
                    : shape.indexOf(name);
        if (at[i] < 0) return false;
    }
    return true;
}

bool clsDB::Values2ExamInfo(const std::vector<QVariant>& values, const ExamColumnPlaces& at,
                            clsExamInfo& ExamInfo) {
    const auto members = MemberList(ExamInfo);
    for (size_t i = 0; i < members.size(); ++i) {
        const auto place = static_cast<size_t>(at[i]);
        if (place >= values.size()) return false;
        const QVariant& v = values[place];
        if (v.isNull()) return false;
        bool ok = true;
        std::visit(
            [&](auto* m) {
                using T = std::remove_pointer_t<decltype(m)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    *m = vb::CLng(v.toDouble(&ok));
                } else if constexpr (std::is_same_v<T, QString>) {
                    *m = v.toString();
                } else {
                    ok = ReadDate(v, m);
                }
            },
            members[i]);
        if (!ok) return false;
    }
    return true;
}

bool clsDB::Record2ExamInfo(const QSqlRecord& rs, clsExamInfo& ExamInfo) {
    ExamColumnPlaces at{};
    if (!FindExamColumns(rs, at)) return false;
    std::vector<QVariant> values(static_cast<size_t>(rs.count()));
    for (int i = 0; i < rs.count(); ++i) values[static_cast<size_t>(i)] = rs.value(i);
    return Values2ExamInfo(values, at, ExamInfo);
}

void clsDB::Exam_ShowInList(db::ListSink& lsv, const clsExamInfo& e, bool bAppend) {
    if (lsv.Count() > conMaxReturnRec) return;
    lsv.AddRow({QString::number(e.nExamID),
                e.sID,
                e.sName,
                e.ShowBirthday(),
                e.ShowAge(),
                e.ShowFetationTimes_LaborTimes(),
                e.ShowEDC(),
                e.ShowGesWeek(),
                e.sInHospID,
                e.sBedNo,
                e.sClinicID,
                e.sStyle,
                e.ShowStartTime(),
                e.ShowTimeLen(),
                e.sFilePath,
                e.sDoctor,
                e.ShowDoctorSignatureTime(),
                e.sTechnologist,
                e.ShowTechSignatureTime(),
                e.sDevName,
                e.ShowDevNo(),
                e.sStation},
               bAppend);
}

QString clsDB::SQLDateStr(vb::Date tDate) {
    return QStringLiteral("%1/%2/%3")
        .arg(vb::Month(tDate), 2, 10, QLatin1Char('0'))
        .arg(vb::Day(tDate), 2, 10, QLatin1Char('0'))
        .arg(vb::Year(tDate), 4, 10, QLatin1Char('0'));
}

QString clsDB::SQLTimeStr(vb::Date tDate) {
    return QStringLiteral("%1:%2:%3")
        .arg(vb::Hour(tDate), 2, 10, QLatin1Char('0'))
        .arg(vb::Minute(tDate), 2, 10, QLatin1Char('0'))
        .arg(vb::Second(tDate), 2, 10, QLatin1Char('0'));
}

QString clsDB::DateTimeStr(vb::Date tDate) {
    const QString fmt = gAppAttr ? gAppAttr->sDateFormat : QStringLiteral("ddddd");
    return vb::FormatDate(tDate, fmt) + u' ' + SQLTimeStr(tDate);
}

void clsDB::EscapeBackslash(QString& sText) {
    sText.replace(u'\\', QStringLiteral("\\\\"));
}

QVariant clsDB::DateValue(vb::Date d) const {
    const vb::Date r = vb::RoundToSecond(d);
    // ODBC takes a timestamp; the others read the ISO text the same under every server language.
    if (nDBType == 1) return vb::ToQDateTime(r);
    return mdlFunLib::DateTimeToStr(r);
}

QVariantList clsDB::ExamValues(const clsExamInfo& e) const {
    QVariantList out;
    const auto members = MemberList(e);
    for (size_t i = 0; i < members.size(); ++i) {
        std::visit(
            [&](const auto* m) {
                using T = std::remove_cv_t<std::remove_pointer_t<decltype(m)>>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    out << *m;
                } else if constexpr (std::is_same_v<T, QString>) {
                    // A text longer than its column is cut, as the fixed-width file fields are;
                    // an unset text is stored empty, never as a null the reading would refuse.
                    const QString cut = vb::LeftText(*m, kExam[i].width);
                    out << (cut.isNull() ? QStringLiteral("") : cut);
                } else {
                    out << DateValue(*m);
                }
            },
            members[i]);
    }
    return out;
}

bool clsDB::ExamInsert(const clsExamInfo& e) {
    QStringList names, marks;
    for (const Column& c : kExam) {
        names << QLatin1String(c.name);
        marks << QStringLiteral("?");
    }
    return Run(QStringLiteral("Insert Into Exam (%1) Values (%2)").arg(names.join(u','), marks.join(u',')),
               ExamValues(e));
}

void clsDB::NewFilePath(clsExamInfo& e) const {
    const QString head = e.sFilePath + u'/' + QString::number(e.nExamID) + u'-';
    const QString tail = QStringLiteral("-") + vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmdd"));
    // The name gives way when the whole path would not fit its column.
    const QString name = vb::LeftText(FileNamePart(e.sName), kFilePathWidth - head.size() - tail.size());
    e.sFilePath = head + name + tail;
}

int32_t clsDB::Exam_Add(clsExamInfo& ExamInfo, bool bNewExamID) {
    switch (nDBType) {
        case 0:
            return Exam_Add_Access(ExamInfo, bNewExamID);
        case 1:
            return Exam_Add_SQLServer(ExamInfo, bNewExamID);
        case 2:
            return Exam_Add_MySQL(ExamInfo, bNewExamID);
        default:
            return 0;
    }
}

namespace {

// The highest exam ID + 1 from a one-value query; 1 for an empty table.
bool NextID(db::DBLink& link, const QString& sSql, int64_t* out) {
    db::Rows rows;
    if (!link.Exec(sSql, {}, &rows, 1)) return false;
    *out = rows.empty() || rows.front().isNull(0) ? 1 : rows.front().value(0).toLongLong() + 1;
    return true;
}

// A number past every number an entry's name in the exam's folder begins with ("<n>-...", read as
// far as a row's number holds it): rows and files may disagree (a rebuild, files copied in by
// hand), and a new exam's files never take a name the archive holds. Whatever stands there (a
// folder, a link) counts: the archive writes over nothing, and a number whose name is taken would
// refuse every retry of the same exam. Past the highest number a row holds.
int64_t PastFolderNumbers(const QString& sFolder, int64_t nFrom) {
    std::vector<mdlFunLib::FolderEntry> entries;
    (void)mdlFunLib::ListFolder(sFolder, entries);
    int64_t next = nFrom;
    for (const auto& e : entries) next = std::max<int64_t>(next, int64_t{db::NumberOfName(e.sName)} + 1);
    return next;
}

}  // namespace

// Allocating the next ID and inserting happen under one lock that other stations wait for: the
// file's write lock (BEGIN IMMEDIATE), the SQL Server table lock inside a transaction, the MySQL
// table lock. A failure ends the lock and leaves no row.
int32_t clsDB::AddLocked(clsExamInfo& e, bool bNewExamID, const AddForm& f) {
    m_bNoNumberLeft = false;
    if (!OpenConnect()) return 0;
    bool ok = Run(f.lock);
    if (ok && bNewExamID) {
        const QString sFolder = e.sFilePath;
        int64_t next = 0;
        ok = NextID(*m_link, f.nextID, &next);
        if (ok) next = PastFolderNumbers(sDBPath + u'/' + sFolder, next);
        // Two rows never name one file: a row whose files are gone may still name this one.
        for (bool taken = ok; ok && taken; ++next) {
            // Past the highest number a row holds there is none to give: refused, never wrapped.
            ok = next <= std::numeric_limits<int32_t>::max();
            if (!ok) {
                m_bNoNumberLeft = true;
                break;
            }
            e.nExamID = static_cast<int32_t>(next);
            e.sFilePath = sFolder;
            NewFilePath(e);
            db::Rows rows;
            ok = Run(QStringLiteral("Select nExamID From Exam Where sFilePath=?"), {e.sFilePath}, &rows, 1);
            taken = ok && !rows.empty();
        }
    }
    ok = ok && ExamInsert(e) && Run(f.done);
    if (!ok) {
        Fail(f.source, LangStr(282));
        (void)Run(f.undo);
    }
    EndOperation();
    return ok ? 1 : 0;
}

int32_t clsDB::Exam_Add_Access(clsExamInfo& e, bool bNewExamID) {
    return AddLocked(
        e, bNewExamID,
        {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Select Max(nExamID) From Exam"),
         QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("clsDB.Exam_Add_Access")});
}

int32_t clsDB::Exam_Add_SQLServer(clsExamInfo& e, bool bNewExamID) {
    return AddLocked(e, bNewExamID,
                     {QStringLiteral("BEGIN TRAN"),
                      QStringLiteral("Select nExamID From Exam With (TABLOCKX) Order By nExamID Desc"),
                      QStringLiteral("COMMIT TRAN"), QStringLiteral("ROLLBACK TRAN"),
                      QStringLiteral("clsDB.Exam_Add_SQLServer")});
}

int32_t clsDB::Exam_Add_MySQL(clsExamInfo& e, bool bNewExamID) {
    return AddLocked(e, bNewExamID,
                     {QStringLiteral("LOCK TABLE Exam WRITE"),
                      QStringLiteral("Select Max(nExamID) From Exam"), QStringLiteral("UNLOCK TABLES"),
                      QStringLiteral("UNLOCK TABLES"), QStringLiteral("clsDB.Exam_Add_MySQL")});
}

int32_t clsDB::Exam_Del(int32_t nExamID, bool bWithFiles) {
    if (!OpenConnect()) return 0;
    db::Rows rows;
    if (!Run(QStringLiteral("Select sFilePath From Exam Where nExamID=?"), {nExamID}, &rows, 1)) {
        Fail(QStringLiteral("clsDB.Exam_Del"), LangStr(283));
        EndOperation();
        return 0;
    }
    // The files go first, by their exact names, the trace last: a file that cannot be removed keeps
    // the row (and while the trace stands, the exam still opens from it); a row removed first
    // would leave files that no row reaches and the next rebuild brings back. A stored path that
    // would lead out of the archive folder touches nothing and keeps the row. Without bWithFiles only the row
    // goes (an archive that failed takes back its own row and leaves what stands at the names).
    if (bWithFiles && !rows.empty()) {
        const QString rel = rows.front().value(0).toString();
        // Files another row names as well (two rows an older rebuild gave one path) are that row's
        // as much: only this row goes. A text that both of two names read as (an older rebuild
        // wrote it for either) may be either exam's: unless the other name has a row of its own,
        // no file is removed by guess, and the user is told.
        db::Rows same, literal;
        const std::optional<QString> other = db::OtherReading(sDBPath, rel);
        bool bRead = Run(QStringLiteral("Select nExamID From Exam Where sFilePath=? And nExamID<>?"),
                         {rel, nExamID}, &same, 1);
        if (bRead && other)
            bRead = Run(QStringLiteral("Select nExamID From Exam Where sFilePath=?"), {db::RowStem(rel)},
                        &literal, 1);
        if (!bRead) {
            Fail(QStringLiteral("clsDB.Exam_Del"), LangStr(283));
            EndOperation();
            return 0;
        }
        if (!same.empty()) {
            mdlFunLib::LogError(QStringLiteral("clsDB.Exam_Del"),
                                rel + QStringLiteral(" : its files stay, exam ") +
                                    QString::number(same.front().value(0).toInt()) +
                                    QStringLiteral(" names them too"),
                                0);
        } else if (other && literal.empty()) {
            mdlFunLib::LogError(
                QStringLiteral("clsDB.Exam_Del"),
                LangStr(981) + QStringLiteral("\r\n") + db::RowStem(*other) + QStringLiteral(".*\r\n") +
                    mdlFunLib::ReadablePath(db::ExamBase(sDBPath, rel)) + QStringLiteral(".*"),
                1, {0, QStringLiteral("the row's text names the files of two names")});
            EndOperation();
            return 0;
        } else if (const std::optional<QStringList> files = db::ExamFilePaths(sDBPath, rel)) {
            for (auto f = files->crbegin(); f != files->crend(); ++f) {
                // By the name's own bytes: Qt's file calls cannot name a file whose name is no text.
                const QByteArray path = mdlFunLib::PathBytes(*f);
                struct stat st {};
                if (::lstat(path.constData(), &st) != 0) continue;
                // A folder at such a name is no file of the exam (a failed archive's row goes
                // while one stands there).
                if (S_ISDIR(st.st_mode)) {
                    mdlFunLib::LogError(QStringLiteral("clsDB.Exam_Del"),
                                        mdlFunLib::ReadablePath(*f) + QStringLiteral(" : a folder, left"), 0);
                    continue;
                }
                if (::unlink(path.constData()) != 0 && errno != ENOENT) {
                    const QString sWhy = mdlFunLib::SystemReason(errno);
                    mdlFunLib::LogError(QStringLiteral("clsDB.Exam_Del"),
                                        LangStr(981) + QStringLiteral("\r\n") + mdlFunLib::ReadablePath(*f),
                                        1, {0, sWhy});
                    EndOperation();
                    return 0;
                }
            }
        } else {
            // Files this delete may not touch still belong to the row: it stays, and the user is
            // told which.
            mdlFunLib::LogError(QStringLiteral("clsDB.Exam_Del"),
                                LangStr(981) + QStringLiteral("\r\n") + rel + QStringLiteral(".*"), 1,
                                {0, QStringLiteral("not a path in the archive folder")});
            EndOperation();
            return 0;
        }
    }
    const bool ok = Run(QStringLiteral("Delete From Exam Where nExamID=?"), {nExamID});
    if (!ok) Fail(QStringLiteral("clsDB.Exam_Del"), LangStr(283));
    EndOperation();
    return ok ? 1 : 0;
}

int32_t clsDB::Exam_Update(const clsExamInfo& ExamInfo) {
    if (!OpenConnect()) return 0;
    QStringList sets;
    for (size_t i = 1; i < std::size(kExam); ++i) sets << QLatin1String(kExam[i].name) + QStringLiteral("=?");
    QVariantList values = ExamValues(ExamInfo);
    values.removeFirst();
    values << ExamInfo.nExamID;
    const bool ok = Run(QStringLiteral("Update Exam Set %1 Where nExamID=?").arg(sets.join(u',')), values);
    if (!ok) Fail(QStringLiteral("clsDB.Exam_Update"), LangStr(284));
    EndOperation();
    return ok ? 1 : 0;
}

bool clsDB::Exam_GetOne(int32_t nExamID, clsExamInfo& ExamInfo) {
    if (!OpenConnect()) return false;
    db::Rows rows;
    bool ok = Run(QStringLiteral("Select * From Exam Where nExamID=?"), {nExamID}, &rows, 1);
    bool found = false;
    if (ok && !rows.empty()) {
        ok = Record2ExamInfo(rows.front(), ExamInfo);
        found = ok;
    }
    if (!ok) Fail(QStringLiteral("clsDB.Exam_GetOne"), LangStr(281));
    EndOperation();
    return found;
}

QString clsDB::AutoCreateID() {
    if (!OpenConnect()) return QString();
    QString candidate = vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmddhhnnss"));
    for (;;) {
        db::Rows rows;
        if (!Run(QStringLiteral("Select nExamID From Exam Where sBaseID=?"), {candidate}, &rows, 1)) {
            Fail(QStringLiteral("clsDB.AutoCreateID"), LangStr(281));
            EndOperation();
            return QString();
        }
        if (rows.empty()) break;
        candidate = QString::number(candidate.toLongLong() + 1);
    }
    EndOperation();
    return candidate;
}
