// The database object itself: its settings and their limits, the archive folder, db.cfg and its
// data source, the version check and the rebuild it starts.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Viewer/database/DBLink.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/database/DbFixture.h"
#include "tests/support/QStringPrint.h"

namespace {

using dbtest::At;
using dbtest::Exam;

QString Setting(const char* key) {
    return mdlFunLib::MyGetSetting("Calvora", "Database", QLatin1String(key), "<none>");
}

class DbObject : public ::testing::Test {
protected:
    QString Cfg() const { return env.ProgramDir() + QStringLiteral("/db.cfg"); }
    QString Archive() const { return env.DataDir() + QStringLiteral("/fmfiles"); }

    // Runs one statement on the embedded file directly.
    void OnFile(const QString& sql) {
        auto link = db::MakeQtLink(0);
        ASSERT_TRUE(
            link->Open(QStringLiteral("Data Source=") + Archive() + QStringLiteral("/exam.sqlite"), 5));
        ASSERT_TRUE(link->Exec(sql)) << sql.toStdString() << ": " << link->LastError().toStdString();
        link->Close();
    }

    // A trace file in the archive folder whose head holds the exam.
    void WriteTrace(const QString& rel, const clsExamInfo& exam) {
        clsExamInfo e = exam;
        clsCTG ctg;
        clsEventList events;
        clsTrc trc;
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(e);
        const QString path = Archive() + u'/' + rel;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(trc.SaveToFile(path)) << rel.toStdString();
    }

    testsupport::TestEnv env{true};
    testsupport::FakeClock clock{QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0))};
};

// The SQL Server kind without a server: its connection never opens. The shipped "(local)" is this
// PC, which a real connection would try at its port: no socket in a unit test.
class NoServer final : public db::DBLink {
public:
    bool Open(const QString&, int) override { return false; }
    bool OpenFile(const QString&, int) override { return false; }
    [[nodiscard]] bool IsOpen() const override { return false; }
    void Close() override {}
    bool Exec(const QString&, const QVariantList&, db::Rows*, int) override { return false; }
    [[nodiscard]] QStringList Tables() const override { return {}; }
    [[nodiscard]] QString LastError() const override { return QStringLiteral("no server"); }
};

TEST_F(DbObject, SettingsAreLimitedWhenRead) {
    db::SetLinkFactory([](int nKind) -> std::unique_ptr<db::DBLink> {
        if (nKind == 1) return std::make_unique<NoServer>();
        return db::MakeQtLink(nKind);
    });
    const struct {
        const char* key;
        const char* stored;
        int32_t clsDB::*member;
        int32_t expected;
    } cases[] = {
        {"nAutoArchiveTimer", "45", &clsDB::nAutoArchiveTimer, 40},
        {"nAutoArchiveTimer", "75", &clsDB::nAutoArchiveTimer, 60},
        {"nAutoArchiveTimer", "-5", &clsDB::nAutoArchiveTimer, 0},
        {"nAutoArchiveTimer", "x", &clsDB::nAutoArchiveTimer, 0},
        {"nMaxFollowQuery", "5", &clsDB::nMaxFollowQuery, 10},
        {"nMaxFollowQuery", "50", &clsDB::nMaxFollowQuery, 30},
        {"nDBType", "2", &clsDB::nDBType, 1},
        {"nDBType", "-1", &clsDB::nDBType, 0},
        {"nQueryOption", "7", &clsDB::nQueryOption, 7},
    };
    for (const auto& c : cases) {
        mdlFunLib::MySaveSetting("Calvora", "Database", QLatin1String(c.key), QLatin1String(c.stored));
        clsDB d;
        EXPECT_EQ(d.*c.member, c.expected) << c.key << "=" << c.stored;
        mdlFunLib::MyDeleteSetting("Calvora", "Database", QLatin1String(c.key));
    }
    db::SetLinkFactory({});
}

