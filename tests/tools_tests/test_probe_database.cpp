// The exam database through the probe, as a script or a second station would use it: several
// processes adding to one embedded database at the same moment never share an exam ID.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>
#include <set>
#include <vector>

#include "common/vb/Date.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"

namespace {

class ProbeDatabase : public ::testing::Test {
protected:
    ProbeDatabase() {
        env.WriteProgramFile("db.cfg", "[Access]\nInit=Provider=QSQLITE;Data Source=exam.sqlite\n");
    }
    QProcess* Start(const QStringList& args) {
        auto* p = new QProcess;
        m_procs.emplace_back(p);
        p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p->start(testsupport::ProbePath(), args);
        return p;
    }
    testsupport::ProbeRun Run(const QStringList& args) {
        return testsupport::RunProbe(args, env.ProgramDir());
    }

    testsupport::TestEnv env;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

TEST_F(ProbeDatabase, StationsAddingAtOnceGetDistinctIdsInOneSequence) {
    const auto init = Run({"db-init", env.ProgramDir()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.Json().value("kind").toString(), "Access");
    EXPECT_EQ(init.Json().value("version").toString(), "1.2");
    EXPECT_TRUE(init.Json().value("bInitOK").toBool());

    constexpr int kStations = 8;
    std::vector<QProcess*> running;
    for (int i = 0; i < kStations; ++i)
        running.push_back(
            Start({"db-add", env.ProgramDir(),
                   QStringLiteral(R"({"sName":"St%1","sID":"X%1","tStart":"2024-05-0%2 08:00:00"})")
                       .arg(i)
                       .arg(i % 9 + 1)}));
    std::set<int> ids;
    for (QProcess* p : running) {
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QJsonObject o = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        ids.insert(o.value("nExamID").toInt());
        EXPECT_TRUE(o.value("sFilePath").toString().startsWith("2024/05/"))
            << o.value("sFilePath").toString().toStdString();
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    const auto page = Run({"db-page", env.ProgramDir(), "2", "0"});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    EXPECT_EQ(page.Json().value("nRecCount").toInt(), kStations);
    EXPECT_EQ(page.Json().value("rows").toArray().size(), kStations);

    const auto get = Run({"db-get", env.ProgramDir(), "3"});
    ASSERT_EQ(get.exitCode, 0);
    EXPECT_TRUE(get.Json().value("sName").toString().startsWith("St"));

    const auto query = Run({"db-query", env.ProgramDir(), "sBaseID", "X"});
    ASSERT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.Json().value("count").toInt(), kStations);
    EXPECT_EQ(Run({"db-query", env.ProgramDir(), "sID", "X"}).Json().value("count").toInt(), 0)
        << "a name that is no column finds nothing";
}

TEST_F(ProbeDatabase, AProgramFolderWithoutConnectionFileAddsNothing) {
    QFile::remove(env.ProgramDir() + "/db.cfg");
    // The program ends at the missing file; nothing is added, no database is made.
    EXPECT_FALSE(Run({"db-init", env.ProgramDir()}).Json().value("bInitOK").toBool());
    EXPECT_FALSE(Run({"db-add", env.ProgramDir(), "{}"}).Json().contains("nExamID"));
    EXPECT_FALSE(QFile::exists(env.DataDir() + "/fmfiles/exam.sqlite"));
}

// A recording archived from outside: the new exam's number, its files in the archive tree
// (the analysis file copied beside the trace) and its row; the source stays where it was.
TEST_F(ProbeDatabase, ArchivesARecordingWithItsAnalysis) {
    const testsupport::RealCtg ctg = monitorsim::SyntheticCtg();
    const QString stem = env.Root() + QStringLiteral("/rec/train01");
    ASSERT_TRUE(QDir().mkpath(env.Root() + QStringLiteral("/rec")));
    for (const auto& [ext, bytes] :
         {std::pair{".trc", testsupport::RealCtgTrace(ctg, vb::MakeDate(2024, 4, 30, 8, 0, 0))},
          std::pair{".rpt1", QByteArray("analysis")}}) {
        QFile f(stem + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto run = Run({"archive", env.ProgramDir(), stem});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject o = run.Json();
    EXPECT_EQ(o.value("nExamID").toInt(), 1);
    const QJsonObject row = o.value("row").toObject();
    EXPECT_TRUE(row.value("sFilePath").toString().startsWith("2024/04/1-"));
    EXPECT_EQ(row.value("nTimeLen").toInt(), ctg.fhr1.size());
    EXPECT_EQ(row.value("tStart").toString(), "2024-04-30 08:00:00");
    const QJsonArray files = o.value("files").toArray();
    ASSERT_EQ(files.size(), 2);
    const QString t = env.DataDir() + QStringLiteral("/fmfiles/") + row.value("sFilePath").toString();
    EXPECT_EQ(files[0].toString(), t + ".trc");
    EXPECT_EQ(files[1].toString(), t + ".rpt1");
    EXPECT_TRUE(QFileInfo::exists(t + ".trc"));
    EXPECT_TRUE(QFileInfo::exists(stem + ".trc"));

    const auto missing = Run({"archive", env.ProgramDir(), env.Root() + QStringLiteral("/rec/none")});
    EXPECT_NE(missing.exitCode, 0);
}

}  // namespace
