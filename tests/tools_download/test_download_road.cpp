// The download from a simulated monitor's memory, end to end: the monitor as its own process
// (monitorsim --download-file), the gateway as its own process, and the dialog's flow on real links
// in the test: three recordings over the gateway's Ethernet side, one over the single serial port
// borrowed from the gateway. The saved files hold the offered bytes and open as file beds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <algorithm>
#include <csignal>

#include "Viewer/bed/clsDevice.h"
#include "tests/support/MonitorLinks.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TraceBuilders.h"
#include "tests/tools/probe_downrun.h"
#include "tests/tools_vido/GatewayRun.h"

namespace {

class DownloadRoad : public ::testing::Test {
protected:
    DownloadRoad() : env(true) {}
    ~DownloadRoad() override {
        // Only ever the monitor this test started, by its own id.
        if (monitor.state() != QProcess::NotRunning) {
            monitor.kill();
            monitor.waitForFinished(5000);
        }
        gAppAttr = nullptr;
    }

    static void Set(const char* section, const char* key, const QString& value) {
        mdlFunLib::MySaveSetting("Calvora", section, key, value);
    }

    // A trace file of n one-second dots with a pattern of its own.
    QString Recording(int n, int seed) {
        testsupport::TrcContent c;
        c.flags = {1, 0, 1, 0, 0, 0};
        c.channels[0] = QByteArray(n, '\0');
        c.channels[2] = QByteArray(n, '\0');
        for (int i = 0; i < n; ++i) {
            c.channels[0][i] = static_cast<char>(120 + (i * seed) % 40);
            c.channels[2][i] = static_cast<char>((i + seed) % 80);
        }
        const QString sFile = QStringLiteral("%1/offer/P%2.trc").arg(env.Root()).arg(seed);
        QDir().mkpath(QFileInfo(sFile).absolutePath());
        QFile f(sFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(testsupport::BuildTrc30(c)) > 0);
        return sFile;
    }

    // The monitor program playing a short made-up recording, with its recordings kept.
    void StartMonitor(const QStringList& link, const QStringList& files) {
        const QString sCsv = env.Root() + "/rec.csv";
        QFile csv(sCsv);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        for (int i = 0; i < 600; ++i)
            csv.write(QStringLiteral("%1,%2,255,%3\n").arg(i).arg(135 + i % 10).arg(20).toLatin1());
        csv.close();
        QStringList args = link;
        args << "--csv" << sCsv;
        for (const QString& f : files) args << "--download-file" << f;
        monitor.setProcessChannelMode(QProcess::MergedChannels);
        monitor.start(testsupport::BuiltProgramDir() + "/../tests/monitorsim", args);
        ASSERT_TRUE(monitor.waitForStarted(10000)) << monitor.errorString().toStdString();
    }

