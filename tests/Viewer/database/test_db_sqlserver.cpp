// The SQL Server kind: no server here, so its statements go to a connection that records them and
// answers from a script. What a server would be sent is checked statement by statement.
#include <QDir>
#include <QRegularExpression>
#include <QSqlField>
#include <algorithm>
#include <optional>

#include "common/funlib/Settings.h"
#include "tests/Viewer/database/DbFixture.h"

namespace {

using dbtest::At;
using dbtest::Exam;

struct Script {
    std::vector<QString> sent;                           // "OPEN <connect>" or "<sql> | <values>"
    std::function<db::Rows(const QString& sql)> answer;  // rows of a query
    QString failOn;                                      // a statement containing this fails
    // The version row as the server holds it: an insert inside a transaction counts from its
    // commit, and a transaction never committed (a connection ended, a rollback) leaves it.
    QString version = QStringLiteral("1.2");
    std::optional<QString> pending;
    bool inTran = false;
    // The database as this server made or dropped it (its data file made with it).
    bool made = false, dropped = false;
};

db::Rows OneValue(const QVariant& v) {
    QSqlRecord r;
    r.append(QSqlField(QStringLiteral("v"), v.metaType()));
    r.setValue(0, v);
    return {r};
}

class RecordingLink final : public db::DBLink {
public:
    explicit RecordingLink(std::shared_ptr<Script> s) : m_s(std::move(s)) {}
    bool Open(const QString& sConnect, int) override {
        m_s->sent.push_back(QStringLiteral("OPEN ") + sConnect);
        m_open = true;
        return true;
    }
    bool OpenFile(const QString& sFile, int) override {
        m_s->sent.push_back(QStringLiteral("OPEN FILE ") + sFile);
        m_open = true;
        return true;
    }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    void Close() override {
        m_open = false;
        EndTran(false);
    }
    bool Exec(const QString& sql, const QVariantList& binds, db::Rows* rows, int) override {
        if (sql == QStringLiteral("BEGIN TRAN") && !(!m_s->failOn.isEmpty() && sql.contains(m_s->failOn)))
            m_s->inTran = true;
        if (sql.startsWith(QStringLiteral("Insert Into DBInfo")) && !binds.isEmpty()) {
            if (m_s->inTran)
                m_s->pending = binds.front().toString();
            else
                m_s->version = binds.front().toString();
        }
        if (sql.startsWith(QStringLiteral("Drop Database"))) {
            m_s->dropped = true;
            m_s->made = false;
        }
        if (sql.startsWith(QStringLiteral("CREATE DATABASE")) &&
            m_s->failOn != QStringLiteral("CREATE DATABASE")) {
            m_s->made = true;
            const QRegularExpression file(QStringLiteral("FILENAME = '([^']*)'"));
            QFile data(file.match(sql).captured(1));
            (void)data.open(QIODevice::Append);
        }
        QStringList values;
        for (const QVariant& v : binds)
            values << (v.typeId() == QMetaType::QDateTime
                           ? QStringLiteral("ts:") + v.toDateTime().toString(Qt::ISODate)
                           : v.toString());
        m_s->sent.push_back(binds.isEmpty() ? sql : sql + QStringLiteral(" | ") + values.join(u','));
        if (!m_s->failOn.isEmpty() && sql.contains(m_s->failOn)) return false;
        if (sql == QStringLiteral("COMMIT TRAN")) EndTran(true);
        if (sql == QStringLiteral("ROLLBACK TRAN")) EndTran(false);
        if (rows && m_s->answer) *rows = m_s->answer(sql);
        return true;
    }
    void EndTran(bool bCommit) {
        if (bCommit && m_s->pending) m_s->version = *m_s->pending;
        m_s->pending.reset();
        m_s->inTran = false;
    }
    [[nodiscard]] QStringList Tables() const override { return {}; }
    [[nodiscard]] QString LastError() const override { return QStringLiteral("refused by the script"); }

private:
    std::shared_ptr<Script> m_s;
    bool m_open = false;
};

class SqlServerKind : public ::testing::Test {
protected:
    SqlServerKind() {
        const QString cfg = env.ProgramDir() + QStringLiteral("/db.cfg");
        dataFile = env.DataDir() + QStringLiteral("/mssql/Exam.mdf");
        mdlFunLib::WriteIni(cfg, "SQLServer", "Init", "Provider=QODBC;Data Source=(local);Database=Exam");
        mdlFunLib::WriteIni(cfg, "SQLServer", "BasicInit",
                            "Provider=QODBC;Data Source=(local);Database=master");
        mdlFunLib::WriteIni(cfg, "SQLServer", "FileName", dataFile);
        mdlFunLib::MySaveSetting("Calvora", "Database", "nDBType", "1");
        script->answer = [this](const QString& sql) -> db::Rows {
            if (sql.contains(QStringLiteral("sysdatabases")))
                return (dbKnown && !script->dropped) || script->made ? OneValue(QStringLiteral("Exam"))
                                                                     : db::Rows{};
            if (sql.contains(QStringLiteral("sVersion"))) return OneValue(script->version);
            if (sql.contains(QStringLiteral("TABLOCKX"))) return highest ? OneValue(highest) : db::Rows{};
            return {};
        };
        db::SetLinkFactory([this](int) { return std::make_unique<RecordingLink>(script); });
    }
    ~SqlServerKind() override { db::SetLinkFactory({}); }

