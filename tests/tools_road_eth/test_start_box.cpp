// The viewer as a ward PC starts it with its archive share away: the box that tells it stands over
// the main window while the monitor's seconds are recorded from the moment the bed links, with
// nobody clicking; an end request (the system's while it records, or the main window's close) while
// the box stands ends the viewer and its gateway the orderly way, as the system's does in the splash
// and at a login under two such boxes. The real programs: the viewer offscreen
// with its own modal box, the gateway it starts, a simulated monitor on the gateway's Ethernet server.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>
#include <memory>

#include "Viewer/bed/clsDevice.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/WindowTitles.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/DotAlign.h"
#include "tests/support/EventWait.h"
#include "tests/support/MonitorLinks.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_road/RoadRun.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

void Set(const char* section, const char* key, const QString& value) {
    mdlFunLib::MySaveSetting("Calvora", section, key, value);
}

// Replaces constants in the program folder's const.cfg (its copy of the shipped file).
bool SetConstants(const QString& sProgramDir, const std::vector<std::pair<QByteArray, QByteArray>>& values) {
    QFile f(sProgramDir + QStringLiteral("/const.cfg"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    for (const auto& [key, value] : values) {
        bool bFound = false;
        for (QByteArray& line : lines)
            if (line.startsWith(key + '=')) {
                line = key + '=' + value + (line.endsWith('\r') ? "\r" : "");
                bFound = true;
            }
        if (!bFound) return false;
    }
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(lines.join('\n')) > 0;
}

// The live bed's trace file as the viewer saved it; null when there is none yet.
std::unique_ptr<clsDevice> SavedLiveTrace(const QString& sProgramDir) {
    const QString sStem = sProgramDir + QStringLiteral("/dev255");
    if (!QFileInfo::exists(sStem + QStringLiteral(".trc"))) return nullptr;
    auto bed = std::make_unique<clsDevice>();
    bed->Init(255, 0, clsDevice::kFile, false, sStem, QString());
    return bed;
}

// The viewer's error log holds sText (it holds what the viewer's boxes show).
bool ErrorLogHolds(const QByteArray& sText) {
    QFile log(mdlFunLib::ErrorLogFile());
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(sText);
}

// The viewer, asked to end, ends the orderly way within 15 s.
void ExpectOrderlyEnd(QProcess& viewer) {
    EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
        << "the viewer did not end within 15 s of the request";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().constData();
}

// The system's end request two seconds on, while the start waits before it starts the gateway: the
// viewer ends the orderly way and starts none.
void EndBeforeTheGateway(QProcess& viewer) {
    testsupport::Settle(2000);
    ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    ExpectOrderlyEnd(viewer);
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0").toLongLong(), 0)
        << "a gateway was started after the end request";
}

enum class EndBy { kSystem, kWindowClose, kSystemInTheSplash, kSystemAtTheLogin };

class StartBox : public ::testing::TestWithParam<EndBy> {};

TEST_P(StartBox, TheMonitorIsRecordedWhileTheStartsBoxStandsAndAnEndRequestEndsBothPrograms) {
    testsupport::TestEnv env(true);
    mdlDefine::LoadConst();
    // Every gateway of this folder goes with the test, also one that never stored its id.
    struct EndsGatewaysIn {
        QString sDir;
        ~EndsGatewaysIn() {
            for (const pid_t pid : toolstest::RunningFrom(sDir, QStringLiteral("vade.vuz")))
                ::kill(pid, SIGKILL);
        }
    } endsGateways{env.ProgramDir()};
    const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
    ASSERT_FALSE(calvora.isEmpty());
    // A save every five seconds shows what is recorded while the box stands; a short splash, but for
    // the end request during it.
    const bool bInSplash = GetParam() == EndBy::kSystemInTheSplash;
    const bool bAtLogin = GetParam() == EndBy::kSystemAtTheLogin;
    ASSERT_TRUE(SetConstants(env.ProgramDir(),
                             {{"conAutoSaveTimer", "5"}, {"conSplashDelay", bInSplash ? "20000" : "1000"}}));
    {
        const std::unique_ptr<QTcpServer> station = testsupport::StationServer();
        ASSERT_TRUE(station) << "no free station port";
        Set("AppAttr", "nTCPPort", QString::number(station->serverPort()));
    }
    Set("AppAttr", "nAutoStart", "1");
    Set("AppAttr", "nCommPort", "1");
    Set("CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    const int nListenPort = testsupport::FreeListenPort(5510, 5519);
    ASSERT_NE(nListenPort, 0);
    Set("Ethernet", "nListenPort", QString::number(nListenPort));
    // The archive share is away: what stands at its place is no folder.
    const QString sArchive = env.DataDir() + QStringLiteral("/share/fmfiles");
    ASSERT_TRUE(QDir().mkpath(env.DataDir() + QStringLiteral("/share")));
    {
        QFile away(sArchive);
        ASSERT_TRUE(away.open(QIODevice::WriteOnly));
    }
    Set("Database", "sDBPath", sArchive);
    // A login configured: the start shows the boxes it kept before the login dialog, the second
    // inside the first one's loop, and the login waits under both.
    if (bAtLogin) Set("AppAttr", "nClassifiedUser", "1");

    // The program's own modal box, as at the ward: nobody will click it.
    QProcess viewer;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.remove(QStringLiteral("CALVORA_MSGBOX_STDERR"));
    // The end request during the splash comes while a box the start kept before it waits to be
    // shown: the runtime folder is refused (open to others), which is told before the splash. At the
    // login it is the second box the start kept, besides the archive's.
    if (bInSplash || bAtLogin) {
        const QString sOpen = env.DataDir() + QStringLiteral("/open-runtime");
        ASSERT_TRUE(QDir().mkpath(sOpen));
        ASSERT_TRUE(QFile::setPermissions(sOpen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther));
        e.insert(QStringLiteral("CALVORA_RUNTIME_DIR"), sOpen);
    }
    viewer.setProcessEnvironment(e);
    viewer.start(calvora, {});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    const toolstest::KillsOnFailure killsViewer{viewer};

    if (bInSplash) {
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return ErrorLogHolds("open-runtime") || viewer.state() != QProcess::Running; }, 60000))
            << "the refused runtime folder was not told";
        // The refusal is told right before the splash, which then stands for 20 s.
        EndBeforeTheGateway(viewer);
        return;
    }
    if (bAtLogin) {
        // Both boxes tell what the error log holds; nobody answers them nor the login under them.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return (ErrorLogHolds("open-runtime") && ErrorLogHolds("InitDB_Access")) ||
                       viewer.state() != QProcess::Running;
            },
            60000))
            << "the start did not meet the refused runtime folder and the archive away";
        EndBeforeTheGateway(viewer);
        return;
    }
    const auto gatewayPid = [] {
        return mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0").toLongLong();
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return gatewayPid() != 0 || viewer.state() != QProcess::Running; },
                                     60000));
    const qint64 nGateway = gatewayPid();
    ASSERT_GT(nGateway, 0) << "the gateway did not start";

    // The start told of the archive in its box (the error log holds what the box shows).
    EXPECT_TRUE(testsupport::WaitFor([] { return ErrorLogHolds("InitDB_Access"); }, 30000))
        << "the start did not meet the archive away";

    // The main window's close while the box stands, before any second waits to be archived (the
    // close would ask then, as every close does): both programs end.
    if (GetParam() == EndBy::kWindowClose) {
        platform::WindowHandle hWnd;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !(hWnd = platform::FindWindowByTitle(QStringLiteral("Calvora V"))).isEmpty(); },
            30000))
            << "the main window is not there";
        testsupport::Settle(2000);
        ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
        ASSERT_TRUE(platform::PostWindowRequest(hWnd, platform::WindowRequest::Close));
        ExpectOrderlyEnd(viewer);
        EXPECT_TRUE(testsupport::WaitFor([&] { return !platform::ProcessRunning(nGateway); }, 10000))
            << "the gateway is left running";
        return;
    }

    // The monitor plays a second a second from now on.
    monitorsim::Generator gen(monitorsim::Protocol::V11, road::kAP, monitorsim::SyntheticCtg());
    ASSERT_TRUE(gen.Valid());
    monitorsim::EthernetMonitor monitor(gen, QStringLiteral("127.0.0.1"), static_cast<quint16>(nListenPort),
                                        QHostAddress(QStringLiteral("127.0.0.7")));
    int nFirstRow = -1, nLastRow = -1;
    monitor.onSecond = [&](int nSecond, const monitorsim::Second&, const QString&) {
        if (nFirstRow < 0) nFirstRow = nSecond;
        nLastRow = nSecond;
    };
    QString sWhy;
    ASSERT_TRUE(monitor.Start(&sWhy)) << sWhy.toStdString();

    // Forty seconds of the monitor: the periodic saves show its seconds recorded while the box stands.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return nLastRow >= 40 || viewer.state() != QProcess::Running; }, 120000));
    ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    {
        const std::unique_ptr<clsDevice> midway = SavedLiveTrace(env.ProgramDir());
        ASSERT_NE(midway, nullptr) << "nothing saved while the box stands";
        EXPECT_GE(midway->CTG.Count(), 20) << "the monitor's seconds were not recorded while the box stands";
    }

    // The system's end request while the box stands.
    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    const int nLastBeforeEnd = nLastRow;
    ExpectOrderlyEnd(viewer);
    monitor.SetInterval(0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !platform::ProcessRunning(nGateway); }, 10000))
        << "the gateway is left running";

    // The trace holds one run of the recording, each second once, from soon after the monitor began
    // to the end request.
    const std::unique_ptr<clsDevice> saved = SavedLiveTrace(env.ProgramDir());
    ASSERT_NE(saved, nullptr);
    const testsupport::RealCtg dots = road::Dots(*saved);
    const int32_t nDots = saved->CTG.Count();
    ASSERT_GT(nDots, 0);
    const testsupport::DotAlignment a =
        testsupport::AlignDots(monitorsim::SyntheticCtg(), nFirstRow + 3, nLastRow, dots, 0, nDots);
    ASSERT_TRUE(a.bMatched) << a.sWhy.toStdString();
    std::printf("dots 0..%d hold rows %d..%d; rows %d..%d sent, %d before the end request\n", nDots - 1,
                a.FirstRow(), a.LastRow(), nFirstRow, nLastRow, nLastBeforeEnd);
    EXPECT_EQ(a.nSkips, 0);
    EXPECT_LE(a.nRepeats, 1);
    // The bed links once the viewer's link to the gateway stands (its first request goes out with the
    // main timer's third second); from there every second.
    EXPECT_LE(a.FirstRow(), nFirstRow + 3 + 10) << "the first rows were not recorded";
    EXPECT_GE(a.LastRow(), nLastBeforeEnd - 3) << "the rows before the end request were not recorded";
}

INSTANTIATE_TEST_SUITE_P(EndRequests, StartBox,
                         ::testing::Values(EndBy::kSystem, EndBy::kWindowClose, EndBy::kSystemInTheSplash,
                                           EndBy::kSystemAtTheLogin),
                         [](const ::testing::TestParamInfo<EndBy>& i) {
                             switch (i.param) {
                                 case EndBy::kSystem:
                                     return "BySystem";
                                 case EndBy::kWindowClose:
                                     return "ByWindowClose";
                                 case EndBy::kSystemInTheSplash:
                                     return "BySystemInTheSplash";
                                 case EndBy::kSystemAtTheLogin:
                                     break;
                             }
                             return "BySystemAtTheLoginUnderTwoBoxes";
                         });

}  // namespace
