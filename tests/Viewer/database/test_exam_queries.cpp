// The exam queries on the embedded file and on a real MariaDB: pages at both ends, contains and
// whole-field searches, the day of a date search, type-ahead, totals, trace-file lookup.
#include "tests/Viewer/database/DbFixture.h"

namespace {

using dbtest::At;
using dbtest::DbKindTest;
using dbtest::Exam;

// Takes the first cell of each row, the exam ID, and keeps the order of the rows, so a comparison
// with it checks sorting as well as content. A row without cells would break front().
QStringList Ids(const db::ListRows& list) {
    QStringList out;
    for (const QStringList& r : list.rows) out << r.front();
    return out;
}

// Both ends belong to the range: Range(26, 40) gives 15 IDs. With from above to the list is empty.
QStringList Range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}

TEST_P(DbKindTest, PagesAtBothEndsAndInTheMiddle) {
    db::ListRows empty;
    // Neither start value can pass for a result: count must be written as 0, while ptr must still
    // hold 7 after the call.
    int32_t ptr = 7, count = -1;
    EXPECT_EQ(gdb->Exam_GetOnePage(empty, ptr, 10, count, clsDB::PageFrom::kFirst), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ptr, 7) << "an empty table leaves the pointer";

    // The IDs run from 1 to 60 without a gap, so for now row offset and exam ID agree on all
    // kinds: the page after offset 30 begins with ID 31.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Add(Exam(QStringLiteral("P%1").arg(i))), i + 1);
    const struct {
        clsDB::PageFrom from;
        int32_t ptrIn, ptrOut;
        QStringList ids;
    } pages[] = {{clsDB::PageFrom::kFirst, 33, 0, Range(1, 25)},
                 {clsDB::PageFrom::kPointer, 30, 30, Range(31, 55)},
                 {clsDB::PageFrom::kLast, 0, 35, Range(36, 60)}};
    // The pointer is the number of rows before the page. kFirst ignores the 33 it is given and
    // sets 0, kPointer keeps 30, and kLast works it out as 60 - 25 = 35.
    for (const auto& p : pages) {
        db::ListRows list;
        ptr = p.ptrIn;
        EXPECT_EQ(gdb->Exam_GetOnePage(list, ptr, 25, count, p.from), p.ids.size());
        EXPECT_EQ(ptr, p.ptrOut) << "mode " << static_cast<int>(p.from);
        EXPECT_EQ(count, 60);
        EXPECT_EQ(Ids(list), p.ids) << "mode " << static_cast<int>(p.from);
        ASSERT_FALSE(list.rows.empty());
        EXPECT_EQ(list.rows.front().size(), 22);
    }
    // With exams deleted, the embedded kind pages by row offset, the server kinds by exam ID.
    for (int id = 41; id <= 50; ++id) ASSERT_EQ(gdb->Exam_Del(id), 1);
    db::ListRows last;
    EXPECT_GT(gdb->Exam_GetOnePage(last, ptr, 25, count, clsDB::PageFrom::kLast), 0);
    if (GetParam() == 0) {
        // 50 rows are left, so the last page skips 50 - 25 = 25 of them. The 26th row is still ID
        // 26, and the gap is stepped over: 15 rows up to 40 and 10 from 51 make a full page.
        EXPECT_EQ(count, 50);
        EXPECT_EQ(ptr, 25);
        EXPECT_EQ(Ids(last), Range(26, 40) + Range(51, 60));
    } else {
        // Here count is the highest ID, not the number of rows, so the pointer is 60 - 25 = 35.
        // The ten deleted IDs lie inside the page, which comes out short with 15 rows.
        EXPECT_EQ(count, 60);
        EXPECT_EQ(ptr, 35);
        EXPECT_EQ(Ids(last), Range(36, 40) + Range(51, 60));
    }
}

