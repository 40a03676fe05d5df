// The probe and the programs, run from outside as a user or a script would.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <vector>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Settings.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

struct ProbeRun {
    int exitCode;
    QByteArray out, err;
};

ProbeRun Probe(const QStringList& args) {
    QProcess p;
    p.start(testsupport::ProbePath(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput().trimmed(), p.readAllStandardError()};
}

TEST(Probe, ConstantsFromAProgramFolder) {
    testsupport::TestEnv env;
    env.WriteProgramFile("const.cfg", "[FM]\nconMaxFHR=250abc\n[Trend]\nconCTGDotPerSecond=2\n");
    env.WriteProgramFile("DevName.cfg", "[DevName]\nDev101=Model A\n");
    const ProbeRun r = Probe({"const", env.ProgramDir()});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["conMaxFHR"].toInt(), 250);
    EXPECT_EQ(o["conMaxCTGDot"].toInt(), 172800);
    EXPECT_EQ(o["conFontName"].toString(), "Tahoma");
    EXPECT_EQ(o["conSetupPassword"].toString(), "6925");
    ASSERT_EQ(o["gDevName"].toArray().size(), 256);
    EXPECT_EQ(o["gDevName"].toArray()[101].toString(), "Model A");
    EXPECT_EQ(o["gDevName"].toArray()[7].toString(), "7");
}

