// The headless live core run from outside: without a gateway the live bed stays unlinked and records
// nothing, its trace is saved in the program folder, and the settings' ports are the ones it serves.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpSocket>

#include "common/funlib/Settings.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"

namespace {

using namespace testsupport;

TEST(ProbeLive, RunsTheCoreForTheSecondsAskedAndReportsTheLiveBed) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    const ProbeRun r = RunProbe({"live", env.ProgramDir(), "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_GE(o["seconds"].toInt(), 1);
    EXPECT_FALSE(o["linked"].toBool());
    EXPECT_EQ(o["dotCount"].toInt(), 0);
    EXPECT_EQ(o["alarmTopLevel"].toInt(), 0);
    EXPECT_EQ(o["vidoPid"].toInt(), 0);
    EXPECT_EQ(o["values"].toObject()["FHR1"].toInt(), 255);
    EXPECT_EQ(o["traceFile"].toString(), env.ProgramDir() + "/dev255.trc");
    EXPECT_TRUE(o["saved"].toBool());
    EXPECT_TRUE(QFileInfo::exists(env.ProgramDir() + "/dev255.trc"));

    for (const QStringList& bad :
         {QStringList{"live", env.ProgramDir()}, QStringList{"live", env.ProgramDir(), "-1"},
          QStringList{"live", env.ProgramDir(), "2", "--start-vidoo"}})
        EXPECT_EQ(RunProbe(bad).exitCode, 2) << bad.join(' ').toStdString();
}

}  // namespace