TEST_P(DbKindTest, ContainsOrWholeFieldByTheQueryOption) {
    // Three of the IDs contain 12 and only one equals it, so the two query options give different
    // counts for the same key. sID is the record's field for the column sBaseID.
    for (const char* id : {"A120", "312", "12", "9"}) {
        clsExamInfo e = Exam(QStringLiteral("X"));
        e.sID = QLatin1String(id);
        ASSERT_GT(Add(e), 0);
    }
    const struct {
        int32_t option;
        QString key;
        int32_t found;
    } cases[] = {{0, "12", 3}, {1, "12", 1}, {0, "A12", 1}, {1, "A12", 0}, {0, "", 4}, {0, "%", 0}};
    // Under option 0 an empty key is contained in all four IDs. A percent sign is looked for as a
    // letter, not as a wildcard, and none of the IDs holds one.
    for (const auto& c : cases) {
        gdb->nQueryOption = c.option;
        db::ListRows list;
        EXPECT_EQ(gdb->Exam_Query(QStringLiteral("sBaseID"), c.key, 1, list), c.found)
            << "option " << c.option << " key " << c.key.toStdString();
    }
}

TEST_P(DbKindTest, AFieldThatIsNoColumnFailsTheQuery) {
    ASSERT_GT(Add(Exam(QStringLiteral("Anna"))), 0);
    // A column name cannot be bound like a value, so it has to be checked before it goes into the
    // statement. The first text, put in as it stands, would be true for Anna's row; the second is
    // a column of UserInfo, not of Exam.
    for (const QString& field :
         {QStringLiteral("sName=sName Or 1"), QStringLiteral("sPassword"), QString()}) {
        db::ListRows list;
        EXPECT_EQ(gdb->Exam_Query(field, QStringLiteral("x"), 1, list), 0);
        db::ComboItems combo;
        EXPECT_EQ(gdb->Exam_FollowQuery(field, QStringLiteral("A"), combo), 0);
        EXPECT_EQ(gdb->Exam_GetHistory(field, QStringLiteral("A"), combo), 0);
        EXPECT_TRUE(list.rows.empty());
    }
    db::ListRows list;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("SNAME"), QStringLiteral("nn"), 1, list), 1)
        << "letter case of a column";
}

TEST_P(DbKindTest, ADateSearchTakesTheDayFromMidnightToBeforeTheNextMidnight) {
    // These become IDs 1 to 4 and lie one second apart at each end of 1 May, so a limit wrong by a
    // second changes the result.
    const vb::Date starts[] = {At(2024, 4, 30, 23, 59, 59), At(2024, 5, 1, 0, 0, 0),
                               At(2024, 5, 1, 23, 59, 59), At(2024, 5, 2, 0, 0, 0)};
    for (const vb::Date t : starts) ASSERT_GT(Add(Exam(QStringLiteral("D"), t)), 0);
    db::ListRows list;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("tStart"), QStringLiteral("2024-05-01"), 2, list), 2);
    QStringList ids = Ids(list);
    // The order of the rows does not matter here. Sorting as text equals sorting by number only
    // because the IDs have one digit.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"2", "3"}));
    // The statistic's range ends with the whole end day, the same way.
    db::ListRows stat;
    // Exam 3 starts at 23:59:59, long after the 8:00 given as the end, and still counts; exam 4 at
    // the next midnight does not.
    EXPECT_EQ(gdb->Exam_Statistic(At(2024, 4, 30, 12, 0, 0), At(2024, 5, 1, 8, 0, 0), stat), 3);
    EXPECT_EQ(Ids(stat), (QStringList{"1", "2", "3"})) << "in order of start";
    db::ListRows bad;
    // A key that is no date finds nothing, rather than dropping the condition and listing all
    // exams.
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("tStart"), QStringLiteral("not a day"), 2, bad), 0);
}

