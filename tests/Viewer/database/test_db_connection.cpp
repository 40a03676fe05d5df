// The work connection kept between operations: it stays open after a good operation, a failed
// statement closes it and the next operation opens a new one, an embedded file put in place of the
// open one is opened afresh, and a server connection that ended while idle is replaced unseen.
#include <QDir>
#include <QFile>

#include "Viewer/database/DBLink.h"
#include "tests/Viewer/database/DbFixture.h"

namespace {

using dbtest::DbKindTest;
using dbtest::Exam;

class Connection : public DbKindTest {
protected:
    // A second connection of its own to the same database, as another program would have.
    [[nodiscard]] std::unique_ptr<db::DBLink> Other() const {
        auto link = db::MakeQtLink(GetParam());
        const bool ok =
            GetParam() == 0
                ? link->OpenFile(gdb->EmbeddedFile(), 5)
                : link->Open(mdlFunLib::ReadIni(env.ProgramDir() + "/db.cfg", "MySQL", "Init", ""), 5);
        EXPECT_TRUE(ok) << link->LastError().toStdString();
        return link;
    }
    [[nodiscard]] QString RenameTable(const QString& from, const QString& to) const {
        return GetParam() == 0 ? QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)
                               : QStringLiteral("RENAME TABLE %1 TO %2").arg(from, to);
    }
    [[nodiscard]] int32_t Count() const {
        int32_t nRecords = -1, nPatients = 0, nTime = 0;
        return gdb->Exam_GetInfo(nRecords, nPatients, nTime) == 1 ? nRecords : -1;
    }
};

