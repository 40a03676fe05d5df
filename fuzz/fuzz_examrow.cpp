// Exam rows read back from the database file (the embedded kind): a row whose 24 columns hold any
// type and value is put into table Exam by a connection of its own, then read through the page
// list and the record mapping. Both must agree on whether the row is an exam, and a row that maps
// is written back through the database object and read again with the same values (texts cut to
// their column widths, date-times to whole seconds).
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

#include "Viewer/database/ListSinks.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/funlib/Tick.h"
#include "fuzz/ExamRowCodec.h"
#include "fuzz/FuzzDb.h"
#include "fuzz/FuzzEnv.h"

namespace {

QString DateText(vb::Date d) {
    return mdlFunLib::DateTimeToStr(vb::RoundToSecond(d));
}

bool SameAsStored(const clsExamInfo& a, const clsExamInfo& b) {
    const auto text = [](const QString& s, int width) { return s.left(width); };
    return a.nExamID == b.nExamID && text(a.sID, 40) == b.sID && text(a.sName, 60) == b.sName &&
           DateText(a.tBirthday) == DateText(b.tBirthday) && a.nAge == b.nAge &&
           a.nFetationTimes == b.nFetationTimes && a.nLaborTimes == b.nLaborTimes &&
           DateText(a.tEDC) == DateText(b.tEDC) && a.nGesWeek == b.nGesWeek && a.nGesDay == b.nGesDay &&
           text(a.sInHospID, 20) == b.sInHospID && text(a.sBedNo, 10) == b.sBedNo &&
           text(a.sClinicID, 20) == b.sClinicID && text(a.sStyle, 40) == b.sStyle &&
           DateText(a.tStart) == DateText(b.tStart) && a.nTimeLen == b.nTimeLen &&
           text(a.sFilePath, 100) == b.sFilePath && text(a.sDoctor, 60) == b.sDoctor &&
           DateText(a.tDoctorSignature) == DateText(b.tDoctorSignature) &&
           text(a.sTechnologist, 60) == b.sTechnologist &&
           DateText(a.tTechSignature) == DateText(b.tTechSignature) && text(a.sDevName, 40) == b.sDevName &&
           a.nDevNo == b.nDevNo && text(a.sStation, 40) == b.sStation;
}

// Puts the row into the emptied table; false when the file refuses it (an exam ID that is no
// whole number: the column is the table's key).
bool PutRow(const QVariantList& row) {
    QSqlQuery q(fuzz::RawConnection());
    if (!q.exec(QStringLiteral("Delete From Exam")))
        fuzz::Fail("the table cannot be emptied", __FILE__, __LINE__);
    QStringList marks;
    for (int i = 0; i < fuzz::kExamColumns; ++i) marks << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("Insert Into Exam Values (%1)").arg(marks.join(u',')))) return false;
    for (const QVariant& v : row) q.addBindValue(v);
    return q.exec();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    clsDB& db = fuzz::Database();
    if (!PutRow(fuzz::ExamRowReader(fuzz::Bytes(data, size)).Row())) return 0;

    QSqlQuery q(fuzz::RawConnection());
    FUZZ_CHECK(q.exec(QStringLiteral("Select * From Exam")) && q.next());
    const QSqlRecord stored = q.record();
    const qint64 storedID = stored.value(0).toLongLong();
    q.finish();

    clsExamInfo e;
    const bool maps = clsDB::Record2ExamInfo(stored, e);

    db::ListRows page;
    int32_t nRecPtr = 0, nRecCount = 0;
    const int32_t n = db.Exam_GetOnePage(page, nRecPtr, 20, nRecCount, clsDB::PageFrom::kFirst);
    FUZZ_CHECK(nRecCount == 1);
    FUZZ_CHECK(n == (maps ? 1 : 0));
    FUZZ_CHECK(page.rows.size() == (maps ? 1u : 0u));
    for (const QStringList& cells : page.rows) FUZZ_CHECK(cells.size() == 22);

    if (maps && storedID >= std::numeric_limits<int32_t>::min() &&
        storedID <= std::numeric_limits<int32_t>::max()) {
        FUZZ_CHECK(e.nExamID == storedID);
        FUZZ_CHECK(db.Exam_Update(e) == 1);
        clsExamInfo back;
        FUZZ_CHECK(db.Exam_GetOne(e.nExamID, back));
        FUZZ_CHECK(SameAsStored(e, back));
    }
    env.ClearLog();
    return 0;
}