TEST_P(DbKindTest, TypeAheadOffersRecentRunningPregnanciesOnceEach) {
    const vb::Date now = At(2024, 6, 2, 10, 0, 0);
    const struct {
        const char* name;
        double daysAgo;
        int32_t week, day;
    } exams[] = {
        {"Maria", 10, 40, 3},    // 280 + 3 + 10 = 293: offered
        {"Maria", 5, 40, 3},     // the same name again: once
        {"Martha", 10, 50, 0},   // 350 + 10 = 360: pregnancy over
        {"Marlene", 31, 30, 0},  // too long ago
        {"Mona", 3, -1, 4},      // gestation not recorded: offered
        {"maria", 2, 20, 0},     // another letter case
        {"Otto", 1, 20, 0},      // another beginning
    };
    // The IDs follow the table, 1 to 7. Marlene's pregnancy would still be running at 210 + 31 =
    // 241 days, so only the age of the exam keeps her out.
    for (const auto& x : exams) {
        clsExamInfo e = Exam(QLatin1String(x.name), now - x.daysAgo);
        e.nGesWeek = x.week;
        e.nGesDay = x.day;
        ASSERT_GT(Add(e), 0);
    }
    db::ComboItems combo;
    const int32_t n = gdb->Exam_FollowQuery(QStringLiteral("sName"), QStringLiteral("M"), combo);
    QStringList texts;
    for (const auto& [text, id] : combo.items) texts << text;
    if (GetParam() == 0) {
        // The lower-case maria, ID 6, is the newest match by letter but is left out here. Of the
        // two Marias the one met first is kept, which is ID 2 from five days ago, not ID 1.
        EXPECT_EQ(texts, (QStringList{"Mona", "Maria"})) << "newest first; letter case counts";
        EXPECT_EQ(combo.items[1].second, 2) << "the newest exam of that name";
    } else {
        // The server compares by its collation: the lower-case name starts with M there too.
        EXPECT_EQ(texts, (QStringList{"maria", "Mona", "Maria"}));
    }
    EXPECT_EQ(n, texts.size());
    // At least two names qualify on both kinds, so a result of 1 comes from this limit.
    gdb->nMaxFollowQuery = 1;
    db::ComboItems one;
    EXPECT_EQ(gdb->Exam_FollowQuery(QStringLiteral("sName"), QStringLiteral("M"), one), 1);
}

TEST_P(DbKindTest, TotalsOfAnEmptyAndAFilledTable) {
    // The -1 values show that the zeros are really written. In SQL a Sum over no rows is Null,
    // which must reach the caller as 0.
    int32_t rows = -1, patients = -1, len = -1;
    EXPECT_EQ(gdb->Exam_GetInfo(rows, patients, len), 1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(patients, 0);
    EXPECT_EQ(len, 0);
    for (const char* name : {"Anna", "Anna", "Bert"}) ASSERT_GT(Add(Exam(QLatin1String(name))), 0);
    EXPECT_EQ(gdb->Exam_GetInfo(rows, patients, len), 1);
    EXPECT_EQ(rows, 3);
    // The two exams of Anna count as one patient. Each exam made by the helper lasts 1200, so
    // three give the 3600 below.
    EXPECT_EQ(patients, 2);
    EXPECT_EQ(len, 3600);
}

TEST_P(DbKindTest, TraceFileAndHistoryLookups) {
    // The exam added first starts later, so order by start (2, 1) can be told from order by ID (1,
    // 2).
    clsExamInfo a = Exam(QStringLiteral("Anna"), At(2024, 5, 1, 8, 0, 0));
    clsExamInfo b = Exam(QStringLiteral("Anna"), At(2024, 4, 1, 8, 0, 0));
    ASSERT_EQ(gdb->Exam_Add(a, true), 1);
    ASSERT_EQ(gdb->Exam_Add(b, true), 1);
    // The lookup gets the full file name, while the row holds the path without the database folder
    // and the ending. It returns the exam's ID, or 0 if no row has that path.
    EXPECT_EQ(gdb->Exam_QueryFile(gdb->sDBPath + u'/' + b.sFilePath + QStringLiteral(".trc")), 2);
    EXPECT_EQ(gdb->Exam_QueryFile(gdb->sDBPath + QStringLiteral("/2024/05/9-None-20240602.trc")), 0);
    db::ComboItems history;
    EXPECT_EQ(gdb->Exam_GetHistory(QStringLiteral("sName"), QStringLiteral("Anna"), history), 2);
    ASSERT_EQ(history.items.size(), 2U);
    EXPECT_EQ(history.items[0].second, 2) << "in order of start";
    EXPECT_EQ(history.items[1].second, 1);
}

}  // namespace
