// The gateway as its own process, as the viewer runs it: started from the program folder, fed by
// a simulated Ethernet monitor over loopback, forwarding the monitor's frames as device 255 to a
// test station, opening its serial link on a pseudo terminal, refusing a second instance, and
// closing when the viewer asks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <csignal>
#include <functional>
#include <vector>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Settings.h"
#include "common/mdlFunLib.h"
#include "common/platform/Instance.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_vido/GatewayRun.h"

namespace {

// A fetal monitor's frame as the monitor at address .5 sends it: style 200, its head package
// naming device 5, and one data package.
QByteArray MonitorFrame() {
    QByteArray f = QByteArray::fromHex("1100FFC80000") + QByteArray::fromHex("05110201000000") +
                   QByteArray::fromHex("8C8C1E000000");
    f[4] = static_cast<char>(mdlFunLib::ByteSum(vb::AsSpan(f), 6, static_cast<int32_t>(f.size()) - 1));
    return f;
}

using gatewayrun::Alive;
using gatewayrun::Frame;
using gatewayrun::TakeFrames;
using gatewayrun::WaitFor;

class VidoProgram : public ::testing::Test {
protected:
    VidoProgram() : env(true) {}
    ~VidoProgram() override {
        // Only ever the gateway this test started, by its own id.
        if (Alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    static QString Read(const char* section, const char* key) {
        return mdlFunLib::MyGetSetting("Calvora", section, key, "0");
    }

    testsupport::TestEnv env;
    qint64 pid = 0;
};

TEST_F(VidoProgram, ForwardsAnEthernetMonitorToAStationAndClosesWhenAsked) {
    // The viewer's program folder holds the gateway's program file.
    ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramDir() + "/" + mdlApp::kPoolFile,
                            env.ProgramDir() + "/" + mdlApp::kPoolFile));
    QFile::setPermissions(env.ProgramDir() + "/" + mdlApp::kPoolFile,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::unique_ptr<QTcpServer> station = testsupport::StationServer();
    ASSERT_TRUE(station) << "no free station port";
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(station->serverPort()));
    // The serial link (the single-port link, the default) on one end of a pseudo-terminal pair, a
    // monitor's cable on the other.
    testsupport::SocatPair pair;
    if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
    ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", pair.ends[0]);
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    QSerialPort cable(pair.ends[1]);
    ASSERT_TRUE(cable.open(QIODevice::ReadWrite));
    QByteArray fromLink;
    QUdpSocket request;
    const auto ask = [&] {
        request.writeDatagram(QByteArray(1, static_cast<char>(0xFF)), QHostAddress::LocalHost,
                              static_cast<quint16>(station->serverPort() + 2));
    };

    // The Ethernet port must lie in the ten the setting allows, which other programs on this machine
    // may take between our look and the gateway's listen: a run that gets no frames through starts
    // again on another free port.
    std::vector<Frame> inner;
    bool got = false;
    for (int attempt = 0; attempt < 3 && !got; ++attempt) {
        if (attempt > 0) {
            mdlApp::ClosePool();
            ASSERT_TRUE(WaitFor([&] { return !Alive(pid); }, 20000)) << "the gateway is still running";
        }
        const int listenPort = testsupport::FreeListenPort(5510, 5519);
        ASSERT_NE(listenPort, 0) << "every Ethernet listen port is taken";
        mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nListenPort", QString::number(listenPort));

        ASSERT_TRUE(mdlApp::StartPool());
        ASSERT_TRUE(WaitFor([] { return Read("Vido", "hWnd") != "0"; }, 60000))
            << "the gateway did not start";
        pid = Read("Vido", "hWnd").toLongLong();
        ASSERT_TRUE(Alive(pid));

        if (attempt == 0) {
            // Its serial link opened the port and told the monitor to leave its download mode.
            EXPECT_TRUE(WaitFor(
                [&] {
                    fromLink += cable.readAll();
                    return fromLink.size() >= 5;
                },
                20000));
            EXPECT_EQ(fromLink.left(5), QByteArray::fromHex("FFFFF101F0"));
            // A second gateway ends at once and leaves the running one's id alone.
            QProcess second;
            second.start(env.ProgramDir() + "/" + mdlApp::kPoolFile, {});
            ASSERT_TRUE(second.waitForFinished(60000));
            EXPECT_NE(second.exitCode(), 0);
            EXPECT_EQ(Read("Vido", "hWnd"), QString::number(pid));
        }

        // The station asks for device 255 until the gateway connects to its frame server.
        QTcpSocket* fromGateway = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (station->hasPendingConnections()) fromGateway = station->nextPendingConnection();
                if (!fromGateway) ask();
                return fromGateway != nullptr;
            },
            30000))
            << "the gateway never connected to the station";

        // The monitor at address .5 connects and sends a frame every 200 ms.
        QTcpSocket monitor;
        ASSERT_TRUE(monitor.bind(QHostAddress(QStringLiteral("127.0.0.5")), 0));
        monitor.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(listenPort));
        if (!monitor.waitForConnected(10000)) continue;

        QByteArray received;
        QElapsedTimer lastSend, lastAsk;
        lastSend.start();
        lastAsk.start();
        monitor.write(MonitorFrame());
        got = WaitFor(
            [&] {
                if (lastSend.elapsed() >= 200) {
                    monitor.write(MonitorFrame());
                    lastSend.restart();
                }
                if (lastAsk.elapsed() >= 1000) {
                    ask();
                    lastAsk.restart();
                }
                received += fromGateway->readAll();
                for (const Frame& outer : TakeFrames(received)) {
                    EXPECT_EQ(outer.device, 255);
                    EXPECT_EQ(outer.style, 0);
                    QByteArray payload = outer.payload;
                    for (const Frame& f : TakeFrames(payload)) inner.push_back(f);
                }
                return inner.size() >= 3;
            },
            20000);
    }
    ASSERT_TRUE(got) << "frames reaching the station: " << inner.size();
    // The monitor's packages, its head now naming the live bed 255.
    QByteArray expected = MonitorFrame().mid(6);
    expected[0] = static_cast<char>(0xFF);
    for (const Frame& f : inner) {
        EXPECT_EQ(f.device, 255);
        EXPECT_EQ(f.style, 200);
        EXPECT_EQ(f.payload, expected);
    }

    // The viewer's close: the gateway ends within about a second and its id is cleared.
    mdlApp::ClosePool();
    EXPECT_EQ(Read("Vido", "hWnd"), "0");
    EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 20000)) << "the gateway is still running";
}

}  // namespace

