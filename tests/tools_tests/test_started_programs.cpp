// The programs the viewer starts are ended by it, whatever its runtime folder or its settings file:
// through their windows where it can find them, else through their processes. A runtime folder it
// cannot use is told once, naming the folder and why, and no export is started that cannot spool.
// The real programs: the viewer offscreen with the gateway it starts, and the print dialog's export
// with the real Tessaro.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/funlib/Settings.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"
#include "tests/support/EventWait.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

using toolstest::RunningFrom;

// Ends, when it goes, every process of a program file of the test's folder (a test that failed
// leaves none behind).
struct EndsProgramsIn {
    QString sDir;
    ~EndsProgramsIn() {
        for (const char* name : {"vade.vuz", "Tessaro", "Calvora"})
            for (const pid_t pid : RunningFrom(sDir, QString::fromLatin1(name))) ::kill(pid, SIGKILL);
    }
};

// A runtime folder the programs must not use, made the case's way; empty when it cannot be made here.
struct RefusedFolder {
    const char* what;
    std::function<bool(const QString& sPath, const QString& sGood)> make;
};

const std::vector<RefusedFolder>& RefusedFolders() {
    static const std::vector<RefusedFolder> cases = {
        // As `mkdir` makes it under the usual umask.
        {"open to others",
         [](const QString& s, const QString&) {
             return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0755) == 0;
         }},
        {"another user's",
         [](const QString& s, const QString&) {
             return ::geteuid() == 0 && QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0700) == 0 &&
                    ::chown(QFile::encodeName(s), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         }},
        {"a link",
         [](const QString& s, const QString& sGood) {
             return QDir().mkpath(sGood) && ::chmod(QFile::encodeName(sGood), 0700) == 0 &&
                    QFile::link(sGood, s);
         }},
    };
    return cases;
}

// The viewer with the gateway it starts, nobody at the screen (its boxes go to the standard error),
// asked by the system to end once the gateway runs: both end within seconds, the orderly way.
void ExpectBothEndOnTheSystemsRequest(const testsupport::TestEnv& env, const QProcessEnvironment& e,
                                      QString* sErr) {
    const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
    ASSERT_FALSE(calvora.isEmpty());
    QProcess viewer;
    viewer.setProcessEnvironment(e);
    viewer.start(calvora, {});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return !RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty() ||
                   viewer.state() != QProcess::Running;
        },
        60000));
    // The gateway's start under way, and the viewer's main window up.
    testsupport::Settle(3000);
    ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 10000))
        << "the viewer did not end within 10 s";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty(); }, 10000))
        << "the gateway is left running";
    *sErr = QString::fromUtf8(viewer.readAllStandardError());
}

TEST(StartedPrograms, ARefusedRuntimeFolderIsToldOnceAndLeavesNoGatewayRunning) {
    for (const RefusedFolder& c : RefusedFolders()) {
        SCOPED_TRACE(c.what);
        testsupport::TestEnv env(true);
        const EndsProgramsIn ends{env.ProgramDir()};
        const QString sRuntime = env.Root() + QStringLiteral("/refused-runtime");
        if (!c.make(sRuntime, env.Root() + QStringLiteral("/elsewhere"))) {
            std::printf("%s: cannot be made by this user, not checked\n", c.what);
            continue;
        }
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("CALVORA_MSGBOX_STDERR"), QStringLiteral("1"));
        e.insert(QStringLiteral("CALVORA_RUNTIME_DIR"), sRuntime);
        QString sErr;
        ExpectBothEndOnTheSystemsRequest(env, e, &sErr);
        // Told once, with the folder and the reason, in words that lead to the mend.
        EXPECT_EQ(
            sErr.count(QStringLiteral("The runtime folder ") + sRuntime + QStringLiteral(" is not used")), 1)
            << sErr.toStdString();
        EXPECT_TRUE(sErr.contains(QStringLiteral("mode 0700"))) << sErr.toStdString();
    }
}

