// The read-only questions to table Exam: pages, searches, the patient dialog's type-ahead, the
// row of a trace file, totals, a date range and one patient's history.
#include <QSqlRecord>
#include <cmath>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

// A column name as the table writes it; empty for a name that is not a column of Exam.
QString CanonicalColumn(const QString& sField) {
    // The match ignores letter case, but the table's own spelling is returned. Callers splice the
    // result into statement text, where a column name cannot be bound as a value, so only names
    // from ExamColumns ever get that far.
    for (const clsDB::Column& c : clsDB::ExamColumns())
        if (sField.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return QLatin1String(c.name);
    return QString();
}

// A key read as a day (its time dropped).
bool KeyDay(const QString& sKey, vb::Date* out) {
    // Before gAppAttr exists only the ISO form is read. On failure *out is left untouched, so a
    // caller's default stands.
    vb::Date d = 0.0;
    const bool ok = gAppAttr ? gAppAttr->ReadDateText(sKey, &d) : vb::ParseIsoDate(sKey.trimmed(), &d);
    if (ok) *out = vb::DatePart(d);
    return ok;
}

// The last second of a day (stored times are whole seconds).
vb::Date DayEnd(vb::Date tDay) {
    // Day 45000 with any time gives 45000 at 23:59:59, which is 86399 seconds after midnight.
    return vb::AddSeconds(vb::DatePart(tDay), 24 * 60 * 60 - 1);
}

}  // namespace

// Returns the number of rows shown, or -1 when the statement fails or a record cannot be read; 0
// means an empty result. Rows reach the list as they are read, so those shown before a failure
// stay there.
int32_t clsDB::FillList(const QString& sSql, const QVariantList& binds, int nMaxRows, db::ListSink& lsv) {
    int32_t n = 0;
    bool bRecordsOk = true;
    bool bShapeKnown = false;
    ExamColumnPlaces at{};
    const bool ok = RunEach(
        sSql, binds,
        [&](const QSqlRecord& shape, const std::vector<QVariant>& values) {
            // Every row of one statement has the same columns: they are found once.
            if (!bShapeKnown) bRecordsOk = FindExamColumns(shape, at);
            bShapeKnown = true;
            clsExamInfo e;
            // The short circuit matters: when the columns were not found, at holds no usable
            // places and the values must not be read through it.
            bRecordsOk = bRecordsOk && Values2ExamInfo(values, at, e);
            if (!bRecordsOk) return false;
            Exam_ShowInList(lsv, e, true);
            ++n;
            return true;
        },
        nMaxRows);
    // Stopping the callback early is not relied on to make ok false, so a bad record is tested
    // separately.
    return ok && bRecordsOk ? n : -1;
}

int32_t clsDB::EmbeddedPage(db::ListSink& lsv, int32_t nOffset, int32_t nRows, int32_t nCount) {
    // The file walks an offset row by row: a page in the back half is counted from the end.
    if (nOffset <= nCount / 2)
        return FillList(QStringLiteral("Select * From Exam Order By nExamID Limit ? Offset ?"),
                        {nRows, nOffset}, 0, lsv);
    // A last page can be shorter than nRows. With 1000 rows, offset 980 and 50 per page, take is
    // 20; asking for 50 from the end would bring back rows of the page before.
    const int32_t take = std::max(0, std::min(nRows, nCount - nOffset));
    // Rows arrive highest ID first and are held here until they can be handed on in ascending
    // order. With 1000 rows, offset 900 and 50 per page, the statement skips the 50 highest and
    // reads positions 949 down to 900.
    db::ListRows back;
    const int32_t n = FillList(QStringLiteral("Select * From Exam Order By nExamID Desc Limit ? Offset ?"),
                               {take, std::max(0, nCount - nOffset - take)}, 0, back);
    for (auto it = back.rows.rbegin(); it != back.rows.rend(); ++it) {
        if (lsv.Count() > conMaxReturnRec) break;
        lsv.AddRow(*it, true);
    }
    return n;
}