TEST(Probe, SmallConversions) {
    testsupport::TestEnv env;
    const QString ini = env.WriteProgramFile("x.cfg", "[S]\nK = v \n");
    const struct {
        QStringList args;
        QByteArray out;
    } cases[] = {
        {{"val", "250abc"}, "250"},
        {{"val", "-1.5e1x"}, "-15"},
        {{"round", "2.5"}, "2"},
        {{"round", "3.5"}, "4"},
        {{"tick-diff", "5", "65530"}, "11"},
        {{"tick-add", "65530", "10"}, "4"},
        {{"tick-diff", "2147483647", "0"}, "65535"},
        {{"ini", ini, "s", "k", "d"}, "\"v\""},
        {{"ini", ini, "S", "none", "d"}, "\"d\""},
    };
    for (const auto& c : cases) {
        const ProbeRun r = Probe(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(Probe, ErrorLogEntryAndBadUse) {
    testsupport::TestEnv env;
    const ProbeRun r = Probe({"errlog", env.ProgramDir(), "clsDB.Exam_Add", "53", "x.trc : read fail!"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QFile f(QJsonDocument::fromJson("[" + r.out + "]").array()[0].toString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Source : clsDB.Exam_Add\r\nNumber : 53(0x35)\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n\r\nx.trc : read fail!\r\n\r\n"));
    EXPECT_EQ(Probe({"no-such-command"}).exitCode, 2);
    EXPECT_EQ(Probe({"round", "abc"}).exitCode, 2);
    EXPECT_EQ(Probe({"val"}).exitCode, 2);
    // Numbers that do not fit the 32-bit arguments are refused, not wrapped into some other answer.
    for (const QStringList& args :
         {QStringList{"tick-diff", "1e20", "0"}, QStringList{"tick-add", "2.7", "0"},
          QStringList{"errlog", env.ProgramDir(), "s", "4294967296", "t"}})
        EXPECT_EQ(Probe(args).exitCode, 2) << args.join(' ').toStdString();
}

// Starts the test folder's copy of a program offscreen, the gateway's serial link on a port that is
// not there (never this machine's own); false when the program could not be copied.
bool StartCopy(testsupport::TestEnv& env, const char* name, QProcess& p) {
    const QString program = toolstest::ProgramCopy(env, QString::fromLatin1(name));
    if (program.isEmpty()) return false;
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(e);
    p.start(program, {});
    return true;
}

// Until the gateway has stored its id, the program has ended, or a minute has passed.
void WaitForGateway(QProcess& p) {
    QElapsedTimer t;
    t.start();
    while (mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0") == "0" && t.elapsed() < 60000 &&
           !p.waitForFinished(50)) {
    }
}

TEST(Programs, StartAndExitCleanly) {
    const QByteArray builtCfg = toolstest::BuiltDbCfg();
    for (const char* name : {"Calvora", "vade.vuz", "Kovari", "Tessaro"}) {
        testsupport::TestEnv env(true);
        toolstest::EndsItsGateway endsItsGateway;
        QProcess p;
        ASSERT_TRUE(StartCopy(env, name, p)) << name;
        if (QByteArray(name) == mdlApp::kPoolFile) {
            // The gateway runs until the viewer asks it to close.
            WaitForGateway(p);
            EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0"),
                      QString::number(p.processId()));
            mdlApp::ClosePool();
        }
        // The viewer runs until its main window is closed; it closes the gateway it started.
        if (QByteArray(name) == "Calvora") {
            // The gateway the viewer starts, before the viewer is asked to close.
            WaitForGateway(p);
            endsItsGateway.Note();
            EXPECT_TRUE(toolstest::AskCalvoraToClose(p));
        }
        // The launcher and the PDF maker stay open until their window is closed.
        const QString title = QByteArray(name) == "Kovari"    ? QStringLiteral("Install")
                              : QByteArray(name) == "Tessaro" ? QStringLiteral("Tessaro")
                                                              : QString();
        if (!title.isEmpty()) {
            QElapsedTimer t;
            t.start();
            platform::WindowHandle hWnd;
            while ((hWnd = platform::FindWindowByTitle(title)).isEmpty() && t.elapsed() < 60000 &&
                   !p.waitForFinished(50)) {
            }
            EXPECT_TRUE(platform::PostWindowRequest(hWnd, platform::WindowRequest::Close)) << name;
        }
        ASSERT_TRUE(p.waitForFinished(60000)) << name;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(p.exitCode(), 0) << name << p.readAllStandardError().constData();
    }
    EXPECT_EQ(toolstest::BuiltDbCfg(), builtCfg) << "the build's program folder is left as it was";
}

// A viewer that reads the gateway's stored id finds its window to ask it to close, however soon
// after the gateway's start it looks: the id is stored only once the window can be asked.
TEST(Programs, TheGatewaysStoredIdAlwaysLeadsToItsWindow) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testsupport::TestEnv env(true);
        toolstest::EndsItsGateway endsItsGateway;
        QProcess p;
        ASSERT_TRUE(StartCopy(env, mdlApp::kPoolFile, p));
        QElapsedTimer t;
        t.start();
        QString sId = QStringLiteral("0");
        while (sId == QStringLiteral("0") && t.elapsed() < 60000 && p.state() != QProcess::NotRunning)
            sId = mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0");
        ASSERT_EQ(sId, QString::number(p.processId()));
        EXPECT_FALSE(
            platform::FindProgramWindow(p.processId(), QString::fromLatin1(mdlApp::kPoolProgram)).isEmpty());
        mdlApp::ClosePool();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    }
}

// The system's end request (shut-down or end of the session, a closed terminal, Ctrl+C) closes the
// viewer the orderly way: it ends normally and closes the gateway it started, which a default
// signal would have left running; the gateway alone ends normally on the same request.
TEST(Programs, TheSystemsEndRequestClosesTheViewerAndItsGatewayInOrder) {
    struct Case {
        const char* program;
        int nSignal;
    };
    for (const Case& c : {Case{"Calvora", SIGTERM}, Case{"Calvora", SIGINT}, Case{"Calvora", SIGHUP},
                          Case{"vade.vuz", SIGTERM}}) {
        SCOPED_TRACE(std::string(c.program) + " signal " + std::to_string(c.nSignal));
        testsupport::TestEnv env(true);
        toolstest::EndsItsGateway endsItsGateway;
        QProcess p;
        ASSERT_TRUE(StartCopy(env, c.program, p));
        // Running with its window: the gateway has stored its id, and the viewer's window is there.
        QElapsedTimer t;
        t.start();
        const bool bViewer = QByteArray(c.program) == "Calvora";
        while (t.elapsed() < 60000 && !p.waitForFinished(50) &&
               (mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0") == "0" ||
                (bViewer && platform::FindWindowByTitle(QStringLiteral("Calvora V")).isEmpty()))) {
        }
        const qint64 nGateway = mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0").toLongLong();
        ASSERT_GT(nGateway, 0);
        ASSERT_EQ(p.state(), QProcess::Running);
        endsItsGateway.Note();
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), c.nSignal), 0);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        t.restart();
        while (platform::ProcessRunning(nGateway) && t.elapsed() < 10000) QThread::msleep(50);
        EXPECT_FALSE(platform::ProcessRunning(nGateway)) << "the gateway is left running";
    }
}