    // The download with every file ticked; the saved files compared with the offered ones and
    // opened as file beds.
    void DownloadAndCheck(const QStringList& offered, const std::vector<int32_t>& dots, int32_t nLink) {
        const QString sFolder = env.Root() + "/down";
        const downrun::Result r = [&] {
            clsAppAttr attr;
            const testsupport::ScopedGlobal setAttr(gAppAttr, &attr);
            return downrun::Run(sFolder, 60000);
        }();
        EXPECT_EQ(r.nLinkType, nLink) << monitor.readAll().toStdString();
        EXPECT_EQ(r.flows, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        ASSERT_EQ(r.saved.size(), offered.size());
        for (int i = 0; i < offered.size(); ++i) {
            SCOPED_TRACE(offered[i].toStdString());
            QFile a(offered[i]), b(r.saved[i]);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
            EXPECT_TRUE(QFileInfo(r.saved[i]).fileName().startsWith(QStringLiteral("%1-P").arg(i + 1)));
            // Opened as the main window opens a trace file: a file bed on the name without ".trc".
            clsDevice bed;
            bed.Init(i + 1, 0, clsDevice::kFile, false, r.saved[i].chopped(4), QString());
            EXPECT_EQ(bed.CTG.Count(), dots[static_cast<size_t>(i)]);
        }
    }

    // What the monitor printed so far; each line ends in its link's state.
    QStringList MonitorLines() {
        monitorOut += QString::fromLocal8Bit(monitor.readAll());
        return monitorOut.split(u'\n', Qt::SkipEmptyParts);
    }
    // Whether the monitor, after its first nFrom lines, has played a second in sState (the leave
    // order heard, its live data going out again); one left in download mode says "download".
    bool LiveAgain(qsizetype nFrom, const QString& sState) {
        const QStringList lines = MonitorLines();
        for (qsizetype i = nFrom; i < lines.size(); ++i)
            if (lines[i].endsWith(u' ' + sState)) return true;
        return false;
    }

    testsupport::TestEnv env;
    gatewayrun::Gateway gateway;
    QProcess monitor;
    QString monitorOut;
};

TEST_F(DownloadRoad, ThreeRecordingsOverTheGatewaysEthernetSide) {
    ASSERT_TRUE(gateway.Prepare(env));
    // The serial roads run beside this check claim a pair of the gateway's range each, for their
    // gateway's own server, and may hold all of them for a road's length: the monitor needs a pair
    // of its own, not port 0.
    int nPort = 0;
    ASSERT_TRUE(gatewayrun::WaitFor(
        [&] {
            nPort = testsupport::FreeListenPort(5510, 5518);
            return nPort != 0;
        },
        200000))
        << "no free port in the gateway's range 5510-5518";
    Set("Ethernet", "nListenPort", QString::number(nPort));
    Set("AppAttr", "nCommProtocol", "1");
    Set("AppAttr", "nCommPort", "1");
    Set("CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    ASSERT_TRUE(gateway.Start());
    const QStringList offered{Recording(1200, 1), Recording(300, 2), Recording(4000, 3)};
    // One data frame comes cut short, as on a link that loses its rest: it is asked for again.
    StartMonitor(
        {"--ethernet", QStringLiteral("127.0.0.1:%1").arg(nPort), "--address", "7", "--cut-frame", "3"},
        offered);
    // The gateway sends the enter order to a monitor it holds: wait until its frames come through.
    ASSERT_TRUE(gateway.WaitConnected(30000));
    ASSERT_TRUE(gatewayrun::WaitFor(
        [&] {
            gateway.Collect();
            return !gateway.inner.empty();
        },
        30000));
    DownloadAndCheck(offered, {1200, 300, 4000}, clsDownSession::kTcp);
    EXPECT_EQ(gatewayrun::ReadSetting("Ethernet", "nGoDownloadMode"), "0");
    // The leave order reached the monitor before the station closed the connection: its live
    // frames come through the gateway again.
    const qsizetype nMark = MonitorLines().size();
    EXPECT_TRUE(gatewayrun::WaitFor([&] { return LiveAgain(nMark, QStringLiteral("connected")); }, 10000))
        << monitorOut.toStdString();
    // The monitor's frames reach the station inside the gateway's (device 255, style 200).
    gateway.Collect();
    gateway.inner.clear();
    EXPECT_TRUE(gatewayrun::WaitFor(
        [&] {
            gateway.Collect();
            return std::count_if(gateway.inner.begin(), gateway.inner.end(), [](const gatewayrun::Frame& f) {
                       return f.style == 200 && !f.payload.isEmpty();
                   }) >= 2;
        },
        10000));
    EXPECT_TRUE(gateway.Close());
}

TEST_F(DownloadRoad, OneRecordingOverTheSerialPortBorrowedFromTheGateway) {
    testsupport::SocatPair pair;
    if (!pair.Start()) GTEST_SKIP() << "socat is not available";
    ASSERT_TRUE(gateway.Prepare(env));
    Set("Ethernet", "nListenPort", QString::number(testsupport::FreeListenPort(5510, 5518)));
    Set("AppAttr", "nCommProtocol", "0");
    Set("AppAttr", "nCommPort", "1");
    Set("CommPorts", "COM1", pair.ends[0]);
    ASSERT_TRUE(gateway.Start());
    const QStringList offered{Recording(2500, 4)};
    StartMonitor({"--serial", pair.ends[1]}, offered);
    ASSERT_TRUE(
        gatewayrun::WaitFor([] { return gatewayrun::ReadSetting("Calvora", "nRunning") == "-1"; }, 10000));
    // The gateway lends the port from its once-a-second task, which first runs a second or two after
    // its serial link has written nRunning: the download waits only 2 s for it. Once the gateway
    // forwards the monitor's frames to the station it has asked to connect (which that task does),
    // the task runs, and the link holds the port.
    ASSERT_TRUE(gateway.WaitConnected(30000));
    ASSERT_TRUE(gatewayrun::WaitFor(
        [&] {
            gateway.Collect();
            return std::any_of(gateway.inner.begin(), gateway.inner.end(), [](const gatewayrun::Frame& f) {
                return f.style == 200 && !f.payload.isEmpty();
            });
        },
        30000));
    DownloadAndCheck(offered, {2500}, clsDownSession::kSerial);
    // The port is back with the gateway, which reopens it.
    EXPECT_EQ(gatewayrun::ReadSetting("Calvora", "nEnabled"), "-1");
    EXPECT_TRUE(
        gatewayrun::WaitFor([] { return gatewayrun::ReadSetting("Calvora", "nRunning") == "-1"; }, 10000));
    EXPECT_TRUE(gateway.Close());
}

// The monitor alone on the single serial port (the gateway has let go of it): it refuses the first
// enter order, answers the repeat a second later and the recording is saved; the leave order
// reaches it before the port closes, and its live frames come on the line again.
TEST_F(DownloadRoad, ARefusedEnterOrderIsRepeatedAndTheLeaveOrderEndsTheSerialDownload) {
    testsupport::SocatPair pair;
    if (!pair.Start()) GTEST_SKIP() << "socat is not available";
    Set("Ethernet", "nListenPort", QString::number(testsupport::FreeListenPort(5510, 5518)));
    Set("AppAttr", "nCommProtocol", "0");
    Set("AppAttr", "nCommPort", "1");
    Set("CommPorts", "COM1", pair.ends[0]);
    Set("Calvora", "nRunning", "0");
    const QStringList offered{Recording(1500, 5)};
    StartMonitor({"--serial", pair.ends[1], "--refuse-enter", "1"}, offered);
    ASSERT_TRUE(gatewayrun::WaitFor([&] { return MonitorLines().size() > 4; }, 10000));
    DownloadAndCheck(offered, {1500}, clsDownSession::kSerial);
    const qsizetype nMark = MonitorLines().size();
    EXPECT_TRUE(gatewayrun::WaitFor([&] { return LiveAgain(nMark, QStringLiteral("sending")); }, 10000))
        << monitorOut.toStdString();
    QSerialPort line(pair.ends[0]);
    ASSERT_TRUE(monitorsim::OpenLine(line, nullptr));
    QByteArray live;
    EXPECT_TRUE(gatewayrun::WaitFor(
        [&] {
            live += line.readAll();
            return live.size() > 20;
        },
        10000));
}

}  // namespace