TEST_F(DbObject, FirstStartMakesTheArchiveFolderAndTheEmbeddedDatabase) {
    clsDB d;
    EXPECT_TRUE(d.bInitOK);
    EXPECT_EQ(d.sDBPath, Archive());
    EXPECT_EQ(Setting("sDBPath"), Archive()) << "written back at once";
    EXPECT_TRUE(QFileInfo(Archive() + "/Signature").isDir());
    EXPECT_TRUE(QFileInfo::exists(Archive() + "/exam.sqlite"));
    EXPECT_EQ(d.DBVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(d.DBSource(), QStringLiteral("exam.sqlite")) << "as db.cfg held it at construction";
    // db.cfg now names the file, readable by the owner only (it may hold server passwords).
    EXPECT_EQ(mdlFunLib::ReadIni(Cfg(), "Access", "Init", ""),
              "Provider=QSQLITE;Data Source=" + Archive() + "/exam.sqlite");
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(Cfg()) & ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // DefaultAttr and SaveAttr: the seven keys with their factory values, the folder empty.
    d.DefaultAttr();
    d.SaveAttr();
    EXPECT_EQ(Setting("sDBPath"), QString());
    EXPECT_EQ(Setting("sQueryItem"), QStringLiteral("sBaseID"));
    EXPECT_EQ(Setting("nMaxFollowQuery"), QStringLiteral("10"));
    EXPECT_EQ(Setting("nAutoArchiveTimer"), QStringLiteral("30"));
}

TEST_F(DbObject, AWindowsStyleFolderSettingLandsUnderTheDataRoot) {
    mdlFunLib::MySaveSetting("Calvora", "Database", "sDBPath", "e:\\Ward\\Archive");
    clsDB d;
    EXPECT_EQ(d.sDBPath, env.DataDir() + "/Ward/Archive");
    EXPECT_TRUE(QFileInfo::exists(env.DataDir() + "/Ward/Archive/exam.sqlite"));
}

TEST_F(DbObject, AMissingOrEmptyConnectionFileEndsTheProgram) {
    for (const bool empty : {true, false}) {
        QFile::remove(Cfg());
        if (empty) env.WriteProgramFile("db.cfg", QByteArray());
        env.app.overCalls = 0;
        env.msgBox.shown.clear();
        clsDB d;
        EXPECT_FALSE(d.bInitOK);
        EXPECT_EQ(env.app.overCalls, 1);
        EXPECT_EQ(env.msgBox.shown.size(), 1U);
        EXPECT_FALSE(QFileInfo::exists(Archive() + "/exam.sqlite")) << "no database is touched";
        clsExamInfo e = Exam("Anna");
        EXPECT_EQ(d.Exam_Add(e, true), 0) << "every operation stops quietly";
        EXPECT_EQ(env.msgBox.shown.size(), 1U);
    }
}

TEST_F(DbObject, DataSourceOfEachKindAndWhetherItIsLocal) {
    const struct {
        int kind;
        QString init;
        QString source;
        bool local;
    } cases[] = {
        {1, "Provider=QODBC;Data Source=C:\\FMFiles\\Exam.mdb;Database=Exam", "c:\\fmfiles\\exam.mdb", false},
        {1, "Provider=QODBC;data source=(LOCAL)", "(local)", true},
        {1, "Provider=QODBC;Server=(local)", "", false},
        {2, "Provider=QMYSQL;Server=LocalHost;Database=Exam", "localhost", true},
        {2, "Provider=QMYSQL;Server=wardserver", "wardserver", false},
    };
    clsDB d;
    for (const auto& c : cases) {
        mdlFunLib::WriteIni(Cfg(), d.DBTypeStr(c.kind), "Init", c.init);
        EXPECT_EQ(d.GetDBSource(c.kind), c.source) << c.init.toStdString();
        EXPECT_EQ(d.IsLocalDB(c.kind), c.local) << c.init.toStdString();
    }
    EXPECT_TRUE(d.IsLocalDB(0));
    EXPECT_FALSE(d.IsLocalDB(3));
    EXPECT_FALSE(d.SetDBSource("elsewhere")) << "the embedded kind has no server to change";
}

// SQL Server's names for this PC, also with a named instance, reach the loopback address with the
// instance kept; every other host is left as it stands.
TEST(ServerOnThisPC, LocalNamesWithAndWithoutAnInstance) {
    const struct {
        const char* host;
        const char* want;
    } cases[] = {
        {"(local)", "127.0.0.1"},
        {"(LOCAL)", "127.0.0.1"},
        {".", "127.0.0.1"},
        {"(local)\\SQLEXPRESS", "127.0.0.1\\SQLEXPRESS"},
        {".\\WARD", "127.0.0.1\\WARD"},
        {"wardserver\\SQLEXPRESS", "wardserver\\SQLEXPRESS"},
        {"wardserver", "wardserver"},
        {"localhost", "localhost"},
        {".x", ".x"},
        {"(local)x\\A", "(local)x\\A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::ServerOnThisPC(QString::fromLatin1(c.host), QStringLiteral("127.0.0.1")),
                  QString::fromLatin1(c.want))
            << c.host;
}

TEST_F(DbObject, VersionDecidesWhetherTheDatabaseIsRebuiltFromTheTraceFiles) {
    {
        clsDB first;
        clsExamInfo e = Exam("Kept");
        ASSERT_EQ(first.Exam_Add(e, true), 1);
    }
    // Traces started 3, 1 and 2 May (scanned in that order); one beside a wave file, one in a
    // real-time folder and a hidden one are not exams of the archive.
    WriteTrace("2024/05/c.trc", Exam("Cora", At(2024, 5, 3, 8, 0, 0)));
    WriteTrace("2024/05/d.trc", Exam("Anna", At(2024, 5, 1, 8, 0, 0)));
    WriteTrace("2024/06/a.trc", Exam("Bert", At(2024, 5, 2, 8, 0, 0)));
    WriteTrace("2024/05/w.trc", Exam("Wave", At(2024, 5, 4, 8, 0, 0)));
    QFile(Archive() + "/2024/05/w.wav").open(QIODevice::WriteOnly);
    WriteTrace("RealTime/r.trc", Exam("Live", At(2024, 5, 5, 8, 0, 0)));
    WriteTrace(".hidden/h.trc", Exam("Hidden", At(2024, 5, 6, 8, 0, 0)));

    {
        clsDB same;  // version 1.2: nothing rebuilt
        clsExamInfo back;
        EXPECT_TRUE(same.Exam_GetOne(1, back));
        EXPECT_EQ(back.sName, QStringLiteral("Kept"));
    }
    OnFile("Update DBInfo Set sVersion='1.1'");
    std::vector<QString> progress;
    clsDB rebuilt([&](const QString& s) { progress.push_back(s); });
    EXPECT_TRUE(rebuilt.bInitOK);
    const struct {
        int32_t id;
        const char* name;
        const char* path;
    } expected[] = {{1, "Anna", "2024/05/d"}, {2, "Bert", "2024/06/a"}, {3, "Cora", "2024/05/c"}};
    for (const auto& x : expected) {
        clsExamInfo back;
        ASSERT_TRUE(rebuilt.Exam_GetOne(x.id, back)) << x.id;
        EXPECT_EQ(back.sName, QLatin1String(x.name));
        EXPECT_EQ(back.sFilePath, QLatin1String(x.path));
    }
    clsExamInfo none;
    EXPECT_FALSE(rebuilt.Exam_GetOne(4, none));
    EXPECT_FALSE(rebuilt.Exam_GetOne(0, none));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), QStringLiteral("Creating Database..."));
    EXPECT_EQ(progress.back(), QStringLiteral("Exam : Add Records = 3 (100.0%)"));
    EXPECT_EQ(rebuilt.DBVersion(), QStringLiteral("1.1")) << "the version read before the rebuild";
    clsDB after;
    EXPECT_EQ(after.DBVersion(), QStringLiteral("1.2"));
}