// The gateways running from a program folder, by their process ids (those that never stored an id
// included).
std::vector<pid_t> GatewaysIn(const QString& sProgramDir) {
    return toolstest::RunningFrom(sProgramDir, QStringLiteral("vade.vuz"));
}

// The process takes the end request into its own hands (holds it back or has its handler): before
// that, in the dynamic loader, nothing of the program has run that could be left behind.
bool TakesEndRequests(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    constexpr qulonglong kTerm = 1ULL << (SIGTERM - 1);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigBlk:") || line.startsWith("SigCgt:"))
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & kTerm) return true;
    return false;
}

// The end request at any moment of the viewer's start (a ward PC shut down while the viewer is
// still starting) ends the viewer normally and leaves no gateway running: as soon as its main
// function runs, during the splash, just after the gateway was started, and once it has stored
// its id.
TEST(Programs, AnEndRequestDuringTheViewersStartLeavesNoGatewayRunning) {
    enum class At { kStart, kSplash, kGatewayStarted, kGatewayKnown };
    for (const At at : {At::kStart, At::kSplash, At::kGatewayStarted, At::kGatewayKnown}) {
        SCOPED_TRACE("moment " + std::to_string(static_cast<int>(at)));
        testsupport::TestEnv env(true);
        // Also a gateway that never stored its id is ended when the test fails.
        struct EndsGatewaysIn {
            QString sDir;
            ~EndsGatewaysIn() {
                for (const pid_t pid : GatewaysIn(sDir)) ::kill(pid, SIGKILL);
            }
        } endsGateways{env.ProgramDir()};
        toolstest::EndsItsGateway endsItsGateway;
        QProcess p;
        ASSERT_TRUE(StartCopy(env, "Calvora", p));
        ASSERT_TRUE(p.waitForStarted(60000));
        QElapsedTimer t;
        t.start();
        while (at == At::kStart && !TakesEndRequests(p.processId()) && t.elapsed() < 60000 &&
               !p.waitForFinished(1)) {
        }
        // The application object holds its instance lock: the eight-second splash follows at once.
        const QString sLock = platform::RuntimeFolder() + QStringLiteral("/Calvora.lock");
        while (at == At::kSplash && !QFileInfo::exists(sLock) && t.elapsed() < 60000 &&
               !p.waitForFinished(5)) {
        }
        if (at == At::kSplash) QThread::msleep(500);
        while (at == At::kGatewayStarted && GatewaysIn(env.ProgramDir()).empty() && t.elapsed() < 60000 &&
               !p.waitForFinished(5)) {
        }
        while (at == At::kGatewayKnown && mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0") == "0" &&
               t.elapsed() < 60000 && !p.waitForFinished(5)) {
        }
        ASSERT_EQ(p.state(), QProcess::Running);
        endsItsGateway.Note();
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        t.restart();
        while (!GatewaysIn(env.ProgramDir()).empty() && t.elapsed() < 15000) QThread::msleep(50);
        EXPECT_TRUE(GatewaysIn(env.ProgramDir()).empty()) << "a gateway is left running";
    }
}

}  // namespace