namespace {

// A viewer closed at once after starting its gateway (a login refused, a start that fails at the
// next step) asks a gateway that has not yet stored its id or opened its window: the close waits
// for it to come up, so no gateway is left running, holding its ports and the serial port.
TEST_F(VidoProgram, AGatewayAskedToCloseWhileStartingStillEnds) {
    ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramDir() + "/" + mdlApp::kPoolFile,
                            env.ProgramDir() + "/" + mdlApp::kPoolFile));
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    const int listenPort = testsupport::FreeListenPort(5510, 5519);
    ASSERT_NE(listenPort, 0) << "every Ethernet listen port is taken";
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nListenPort", QString::number(listenPort));

    ASSERT_TRUE(mdlApp::StartPool());
    ASSERT_EQ(Read("Vido", "hWnd"), "0") << "the gateway came up before it was asked to close";
    mdlApp::ClosePool();
    // The gateway's instance lock is free once it has ended.
    platform::InstanceLock lock(QString::fromLatin1(mdlApp::kPoolProgram));
    const bool ended =
        WaitFor([&] { return lock.TryLock() == platform::InstanceLock::Result::Acquired; }, 30000);
    if (!ended) pid = Read("Vido", "hWnd").toLongLong();  // ended by the fixture, by its own id
    EXPECT_TRUE(ended) << "the gateway is still running";
    EXPECT_EQ(Read("Vido", "hWnd"), "0");
}

}  // namespace

namespace {

// A serial port the gateway cannot open is told in the program's box, where a ward's user sees it,
// not on a standard error nobody reads; the box stands without holding the gateway's work: its
// seconds run on inside the box's loop, so a close asked meanwhile is carried out.
TEST_F(VidoProgram, ASerialPortItCannotOpenIsToldInItsBoxWhileItsWorkGoesOn) {
    const QString gateway = env.ProgramDir() + "/" + mdlApp::kPoolFile;
    ASSERT_TRUE(QFile::copy(testsupport::BuiltProgramDir() + "/" + mdlApp::kPoolFile, gateway));
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    const int listenPort = testsupport::FreeListenPort(5510, 5519);
    ASSERT_NE(listenPort, 0) << "every Ethernet listen port is taken";
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nListenPort", QString::number(listenPort));

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.remove("CALVORA_MSGBOX_STDERR");
    p.setProcessEnvironment(e);
    p.start(gateway, {});
    ASSERT_TRUE(p.waitForStarted(60000));
    pid = p.processId();
    ASSERT_TRUE(WaitFor([&] { return Read("Vido", "hWnd") == QString::number(pid); }, 60000));
    const auto told = [] {
        QFile log(mdlFunLib::ErrorLogFile());
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("mdlFunLib.Comm_Useable");
    };
    ASSERT_TRUE(WaitFor(told, 30000)) << "the port's failure was not met";
    // The box stands (nobody clicks it); the gateway goes on and closes when the viewer asks.
    (void)WaitFor([] { return false; }, 2000);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().constData();
    mdlApp::ClosePool();
    EXPECT_TRUE(p.waitForFinished(15000)) << "the gateway did not close while its box stands";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(p.readAllStandardError().contains("Comm_Useable")) << "told where nobody sees it";
}

}  // namespace