TEST_P(Connection, StaysOpenAfterAGoodOperationAndIsOpenedAfreshAfterAFailedOne) {
    const int32_t id = Add(Exam("Anna Adler"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(gdb->IsConnected());

    // The table gone under the open connection: the operation fails, reports, and closes it.
    auto other = Other();
    ASSERT_TRUE(other->Exec(RenameTable("Exam", "ExamAway")));
    clsExamInfo e;
    EXPECT_FALSE(gdb->Exam_GetOne(id, e));
    EXPECT_FALSE(gdb->IsConnected());
    EXPECT_TRUE(dbtest::ErrorLogText().contains("clsDB.Exam_GetOne"));
    ASSERT_EQ(env.msgBox.shown.size(), 1U);

    ASSERT_TRUE(other->Exec(RenameTable("ExamAway", "Exam")));
    other->Close();
    ASSERT_TRUE(gdb->Exam_GetOne(id, e));
    EXPECT_EQ(e.sName, "Anna Adler");
    EXPECT_TRUE(gdb->IsConnected());
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

TEST_P(Connection, AFailedAddLeavesNoLockBehind) {
    // The add fails after it took its lock (the file's write lock, the server's table lock).
    auto other = Other();
    ASSERT_TRUE(other->Exec(RenameTable("Exam", "ExamAway")));
    gdb->SetQuiet(true);
    EXPECT_EQ(Add(Exam("Berta Bauer")), 0);
    EXPECT_FALSE(gdb->IsConnected());
    ASSERT_TRUE(other->Exec(RenameTable("ExamAway", "Exam")));
    other->Close();
    gdb->SetQuiet(false);
    // The next add gets the lock at once, and the other program can write again after it.
    EXPECT_GT(Add(Exam("Berta Bauer")), 0);
    EXPECT_EQ(Count(), 1);
    auto again = Other();
    EXPECT_TRUE(again->Exec("Delete From Exam"));
    EXPECT_EQ(Count(), 0);
}

TEST_P(Connection, APageCountsWhatThisAndAnotherProgramWroteSinceTheLastPage) {
    auto page = [this](int32_t& count) {
        db::ListRows list;
        int32_t ptr = 0;
        return gdb->Exam_GetOnePage(list, ptr, 10, count, clsDB::PageFrom::kLast);
    };
    for (int i = 0; i < 3; ++i) ASSERT_GT(Add(Exam(QStringLiteral("P%1").arg(i))), 0);
    int32_t count = -1;
    EXPECT_EQ(page(count), 3);
    EXPECT_EQ(count, 3);
    // Written by this program, then by another one through its own connection.
    ASSERT_GT(Add(Exam("Q")), 0);
    EXPECT_EQ(page(count), 4);
    EXPECT_EQ(count, 4);
    auto other = Other();
    ASSERT_TRUE(other->Exec("Delete From Exam Where sName='Q'"));
    ASSERT_TRUE(other->Exec("Delete From Exam Where sName='P2'"));
    EXPECT_EQ(page(count), 2);
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(other->Exec("Delete From Exam"));
    EXPECT_EQ(page(count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(gdb->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Connection, ::testing::Values(0, 2), [](const auto& p) {
    return p.param == 0 ? std::string("Embedded") : std::string("MySQL");
});

class EmbeddedConnection : public DbKindTest {};

TEST_P(EmbeddedConnection, AFilePutInPlaceOfTheOpenOneIsOpenedAfresh) {
    ASSERT_GT(Add(Exam("Anna Adler")), 0);
    const QString file = gdb->EmbeddedFile();
    const QString saved = file + ".saved";
    gdb->CloseConnect();
    ASSERT_TRUE(QFile::copy(file, saved));
    ASSERT_GT(Add(Exam("Berta Bauer")), 0);
    ASSERT_TRUE(gdb->IsConnected());
    int32_t nRecords = 0, nPatients = 0, nTime = 0;
    ASSERT_EQ(gdb->Exam_GetInfo(nRecords, nPatients, nTime), 1);
    EXPECT_EQ(nRecords, 2);

    // The archive's file restored from the copy while the program runs: the copy is what it reads.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(saved, file));
    ASSERT_EQ(gdb->Exam_GetInfo(nRecords, nPatients, nTime), 1);
    EXPECT_EQ(nRecords, 1);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_P(EmbeddedConnection, ARebuildStartsFromTheTracesWithTheConnectionOpen) {
    ASSERT_GT(Add(Exam("Anna Adler")), 0);
    ASSERT_TRUE(gdb->IsConnected());
    // No trace lies in the archive: the rebuilt database holds no exam, and works.
    ASSERT_TRUE(gdb->RebuildDB({}));
    int32_t nRecords = -1, nPatients = 0, nTime = 0;
    ASSERT_EQ(gdb->Exam_GetInfo(nRecords, nPatients, nTime), 1);
    EXPECT_EQ(nRecords, 0);
    EXPECT_GT(Add(Exam("Berta Bauer")), 0);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmbeddedConnection, ::testing::Values(0),
                         [](const auto&) { return std::string("Embedded"); });

class ServerConnection : public DbKindTest {
protected:
    // Ends the database object's connection from the server's side.
    void KillItsConnection() const {
        auto admin = db::MakeQtLink(2);
        ASSERT_TRUE(admin->Open("Server=localhost;User ID=root;Socket=" + dbtest::MySqlSocket(), 5));
        db::Rows rows;
        ASSERT_TRUE(
            admin->Exec("Select ID From information_schema.PROCESSLIST Where DB=?", {m_sDatabase}, &rows));
        ASSERT_EQ(rows.size(), 1U);
        ASSERT_TRUE(
            admin->Exec(QStringLiteral("KILL CONNECTION %1").arg(rows.front().value(0).toLongLong())));
        admin->Close();
    }
};

TEST_P(ServerConnection, AConnectionTheServerEndedIsReplaced) {
    const int32_t id = Add(Exam("Anna Adler"));
    ASSERT_GT(id, 0);
    clsExamInfo e;

    // Ended while in use: the next operation fails once and reports it, the one after works.
    KillItsConnection();
    clock.AdvanceMs(1000);
    EXPECT_FALSE(gdb->Exam_GetOne(id, e));
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(gdb->Exam_GetOne(id, e));

    // Ended after standing idle (a server's idle limit): asked first, replaced, nothing reported.
    KillItsConnection();
    clock.AdvanceMs(10 * 60 * 1000);
    ASSERT_TRUE(gdb->Exam_GetOne(id, e));
    EXPECT_EQ(e.sName, "Anna Adler");
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServerConnection, ::testing::Values(2),
                         [](const auto&) { return std::string("MySQL"); });

}  // namespace