// nRecPtr and nRecCount are row positions for the embedded kind and exam IDs for the server kinds,
// so a caller must not carry them from one kind to the other. kFirst and kLast overwrite nRecPtr;
// any other nFrom pages from the value passed in.
int32_t clsDB::Exam_GetOnePage(db::ListSink& lsv, int32_t& nRecPtr, int32_t nRecPerPage, int32_t& nRecCount,
                               PageFrom nFrom) {
    if (!OpenConnect()) return 0;
    const bool bEmbedded = nDBType == 0;
    const QString sSource = bEmbedded ? QStringLiteral("clsDB.Exam_GetOnePage_Access")
                                      : QStringLiteral("clsDB.Exam_GetOnePage_SQLServer_MySQL");
    // The embedded kind counts rows and pages by row offset; the server kinds take the highest
    // exam ID and page by ID.
    db::Rows rows;
    int32_t nCount = 0;
    const bool bCounted = bEmbedded ? EmbeddedExamCount(nCount)
                                    : Run(QStringLiteral("Select Max(nExamID) From Exam"), {}, &rows, 1);
    if (!bCounted) {
        Fail(sSource, LangStr(281));
        EndOperation();
        return 0;
    }
    // Max over an empty table gives one row holding null, which counts as 0 and skips the paging
    // below.
    if (!bEmbedded) nCount = rows.empty() || rows.front().isNull(0) ? 0 : rows.front().value(0).toInt();
    nRecCount = nCount;
    int32_t n = 0;
    if (nRecCount > 0) {
        if (nFrom == PageFrom::kFirst) nRecPtr = 0;
        // With 1000 and 50 per page this gives 950. A server kind then reads IDs 951 to 1000,
        // which is fewer than 50 rows where IDs are missing.
        if (nFrom == PageFrom::kLast) nRecPtr = std::max(0, nRecCount - nRecPerPage);
        if (bEmbedded) {
            n = EmbeddedPage(lsv, std::max(0, nRecPtr), std::max(0, nRecPerPage), nRecCount);
        } else {
            QString sql = QStringLiteral("Select * From Exam Where nExamID > ? Order By nExamID");
            // Kind 1 gets no Limit clause; the row maximum handed to FillList bounds it instead.
            if (nDBType == 2) sql += QStringLiteral(" Limit %1").arg(std::max(0, nRecPerPage));
            n = FillList(sql, {nRecPtr}, std::max(0, nRecPerPage), lsv);
        }
        // The -1 of FillList ends here: callers see 0 for a failed page as for an empty one, and
        // the log tells them apart.
        if (n < 0) {
            Fail(sSource, LangStr(281));
            n = 0;
        }
    }
    EndOperation();
    return n;
}

int32_t clsDB::Exam_Query(const QString& sField, const QString& sKey, int32_t nDataType, db::ListSink& lsv) {
    const QString sSource = QStringLiteral("clsDB.Exam_Query");
    const QString field = CanonicalColumn(sField);
    vb::Date day = 0.0;
    // Both checks come before connecting, so a bad column or date costs no database access. KeyDay
    // runs only for data type 2 and fills day as it checks.
    if (field.isEmpty() || (nDataType == 2 && !KeyDay(sKey, &day))) {
        mdlFunLib::LogError(sSource, LangStr(281), 1,
                            {0, field.isEmpty() ? sField + QStringLiteral(" : not a column of the exam table")
                                                : sKey + QStringLiteral(" : not a date")});
        return 0;
    }
    if (!OpenConnect()) return 0;
    QString where;
    QVariantList binds;
    if (nDataType == 2) {
        // From midnight to the day's last second: the next midnight would not exist after the
        // calendar's last day.
        where = field + QStringLiteral(" >= ? And ") + field + QStringLiteral(" <= ?");
        binds << DateValue(day) << DateValue(DayEnd(day));
    } else if (nQueryOption != 0) {
        where = TextEquals(field);
        binds << sKey;
    } else {
        QVariant pattern;
        where = TextContains(field, sKey, &pattern);
        binds << pattern;
    }
    QString sql = QStringLiteral("Select * From Exam Where ") + where;
    if (nDBType != 0) sql += QStringLiteral(" Order By nExamID Desc");
    if (nDBType != 1) sql += QStringLiteral(" Limit %1").arg(conMaxReturnRec);
    int32_t n = FillList(sql, binds, conMaxReturnRec, lsv);
    if (n < 0) {
        Fail(sSource, LangStr(281));
        n = 0;
    }
    EndOperation();
    return n;
}