    void MakeDataFile() {
        QDir().mkpath(QFileInfo(dataFile).path());
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The statements sent that begin with one of the words, in order.
    QStringList Sent(const QStringList& words) const {
        QStringList out;
        for (const QString& s : script->sent)
            for (const QString& w : words)
                if (s.startsWith(w, Qt::CaseInsensitive)) {
                    out << s;
                    break;
                }
        return out;
    }

    testsupport::TestEnv env{true};
    testsupport::FakeClock clock{QDateTime(QDate(2006, 6, 2), QTime(10, 0, 0))};
    std::shared_ptr<Script> script = std::make_shared<Script>();
    QString dataFile;
    bool dbKnown = false;
    int highest = 0;
};

const QStringList kDatabaseWords = {"Select name", "Drop Database", "CREATE DATABASE"};

// A new server gets the database, its tables and indexes; its version row says it is not yet
// filled until the start's own rebuild has filled it, inside its one transaction.
TEST_F(SqlServerKind, ANewServerGetsTheDatabaseItsTablesIndexesAndVersion) {
    clsDB d;
    EXPECT_TRUE(d.bInitOK);
    EXPECT_EQ(d.DBVersion(), QStringLiteral("1.2"));
    // What the making of the database sent, and what its rebuild's transaction sent.
    const auto tran = std::find(script->sent.begin(), script->sent.end(), QStringLiteral("BEGIN TRAN"));
    ASSERT_NE(tran, script->sent.end());
    const std::vector<QString> making(script->sent.begin(), tran), rebuild(tran, script->sent.end());
    const auto sentOf = [](const std::vector<QString>& sent, const QStringList& words) {
        QStringList out;
        for (const QString& s : sent)
            for (const QString& w : words)
                if (s.startsWith(w, Qt::CaseInsensitive)) {
                    out << s;
                    break;
                }
        return out;
    };
    EXPECT_EQ(sentOf(making, kDatabaseWords),
              (QStringList{"Select name From sysdatabases Where name=? | Exam",
                           "CREATE DATABASE Exam ON ( NAME = Exam_DB, FILENAME = '" + dataFile +
                               "', SIZE = 10MB, FILEGROWTH = 10MB )",
                           // the rebuild finds the database it fills
                           "Select name From sysdatabases Where name=? | Exam"}));
    EXPECT_EQ(sentOf(rebuild, {"Drop Database", "CREATE DATABASE"}), QStringList());
    const QStringList tables = sentOf(making, {"CREATE TABLE", "Insert Into DBInfo"});
    ASSERT_EQ(tables.size(), 5);
    EXPECT_TRUE(tables[0].startsWith(
        "CREATE TABLE Patient (nPatientIndex int NOT NULL PRIMARY KEY, sBaseID Nvarchar(40)"));
    EXPECT_TRUE(
        tables[1].startsWith("CREATE TABLE Exam (nExamID int NOT NULL PRIMARY KEY, sBaseID Nvarchar(40), "
                             "sName Nvarchar(60), tBirthday datetime,"));
    EXPECT_TRUE(tables[1].endsWith("nDevNo int, sStation Nvarchar(40))"));
    EXPECT_EQ(tables[2], "CREATE TABLE DBInfo (sVersion Nvarchar(20))");
    EXPECT_EQ(tables[3],
              "CREATE TABLE UserInfo (sName Nvarchar(60) NOT NULL, sAbbr Nvarchar(10), "
              "sPassword Nvarchar(20), nClass int, nProfession int)");
    EXPECT_EQ(tables[4], "Insert Into DBInfo (sVersion) Values (?) | unfilled");
    for (const auto* part : {&making, &rebuild}) {
        QStringList indexes = sentOf(*part, {"CREATE INDEX"});
        EXPECT_EQ(indexes.size(), 9);
        EXPECT_TRUE(indexes.contains("CREATE INDEX Exam_tStart ON Exam (tStart)"));
        EXPECT_EQ(indexes.removeDuplicates(), 0);
    }
    const QStringList filled = sentOf(rebuild, {"CREATE TABLE", "Insert Into DBInfo", "COMMIT"});
    ASSERT_EQ(filled.size(), 6);
    EXPECT_EQ(filled[4], "Insert Into DBInfo (sVersion) Values (?) | 1.2");
    EXPECT_EQ(filled[5], "COMMIT TRAN");
}

// A start cut short between the making of the database and the commit of its rebuild (the server
// rolls the transaction back) leaves a database the next start rebuilds, never one taken as whole.
TEST_F(SqlServerKind, ADatabaseMadeNewIsTakenOnlyOnceItsRebuildIsWhole) {
    QDir().mkpath(env.DataDir() + QStringLiteral("/fmfiles"));
    QFile users(env.DataDir() + QStringLiteral("/fmfiles/Users.100"));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.write(QByteArray(88, 'u'));
    users.close();
    script->failOn = QStringLiteral("COMMIT TRAN");
    {
        clsDB d;
        EXPECT_FALSE(d.bInitOK) << "a database that was never filled was taken as ready";
    }
    EXPECT_EQ(script->version, QStringLiteral("unfilled"));
    // The next start finds the database and its file.
    dbKnown = true;
    MakeDataFile();
    script->failOn.clear();
    script->sent.clear();
    clsDB d;
    EXPECT_TRUE(d.bInitOK);
    EXPECT_EQ(d.DBVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(Sent({"BEGIN TRAN", "COMMIT TRAN"}), (QStringList{"BEGIN TRAN", "COMMIT TRAN"}));
}

TEST_F(SqlServerKind, AnExistingDatabaseIsAttachedDroppedOrKeptByItsDataFile) {
    const struct {
        bool known, file;
        QString source;
        QStringList expected;
    } cases[] = {
        {true, true, "(local)", {"Select name From sysdatabases Where name=? | Exam"}},
        {false,
         true,
         "(local)",
         {"Select name From sysdatabases Where name=? | Exam",
          "CREATE DATABASE Exam ON PRIMARY ( FILENAME = '" + dataFile + "' ) FOR ATTACH"}},
        {true,
         false,
         "(local)",
         {"Select name From sysdatabases Where name=? | Exam", "Drop Database Exam",
          "CREATE DATABASE Exam ON ( NAME = Exam_DB, FILENAME = '" + dataFile +
              "', SIZE = 10MB, FILEGROWTH = 10MB )",
          // made new, it is filled by the start's rebuild, which finds it
          "Select name From sysdatabases Where name=? | Exam"}},
        // A server on another computer: its data file cannot be seen from here, so it is kept.
        {true, false, "wardserver", {"Select name From sysdatabases Where name=? | Exam"}},
    };
    for (const auto& c : cases) {
        script->sent.clear();
        script->made = script->dropped = false;
        QFile::remove(dataFile);
        if (c.file) MakeDataFile();
        dbKnown = c.known;
        mdlFunLib::WriteIni(env.ProgramDir() + "/db.cfg", "SQLServer", "Init",
                            "Provider=QODBC;Data Source=" + c.source + ";Database=Exam");
        clsDB d;
        EXPECT_TRUE(d.bInitOK);
        EXPECT_EQ(Sent(kDatabaseWords), c.expected) << "known " << c.known << " file " << c.file;
    }
}

TEST_F(SqlServerKind, ADatabaseMadeOnlyHalfWayIsDroppedAgain) {
    script->failOn = QStringLiteral("CREATE TABLE Exam");
    clsDB d;
    EXPECT_FALSE(d.bInitOK);
    const QStringList db = Sent(kDatabaseWords);
    ASSERT_FALSE(db.isEmpty());
    EXPECT_EQ(db.back(), "Drop Database Exam");
    EXPECT_TRUE(dbtest::ErrorLogText().contains("clsDB.CreateDB_SQLServer"));
}

TEST_F(SqlServerKind, ExamAddLocksTheTableInATransactionAndBindsEveryValue) {
    dbKnown = true;
    MakeDataFile();
    clsDB d;
    ASSERT_TRUE(d.bInitOK);
    script->sent.clear();
    highest = 57;
    clsExamInfo e = Exam(QStringLiteral("O'Test"), At(2006, 5, 20, 9, 30, 0));
    ASSERT_EQ(d.Exam_Add(e, true), 1);
    EXPECT_EQ(e.nExamID, 58);
    EXPECT_EQ(e.sFilePath, QStringLiteral("2006/05/58-O'Test-20060602"));
    // The connection the start-up opened is still open: nothing is opened again.
    // Under the lock, the new name is checked to be no other row's.
    const QStringList sent = Sent({"OPEN", "BEGIN", "Select", "Insert", "COMMIT", "ROLLBACK"});
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0], "BEGIN TRAN");
    EXPECT_EQ(sent[1], "Select nExamID From Exam With (TABLOCKX) Order By nExamID Desc");
    EXPECT_EQ(sent[2], "Select nExamID From Exam Where sFilePath=? | 2006/05/58-O'Test-20060602");
    EXPECT_EQ(
        sent[3],
        "Insert Into Exam (nExamID,sBaseID,sName,tBirthday,nAge,nFetationTimes,nLaborTimes,tEDC,nGesWeek,"
        "nGesDay,sInHospID,sBedNo,sClinicID,sStyle,tStart,nTimeLen,sFilePath,sDoctor,tDoctorSignature,"
        "sTechnologist,tTechSignature,sDevName,nDevNo,sStation) Values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
        " | 58,P-O'Test,O'Test,ts:1990-02-03T00:00:00,34,2,1,ts:2024-08-01T00:00:00,30,2,H77,12,C5,NST,"
        "ts:2006-05-20T09:30:00,1200,2006/05/58-O'Test-20060602,Dr. Who,ts:2024-05-21T08:00:00,Tech,"
        "ts:2024-05-21T08:05:00,FM-20,3,ward-pc");
    EXPECT_EQ(sent[4], "COMMIT TRAN");