// A viewer that crashed (killed, nothing of its close ran) leaves its gateway running; the next start
// ends it before it starts its own, whatever the runtime folder (without one the gateway has no window
// to be found by): never two gateways of the folder at once, none left once the viewer ends.
TEST(StartedPrograms, TheGatewayOfAKilledViewerIsEndedByTheNextStart) {
    for (const bool bRefused : {true, false}) {
        SCOPED_TRACE(bRefused ? "runtime folder refused" : "runtime folder in use");
        testsupport::TestEnv env(true);
        const EndsProgramsIn ends{env.ProgramDir()};
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("CALVORA_MSGBOX_STDERR"), QStringLiteral("1"));
        if (bRefused) {
            const QString sRuntime = env.Root() + QStringLiteral("/open-runtime");
            ASSERT_TRUE(QDir().mkpath(sRuntime));
            ASSERT_EQ(::chmod(QFile::encodeName(sRuntime), 0755), 0);
            e.insert(QStringLiteral("CALVORA_RUNTIME_DIR"), sRuntime);
        }
        const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
        ASSERT_FALSE(calvora.isEmpty());
        const auto gateways = [&] { return RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")); };
        const auto storedGateway = [] {
            return static_cast<pid_t>(vb::Val(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0")));
        };

        QProcess crashed;
        crashed.setProcessEnvironment(e);
        crashed.start(calvora, {});
        ASSERT_TRUE(crashed.waitForStarted(60000));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return storedGateway() != 0 || crashed.state() != QProcess::Running; }, 60000));
        const pid_t nLeft = storedGateway();
        ASSERT_GT(nLeft, 0) << "the gateway did not start";
        testsupport::Settle(2000);
        crashed.kill();
        ASSERT_TRUE(crashed.waitForFinished(10000));
        testsupport::Settle(1000);
        ASSERT_TRUE(platform::ProcessRunning(nLeft)) << "the gateway did not outlive its viewer";

        QProcess viewer;
        viewer.setProcessEnvironment(e);
        viewer.start(calvora, {});
        ASSERT_TRUE(viewer.waitForStarted(60000));
        size_t nMost = 0;
        // Until the gateway left over is gone and the new start's own runs (or the viewer ended).
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                const std::vector<pid_t> now = gateways();
                nMost = std::max(nMost, now.size());
                return viewer.state() != QProcess::Running ||
                       (!platform::ProcessRunning(nLeft) && now.size() == 1 && storedGateway() == now[0]);
            },
            60000))
            << "the gateway left over still runs, or the new start's own does not";
        testsupport::Settle(3000);
        nMost = std::max(nMost, gateways().size());
        EXPECT_LE(nMost, 1U) << "two gateways of the folder ran at once";
        ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
        ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
            << "the viewer did not end within 15 s";
        EXPECT_EQ(viewer.exitCode(), 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return gateways().empty(); }, 10000))
            << "a gateway is left running";
    }
}

// A settings file the viewer cannot read: the gateway never stores its id where the viewer finds it.
TEST(StartedPrograms, AnUnreadableSettingsFileLeavesNoGatewayRunning) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a settings file of mode 000";
    testsupport::TestEnv env(true);
    const EndsProgramsIn ends{env.ProgramDir()};
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    const QStringList files = QDir(env.ConfigDir()).entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) ASSERT_EQ(::chmod(QFile::encodeName(env.ConfigDir() + u'/' + f), 0), 0);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("CALVORA_MSGBOX_STDERR"), QStringLiteral("1"));
    QString sErr;
    ExpectBothEndOnTheSystemsRequest(env, e, &sErr);
    for (const QString& f : files) ::chmod(QFile::encodeName(env.ConfigDir() + u'/' + f), 0600);
}

// The print dialog's export with a runtime folder it cannot use: nothing can be spooled, so no
// Tessaro is started (one started would never be found to close); the user is told which folder and
// why.
TEST(StartedPrograms, NoExportIsStartedWithoutARuntimeFolderAndNoTessaroIsLeft) {
    testsupport::TestEnv env(true);
    const EndsProgramsIn ends{env.ProgramDir()};
    ASSERT_FALSE(toolstest::ProgramCopy(env, QStringLiteral("Tessaro")).isEmpty());
    testsupport::TrcContent content;
    content.channels[0] = testsupport::Pattern(600, 100);
    const QString trc = env.DataDir() + QStringLiteral("/bed.trc");
    ASSERT_TRUE(testsupport::WriteFile(trc, testsupport::BuildTrcBlocks(20, content)));
    const QString out = env.DataDir() + QStringLiteral("/export");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString sRuntime = env.Root() + QStringLiteral("/refused-runtime");
    ASSERT_TRUE(QDir().mkpath(sRuntime));
    ASSERT_EQ(::chmod(QFile::encodeName(sRuntime), 0755), 0);
    // The probe runs the dialog in the program's environment, with this runtime folder.
    const QByteArray old = qgetenv("CALVORA_RUNTIME_DIR");
    qputenv("CALVORA_RUNTIME_DIR", QFile::encodeName(sRuntime));
    const testsupport::ProbeRun r = testsupport::RunProbe(
        {"export", env.ProgramDir(), "Rpt0", trc, out, "Berg", "pdf"}, env.ProgramDir());
    qputenv("CALVORA_RUNTIME_DIR", old);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray messages = r.Json()["messages"].toArray();
    ASSERT_EQ(messages.size(), 1) << r.out.toStdString();
    EXPECT_TRUE(messages[0].toString().startsWith(QStringLiteral("The runtime folder ") + sRuntime))
        << r.out.toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    testsupport::Settle(1000);
    EXPECT_TRUE(RunningFrom(env.ProgramDir(), QStringLiteral("Tessaro")).empty())
        << "a Tessaro is left running";
}

}  // namespace