int32_t clsDB::Exam_FollowQuery(const QString& sField, const QString& sKey, db::ComboSink& cbo) {
    const bool bEmbedded = nDBType == 0;
    const QString sSource = bEmbedded ? QStringLiteral("clsDB.Exam_FollowQuery_Access")
                                      : QStringLiteral("clsDB.Exam_FollowQuery_SQLServer_MySQL");
    const QString field = CanonicalColumn(sField);
    if (field.isEmpty()) {
        mdlFunLib::LogError(sSource, LangStr(281), 1,
                            {0, sField + QStringLiteral(" : not a column of the exam table")});
        return 0;
    }
    if (!OpenConnect()) return 0;
    const vb::Date now = mdlFunLib::Now();
    // Counted from today's midnight, so the result does not shift during the day: at 45000.6 the
    // cut-off is 44970.0, and only exams that started later are offered.
    const QVariant cutOff = DateValue(vb::DatePart(now) - 30.0);
    db::Rows rows;
    bool ok = false;
    // Newest first: the embedded kind compares the beginning itself, letter case counting.
    if (bEmbedded) {
        ok =
            Run(QStringLiteral("Select * From Exam Where tStart > ? Order By nExamID Desc"), {cutOff}, &rows);
    } else {
        ok = Run(QStringLiteral("Select * From Exam Where ") + field + QStringLiteral(" Like ?") +
                     QStringLiteral(" Escape '!' And tStart > ? Order By nExamID Desc"),
                 {LikeLiteral(sKey) + u'%', cutOff}, &rows);
    }
    int32_t added = 0;
    for (const QSqlRecord& r : rows) {
        // The limit counts values added, not rows read, so rows skipped below do not use it up.
        if (!ok || added >= nMaxFollowQuery) break;
        clsExamInfo e;
        if (!Record2ExamInfo(r, e)) {
            ok = false;
            break;
        }
        const QString value = r.value(field).toString();
        if (bEmbedded && !value.startsWith(sKey, Qt::CaseSensitive)) continue;
        // A pregnancy that must have ended by now is not offered.
        if (e.nGesWeek != -1 && e.nGesDay != -1) {
            // Age at the exam plus the days since then. 47 weeks 0 days is 329, and 28 days later
            // it reaches 357 and is dropped. A half rounds to the even number, so 356.5 becomes
            // 356 and stays.
            const double days = vb::RoundHalfEven(e.nGesWeek * 7.0 + e.nGesDay + (now - e.tStart));
            if (days >= 357.0) continue;
        }
        // Rows come newest first, so a repeated value keeps the ID of its latest exam.
        if (cbo.Contains(value)) continue;
        cbo.AddItem(value, e.nExamID);
        ++added;
    }
    if (!ok) Fail(sSource, LangStr(281));
    EndOperation();
    return added;
}

int32_t clsDB::Exam_QueryFile(const QString& sFullFileName) {
    // A path outside the archive can have no row, so it is answered without connecting.
    const std::optional<QString> inArchive = db::PathInArchive(sFullFileName, sDBPath);
    if (!inArchive) return 0;
    if (!OpenConnect()) return 0;
    // As the row keeps it (db::RowStem: a name that is no text reads as its row does; a case twin's
    // row names the trace itself, db::RowPath).
    const QString rel = inArchive->endsWith(QStringLiteral(".trc"), Qt::CaseInsensitive)
                            ? db::RowPath(sDBPath, *inArchive)
                            : db::RowStem(inArchive->chopped(std::min<qsizetype>(4, inArchive->size())));
    // Names without the trace extension lose their last four characters, so "05/12-A.wav" is
    // looked up as "05/12-A", and a name of four or fewer leaves nothing to look up. The
    // connection is already open here, so the operation still has to be ended.
    if (rel.isEmpty()) {
        EndOperation();
        return 0;
    }
    db::Rows rows;
    const bool ok = Run(QStringLiteral("Select nExamID From Exam Where sFilePath=?"), {rel}, &rows, 1);
    if (!ok) Fail(QStringLiteral("clsDB.Exam_QueryFile"), LangStr(281));
    EndOperation();
    // 0 stands for no row and for a failed query alike.
    return ok && !rows.empty() ? rows.front().value(0).toInt() : 0;
}

