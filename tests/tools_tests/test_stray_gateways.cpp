// The clean-up after the integration tests ends the gateways that killed tests left running from
// their own program folders, and never another process: not another build's, not another program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>

#include "common/platform/WindowTitles.h"
#include "tests/support/EventWait.h"
#include "tests/support/StrayGateways.h"
#include "tests/support/TestEnv.h"

namespace {

// An environment block as /proc shows it, NULs included.
template <size_t N>
QByteArray Env(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

TEST(StrayGateways, OnlyATestsOwnGatewayOfThisBuildIsStray) {
    const QString root = "/tmp";
    const QString bin = "/work/build/bin";
    const QByteArray ours = Env("A=1\0CALVORA_BUILT_PROGRAM_DIR=/work/build/bin\0B=2\0");
    const struct {
        const char* sExe;
        QByteArray environ;
        bool bStray;
    } cases[] = {
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz", ours, true},
        {"/tmp/test_road-x/prog/vade.vuz (deleted)", ours, true},  // its folder already went
        // Another build's tests, or no test at all.
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz", Env("CALVORA_BUILT_PROGRAM_DIR=/work/other/build/bin\0"),
         false},
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz", Env("CALVORA_BUILT_PROGRAM_DIR=/work/build/bin/\0"), false},
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz", Env("X_CALVORA_BUILT_PROGRAM_DIR=/work/build/bin\0"), false},
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz", QByteArray(), false},
        // Anywhere else, or another program.
        {"/work/build/bin/vade.vuz", ours, false},
        {"/opt/calvora/vade.vuz", ours, false},
        {"/tmp/test_tools-Ab12Cd/prog/Calvora", ours, false},
        {"/tmp/test_tools-Ab12Cd/prog/vade.vuz.old", ours, false},
        {"/tmp/test_tools-Ab12Cd/data/prog/vade.vuz", ours, false},
        {"/tmp/tools-Ab12Cd/prog/vade.vuz", ours, false},
        {"/tmp/test_/prog/vade.vuz", ours, false},
        {"/tmpx/test_tools-Ab12Cd/prog/vade.vuz", ours, false},
        {"/var/tmp/test_tools-Ab12Cd/prog/vade.vuz", ours, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::IsStrayGateway(c.sExe, c.environ, root, bin), c.bStray) << c.sExe;
    EXPECT_TRUE(testsupport::IsStrayGateway("/tmp/test_a/prog/vade.vuz", ours, "/tmp/", bin));
    EXPECT_FALSE(testsupport::IsStrayGateway("/tmp/test_a/prog/vade.vuz", ours, "", bin));
    EXPECT_FALSE(testsupport::IsStrayGateway("/tmp/test_a/prog/vade.vuz", ours, root, ""));
}

// Real processes: copies of a harmless program under a gateway's name and elsewhere, started as a
// test would start them. Only the one in the test's program folder with the build's mark is ended.
TEST(StrayGateways, TheCleanUpEndsExactlyTheStrayOne) {
    testsupport::TestEnv env;
    const QString bin = env.Root() + "/this-build/bin";  // a build of its own: no running test's gateway
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty());
    QDir().mkpath(env.Root() + "/elsewhere");
    const struct {
        QString sPath;
        QString sBin;
        bool bEnded;
    } cases[] = {
        {env.ProgramDir() + "/vade.vuz", bin, true},
        {env.ProgramDir() + "/Calvora", bin, false},
        {env.Root() + "/elsewhere/vade.vuz", bin, false},
        // A gateway of another build, under the same name in the same place.
        {env.ProgramDir() + "/vade.vuz", env.Root() + "/other-build/bin", false},
    };
    std::vector<qint64> pids;
    struct EndsAll {
        std::vector<qint64>& pids;
        ~EndsAll() {
            for (qint64 p : pids) ::kill(static_cast<pid_t>(p), SIGKILL);
        }
    } endsAll{pids};
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::exists(c.sPath) || QFile::copy(sleep, c.sPath));
        QProcess p;
        p.setProgram(c.sPath);
        p.setArguments({"600"});
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("CALVORA_BUILT_PROGRAM_DIR", c.sBin);
        p.setProcessEnvironment(e);
        qint64 nPid = 0;
        ASSERT_TRUE(p.startDetached(&nPid));
        pids.push_back(nPid);
    }
    const auto ended = testsupport::EndStrayGateways(QDir::tempPath(), bin);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].nPid, pids[0]);
    for (size_t i = 0; i < pids.size(); ++i) {
        if (cases[i].bEnded)
            EXPECT_TRUE(testsupport::WaitFor([&] { return !platform::ProcessRunning(pids[i]); }, 30000)) << i;
        else
            EXPECT_TRUE(platform::ProcessRunning(pids[i])) << i;
    }
}

}  // namespace