    // A refused insert rolls back, which also ends the table lock.
    script->sent.clear();
    script->failOn = QStringLiteral("Insert Into Exam");
    clsExamInfo f = Exam(QStringLiteral("Next"));
    EXPECT_EQ(d.Exam_Add(f, true), 0);
    const QStringList failed = Sent({"BEGIN", "COMMIT", "ROLLBACK"});
    EXPECT_EQ(failed, (QStringList{"BEGIN TRAN", "ROLLBACK TRAN"}));
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(dbtest::ErrorLogText().contains("clsDB.Exam_Add_SQLServer"));
    // After the failure the next operation starts on a new connection.
    script->sent.clear();
    script->failOn.clear();
    clsExamInfo g = Exam(QStringLiteral("Again"));
    EXPECT_EQ(d.Exam_Add(g, true), 1);
    EXPECT_EQ(Sent({"OPEN", "BEGIN"}).size(), 2);
    EXPECT_TRUE(Sent({"OPEN"}).value(0).startsWith("OPEN "));
}

// A rebuild replaces the tables inside one transaction, which the server rolls back when it is cut
// short: the database and its data file are never dropped, and a failure rolls the old rows back.
TEST_F(SqlServerKind, ARebuildReplacesTheTablesInsideOneTransaction) {
    dbKnown = true;
    MakeDataFile();
    clsDB d;
    ASSERT_TRUE(d.bInitOK);
    script->sent.clear();
    ASSERT_TRUE(d.RebuildDB({}));
    const QStringList sent =
        Sent({"BEGIN", "IF OBJECT_ID", "CREATE TABLE", "Drop Database", "COMMIT", "ROLLBACK"});
    ASSERT_EQ(sent.size(), 10) << sent.join(u'\n').toStdString();
    EXPECT_EQ(sent[0], "BEGIN TRAN");
    EXPECT_EQ(sent[1], "IF OBJECT_ID('Exam') IS NOT NULL DROP TABLE Exam");
    EXPECT_TRUE(sent[5].startsWith("CREATE TABLE Patient"));
    EXPECT_EQ(sent[9], "COMMIT TRAN");
    EXPECT_TRUE(QFileInfo::exists(dataFile));

    script->sent.clear();
    script->failOn = QStringLiteral("CREATE TABLE UserInfo");
    EXPECT_FALSE(d.RebuildDB({}));
    EXPECT_EQ(Sent({"COMMIT", "ROLLBACK", "Drop Database"}), QStringList{"ROLLBACK TRAN"});
}

TEST_F(SqlServerKind, QueriesUseTheServerFormWithBoundValues) {
    dbKnown = true;
    MakeDataFile();
    clsDB d;
    ASSERT_TRUE(d.bInitOK);
    script->sent.clear();
    db::ListRows list;
    d.nQueryOption = 0;
    (void)d.Exam_Query("sName", "50%", 1, list);
    (void)d.Exam_Query("tStart", "2006-03-05", 2, list);
    db::ComboItems combo;
    (void)d.Exam_FollowQuery("sInHospID", "H_", combo);
    int32_t ptr = 0, count = 0;
    (void)d.Exam_GetOnePage(list, ptr, 46, count, clsDB::PageFrom::kFirst);
    (void)d.Exam_Del(12);
    EXPECT_EQ(
        Sent({"Select", "Delete"}),
        (QStringList{
            "Select * From Exam Where sName Like ? Escape '!' Order By nExamID Desc | %50!%%",
            "Select * From Exam Where tStart >= ? And tStart <= ? Order By nExamID Desc | "
            "ts:2006-03-05T00:00:00,ts:2006-03-05T23:59:59",
            "Select * From Exam Where sInHospID Like ? Escape '!' And tStart > ? Order By nExamID Desc | "
            "H!_%,ts:2006-05-03T00:00:00",
            "Select Max(nExamID) From Exam", "Select sFilePath From Exam Where nExamID=? | 12",
            "Delete From Exam Where nExamID=? | 12"}));
}

}  // namespace