int32_t clsDB::Exam_GetInfo(int32_t& nRecordCount, int32_t& nPatientCount, int32_t& nTimeLen) {
    nRecordCount = nPatientCount = nTimeLen = 0;
    if (!OpenConnect()) return 0;
    // The first failing statement stops the rest, and the totals are set only when all three
    // succeed; otherwise they stay 0. Patients are counted by distinct name, so two people of one
    // name count once.
    db::Rows a, b, c;
    const bool ok =
        Run(QStringLiteral("Select Count(*) From Exam"), {}, &a, 1) &&
        Run(QStringLiteral("Select Count(*) From (Select Distinct sName From Exam) Names"), {}, &b, 1) &&
        Run(QStringLiteral("Select Sum(nTimeLen) From Exam"), {}, &c, 1);
    if (ok) {
        auto value = [](const db::Rows& r) {
            // Sum over no rows is null, which reads as 0.
            if (r.empty() || r.front().isNull(0)) return 0;
            const double v = r.front().value(0).toDouble();
            return vb::CLng(v);  // saturates: the sum of many long exams may pass 32 bits
        };
        nRecordCount = value(a);
        nPatientCount = value(b);
        nTimeLen = value(c);
    } else {
        Fail(QStringLiteral("clsDB.Exam_GetInfo"), LangStr(281));
    }
    EndOperation();
    return ok ? 1 : 0;
}

int32_t clsDB::Exam_Statistic(vb::Date tStartDate, vb::Date tEndDate, db::ListSink& lsv) {
    if (!OpenConnect()) return 0;
    // Both end days count in full, whatever time the arguments carry.
    QString sql = QStringLiteral("Select * From Exam Where tStart >= ? And tStart <= ? Order By tStart");
    if (nDBType != 1) sql += QStringLiteral(" Limit %1").arg(conMaxReturnRec);
    int32_t n = FillList(sql, {DateValue(vb::DatePart(tStartDate)), DateValue(DayEnd(tEndDate))},
                         conMaxReturnRec, lsv);
    if (n < 0) {
        Fail(QStringLiteral("clsDB.Exam_Statistic"), LangStr(281));
        n = 0;
    }
    EndOperation();
    return n;
}

int32_t clsDB::Exam_GetHistory(const QString& sField, const QString& sKey, db::ComboSink& cbo) {
    const QString field = CanonicalColumn(sField);
    if (field.isEmpty()) {
        mdlFunLib::LogError(QStringLiteral("clsDB.Exam_GetHistory"), LangStr(281), 1,
                            {0, sField + QStringLiteral(" : not a column of the exam table")});
        return 0;
    }
    if (!OpenConnect()) return 0;
    QString sql = QStringLiteral("Select nExamID, tStart From Exam Where ") + field +
                  QStringLiteral("=? Order By tStart");
    // Oldest first, so a history longer than the limit keeps its earliest exams.
    if (nDBType != 1) sql += QStringLiteral(" Limit %1").arg(conMaxReturnRec);
    db::Rows rows;
    bool ok = Run(sql, {sKey}, &rows, conMaxReturnRec);
    int32_t n = 0;
    for (const QSqlRecord& r : rows) {
        if (!ok) break;
        vb::Date t = 0.0;
        // An unreadable start ends the list; the entries already added stay and are counted in the
        // result.
        if (!ReadDate(r.value(1), &t)) {
            ok = false;
            break;
        }
        // The exam ID travels with the shown date, so a choice can be traced to its row even when
        // two dates read the same.
        cbo.AddItem(vb::GeneralDate(t), r.value(0).toInt());
        ++n;
    }
    if (!ok) Fail(QStringLiteral("clsDB.Exam_GetHistory"), LangStr(281));
    EndOperation();
    return n;
}