TEST_F(DbObject, VersionTableAndAnEmptyVersionRow) {
    { clsDB first; }
    // An older file that keeps its version in a table named Version: that one is read.
    OnFile("CREATE TABLE Version (sVersion TEXT)");
    OnFile("INSERT INTO Version VALUES ('1.2')");
    OnFile("Update DBInfo Set sVersion='0.9'");
    {
        clsDB d;
        EXPECT_EQ(d.DBVersion(), QStringLiteral("1.2"));
    }
    // No version row: reported, not rebuilt, still usable.
    OnFile("DROP TABLE Version");
    OnFile("DELETE FROM DBInfo");
    clsDB d;
    EXPECT_TRUE(d.bInitOK);
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(dbtest::ErrorLogText().contains("clsDB.GetDBVersion"));
    clsExamInfo e = Exam("Anna");
    EXPECT_EQ(d.Exam_Add(e, true), 1);
}

// A ";" in the archive folder's name cannot move the database out of the folder, nor name another
// driver or file: the embedded file is opened by its path.
TEST_F(DbObject, TheEmbeddedFileLiesInTheArchiveFolderWhateverItsName) {
    for (const QString& name : {QStringLiteral("ward;one"), QStringLiteral("x;Provider=QMYSQL;Data Source=y"),
                                QStringLiteral("ward?mode=ro#1%20")}) {
        const QString folder = env.DataDir() + u'/' + name;
        mdlFunLib::MySaveSetting("Calvora", "Database", "sDBPath", folder);
        clsDB d;
        ASSERT_TRUE(d.bInitOK) << name.toStdString();
        EXPECT_EQ(d.EmbeddedFile(), folder + "/exam.sqlite");
        EXPECT_TRUE(QFileInfo(folder + "/exam.sqlite").isFile()) << name.toStdString();
        clsExamInfo e = Exam("Anna");
        EXPECT_EQ(d.Exam_Add(e, true), 1);
        EXPECT_EQ(d.Exam_Add(e, true), 1);
        int32_t n = 0, p = 0, t = 0;
        (void)d.Exam_GetInfo(n, p, t);
        EXPECT_EQ(n, 2);
    }
    // Nothing was made beside the folders (the text before the ";" named no file).
    EXPECT_EQ(QDir(env.DataDir()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// A new archive folder set while the program runs (the setup dialog) is used from the next start
// on: an operation before that finds no database there and makes no file, and a start that finds
// an empty file where the database belongs makes it a database, filled from the folder's traces.
TEST_F(DbObject, AnEmptyDatabaseFileIsNeverMadeAndOneFoundAtStartIsMadeADatabase) {
    const QString other = env.DataDir() + QStringLiteral("/newarchive");
    {
        clsDB d;
        ASSERT_TRUE(d.bInitOK);
        ASSERT_TRUE(QDir().mkpath(other));
        (void)d.SetDBPath(other);
        clsExamInfo e = Exam("Anna");
        env.msgBox.shown.clear();
        EXPECT_EQ(d.Exam_Add(e, true), 0);
        int32_t n = 0, p = 0, t = 0;
        EXPECT_EQ(d.Exam_GetInfo(n, p, t), 0);
        EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/exam.sqlite")))
            << "an opening made an empty database file in the new folder";
    }
    // The file such an opening used to leave, beside the traces of an archive.
    mdlFunLib::MySaveSetting("Calvora", "Database", "sDBPath", Archive());
    WriteTrace("2024/05/a.trc", Exam("Anna", At(2024, 5, 1, 8, 0, 0)));
    WriteTrace("2024/05/b.trc", Exam("Bert", At(2024, 5, 2, 8, 0, 0)));
    ASSERT_TRUE(QFile::remove(Archive() + QStringLiteral("/exam.sqlite")));
    QFile blank(Archive() + QStringLiteral("/exam.sqlite"));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.close();
    env.msgBox.shown.clear();
    clsDB started;
    ASSERT_TRUE(started.bInitOK);
    EXPECT_EQ(started.DBVersion(), QStringLiteral("1.2"));
    EXPECT_TRUE(env.msgBox.shown.empty()) << env.msgBox.shown.front().sPrompt.toStdString();
    clsExamInfo back;
    ASSERT_TRUE(started.Exam_GetOne(2, back));
    EXPECT_EQ(back.sName, QStringLiteral("Bert"));
    clsExamInfo e = Exam("Cora");
    EXPECT_EQ(started.Exam_Add(e, true), 1);
    EXPECT_EQ(e.nExamID, 3);
    EXPECT_TRUE(dbtest::ErrorLogText().contains("exam.sqlite held no database; a new one is made."));
    EXPECT_EQ(QFileInfo(Archive() + QStringLiteral("/exam.sqlite")).permissions().toInt() & 0x0077, 0)
        << "owner-only, like every database file";
}

}  // namespace
