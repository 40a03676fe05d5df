// Exam rows on the embedded file and on a real MariaDB: IDs, archive paths, texts that must come
// back unchanged, cutting to the column widths, update, read and delete with the exam's files.
#include <QDir>
#include <QFile>

#include "tests/Viewer/database/DbFixture.h"

namespace {

using dbtest::At;
using dbtest::DbKindTest;
using dbtest::Exam;

TEST_P(DbKindTest, ExamIdsFollowTheHighestRowAcrossDeletes) {
    // Each step: delete this ID first (0: none), then add; the ID the new exam gets.
    const struct {
        int32_t del;
        int32_t expected;
    } steps[] = {{0, 1}, {0, 2}, {0, 3}, {3, 3}, {1, 4}, {4, 4}, {0, 5}};
    // A new ID is the highest one present plus 1. Deleting 3 leaves 2 as the highest, so 3 is
    // given again; deleting 1 leaves a gap that is not filled, and the next ID is 4. An ID can
    // therefore name a different exam later.
    for (const auto& s : steps) {
        if (s.del) {
            ASSERT_EQ(gdb->Exam_Del(s.del), 1);
        }
        EXPECT_EQ(Add(Exam(QStringLiteral("Anna"))), s.expected) << "after deleting " << s.del;
    }
}

TEST_P(DbKindTest, ArchivePathIsFolderIdNameAndTheDayOfAdding) {
    clsExamInfo e = Exam(QStringLiteral("Test"), At(2024, 5, 3, 8, 0, 0));
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    // The folder is the month of the exam's start, May, but the day at the end is the clock's, 2
    // June. Exam_Add writes the finished path back into the record.
    EXPECT_EQ(e.sFilePath, QStringLiteral("2024/05/1-Test-20240602"));
    clsExamInfo back;
    ASSERT_TRUE(gdb->Exam_GetOne(1, back));
    EXPECT_EQ(back.sFilePath, e.sFilePath);
}

TEST_P(DbKindTest, PatientNameCannotLeadThePathOutOfItsFolder) {
    // The path names files on disk, so the name loses its separators, control characters and the
    // invisible marks that turn the writing direction. In the first case the slashes go and the
    // run of dots left over shrinks to one, which gives .etcx.
    const struct {
        QString name;
        QString path;
    } cases[] = {
        {QStringLiteral("../../etc/x"), QStringLiteral("2024/05/1-.etcx-20240602")},
        {QStringLiteral("a\\b/c"), QStringLiteral("2024/05/2-abc-20240602")},
        {QStringLiteral("tab\there\nnl"), QStringLiteral("2024/05/3-tabherenl-20240602")},
        {QStringLiteral("ab\u202Ecd\u2066e\u200Ff"), QStringLiteral("2024/05/4-abcdef-20240602")},
    };
    for (const auto& c : cases) {
        clsExamInfo e = Exam(c.name, At(2024, 5, 3));
        ASSERT_EQ(gdb->Exam_Add(e, true), 1);
        EXPECT_EQ(e.sFilePath, c.path) << c.name.toStdString();
        clsExamInfo back;
        ASSERT_TRUE(gdb->Exam_GetOne(e.nExamID, back));
        EXPECT_EQ(back.sName, c.name) << "the name itself is stored as typed";
    }
}

TEST_P(DbKindTest, LongTextsAreCutToTheirColumnsAndThePathFitsItsColumn) {
    clsExamInfo e = Exam(QString(95, u'N'));
    e.sBedNo = QStringLiteral("0123456789ABC");
    ASSERT_EQ(gdb->Exam_Add(e, true), 1) << "a long text does not fail the archive";
    // Folder, ID and hyphens take 10 characters and the day 9, so 81 letters of the name fit. The
    // path shortens the name by its own limit, not to the 60 of the name column, and keeps the day
    // at the end.
    EXPECT_EQ(e.sFilePath.size(), 100);
    EXPECT_TRUE(e.sFilePath.endsWith(QStringLiteral("-20240602")));
    clsExamInfo back;
    ASSERT_TRUE(gdb->Exam_GetOne(e.nExamID, back));
    EXPECT_EQ(back.sName, QString(60, u'N'));
    EXPECT_EQ(back.sBedNo, QStringLiteral("0123456789"));
    // Both must be the same text, since the exam's files are found by the path in the row.
    EXPECT_EQ(back.sFilePath, e.sFilePath);
}

// Every column comes back as written, whatever the text holds.
TEST_P(DbKindTest, EveryColumnRoundTripsWithQuotesBackslashesPercentAndNonLatinLetters) {
    // Quotes and backslashes would break or change a statement that had them pasted in, percent
    // and underscore are wildcards of Like, and the last three need more than a Latin character
    // set.
    const QString names[] = {QStringLiteral("O'Brien \"Jo\""), QStringLiteral("C:\\dir\\n"),
                             QStringLiteral("100% _x_ [a]"),   QString::fromUtf8("Łucja Żółć"),
                             QString::fromUtf8("王秀英"),      QString::fromUtf8("Ольга")};
    for (const QString& name : names) {
        // The last seconds of a year show a lost second or a shifted time zone at once, as the
        // date itself would change.
        clsExamInfo e = Exam(name, At(2023, 12, 31, 23, 59, 58));
        e.sID = name;
        e.sDoctor = name;
        ASSERT_EQ(gdb->Exam_Add(e, true), 1) << name.toStdString();
        clsExamInfo back;
        ASSERT_TRUE(gdb->Exam_GetOne(e.nExamID, back));
        EXPECT_EQ(back.sName, name);
        EXPECT_EQ(back.sID, name);
        EXPECT_EQ(back.sDoctor, name);
        EXPECT_EQ(back.tStart, e.tStart);
        EXPECT_EQ(back.tBirthday, e.tBirthday);
        EXPECT_EQ(back.tEDC, e.tEDC);
        EXPECT_EQ(back.tDoctorSignature, e.tDoctorSignature);
        EXPECT_EQ(back.tTechSignature, e.tTechSignature);
        EXPECT_EQ(back.nGesWeek, 30);
        EXPECT_EQ(back.nDevNo, 3);
        EXPECT_EQ(back.sStation, e.sStation);
        EXPECT_EQ(back.sFilePath, e.sFilePath);
    }
    // Found by exactly the name, and a containment search takes its wildcards literally.
    gdb->nQueryOption = 1;
    db::ListRows exact;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("sName"), names[0], 1, exact), 1);
    gdb->nQueryOption = 0;
    db::ListRows contains;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("sName"), QStringLiteral("0% _"), 1, contains), 1);
    db::ListRows none;
    // As wildcards, 0%_ would match the name with 100%. Taken literally it does not, because a
    // space stands between the percent sign and the underscore there.
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("sName"), QStringLiteral("0%_"), 1, none), 0);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_P(DbKindTest, AFreshRecordWithUnsetFieldsReadsBack) {
    clsExamInfo e;  // blank texts, -1 numbers, the null date
    // Exam_Add takes this as the folder and appends to it. The empty name leaves nothing between
    // its two hyphens, hence 1--20240602.
    e.sFilePath = QStringLiteral("2024/06");
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    EXPECT_EQ(e.sFilePath, QStringLiteral("2024/06/1--20240602"));
    clsExamInfo back;
    ASSERT_TRUE(gdb->Exam_GetOne(1, back));
    // QString() equals an empty text as well as a null one, so either may come back from the
    // database.
    EXPECT_EQ(back.sID, QString());
    // -1 means not recorded and must not turn into 0, which would read as a real value.
    EXPECT_EQ(back.nAge, -1);
    EXPECT_EQ(back.tBirthday, vb::kNullDate);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_P(DbKindTest, UpdateRewritesEveryColumnButTheId) {
    clsExamInfo e = Exam(QStringLiteral("Anna"));
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    e.sName = QStringLiteral("Berta");
    // Exam_Update stores the path as given and does not build it from the new name, so a caller
    // that renames an exam has to set both.
    e.sFilePath = QStringLiteral("2024/05/1-Berta-20240602");
    e.tStart = At(2024, 5, 21, 7, 0, 0);
    e.nTimeLen = 99;
    ASSERT_EQ(gdb->Exam_Update(e), 1);
    clsExamInfo back;
    ASSERT_TRUE(gdb->Exam_GetOne(1, back));
    EXPECT_EQ(back.sName, e.sName);
    EXPECT_EQ(back.sFilePath, e.sFilePath);
    EXPECT_EQ(back.tStart, e.tStart);
    EXPECT_EQ(back.nTimeLen, 99);
    // No row: nothing changes, still success; reading it is False without a message.
    e.nExamID = 42;
    // The result 1 says that the statement ran, not that a row was changed; a caller that must
    // know has to read the row.
    EXPECT_EQ(gdb->Exam_Update(e), 1);
    clsExamInfo missing;
    EXPECT_FALSE(gdb->Exam_GetOne(42, missing));
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_P(DbKindTest, DeleteRemovesTheRowThenExactlyTheExamsFiles) {
    clsExamInfo e = Exam(QStringLiteral("Anna"));
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    const QString stem = gdb->sDBPath + u'/' + e.sFilePath;
    // Opening a file for writing does not create its folder.
    QDir().mkpath(QFileInfo(stem).path());
    const QStringList gone = {stem + ".trc", stem + ".rpt1", stem + ".rpt12", stem + ".ptg"};
    // One has another ending, one another stem, and one only begins like a trace file. Deleting by
    // the beginning of the name alone would take all three, while the report files still need a
    // pattern that allows one or two digits.
    const QStringList kept = {stem + ".wav", stem + "x.trc", stem + ".trc.bak"};
    for (const QString& f : gone + kept) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(gdb->Exam_Del(1), 1);
    for (const QString& f : gone) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    clsExamInfo back;
    EXPECT_FALSE(gdb->Exam_GetOne(1, back));
    EXPECT_EQ(gdb->Exam_Del(77), 1) << "no row: nothing to do";
}

TEST_P(DbKindTest, AutoCreatedPatientIdSkipsTakenIds) {
    clock.SetNow(QDateTime(QDate(2006, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(gdb->AutoCreateID(), QStringLiteral("20061231235959"));
    clsExamInfo e = Exam(QStringLiteral("Anna"));
    e.sID = QStringLiteral("20061231235959");
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    // The taken ID is raised by 1 as a plain number. 235960 is no time of day, so the ID does not
    // roll over to the new year and must not be read back as a date.
    EXPECT_EQ(gdb->AutoCreateID(), QStringLiteral("20061231235960"));
}

// 0 is the embedded file and 2 the MariaDB server; kind 1, SQL Server, is tested through recorded
// statements instead. The line applies to the whole DbKindTest suite, so tests of that fixture
// from other files linked into the same program run on both kinds through it too.
INSTANTIATE_TEST_SUITE_P(Kinds, DbKindTest, ::testing::Values(0, 2), dbtest::KindName);

}  // namespace
