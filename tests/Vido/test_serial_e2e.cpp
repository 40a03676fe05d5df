// The serial side end to end: the gateway on one end of a socat pseudo-terminal pair, a simulated
// monitor on the other, and a test station on a loopback socket that receives what is forwarded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <functional>
#include <memory>

#include "Vido/SerialPort.h"
#include "Vido/TovraFrame.h"
#include "Vido/TovraLink.h"
#include "Vido/clsRS485.h"
#include "Vido/clsTovra.h"
#include "Vido/cltCalvoraDev.h"
#include "Vido/cltRS485Dev.h"
#include "common/mdlFunLib.h"
#include "tests/Vido/SerialFixture.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TestEnv.h"

namespace {

using serialtest::Frame;
using serialtest::Head;
using serialtest::Reply;

// Everything here runs on real Qt ports, sockets and timers in the test's own thread, so nothing
// moves unless the event loop runs: WaitFor runs it until a condition holds, Settle for a fixed
// time. SetUp makes one end of the pair COM5, gives the other to Monitor, and waits until the
// station's record is linked. A reply then passes from Monitor through comm to the bus or
// single-port device, whose SendData hands it to link, and arrives at peer, from where it is
// collected in got. Forwarded builds the bytes that got is compared with.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A fetal monitor of type 21 with FM(AP) only: it answers attach and require orders on the bus, or
// sends its frames by itself on the single port.
class Monitor {
public:
    explicit Monitor(const QString& device) : port(device) {
        // The lambda holds this, so a Monitor must stay where it was built; SetUp keeps it on the
        // heap.
        QObject::connect(&port, &QSerialPort::readyRead, &port, [this] {
            in += port.readAll();
            // Reads can cut an order anywhere: a remainder under five bytes stays in the buffer
            // for the next read, and several orders in one read are handled in turn. Address and
            // checksum are not looked at, only the code in byte 2.
            while (in.size() >= 5) {
                const QByteArray order = in.left(5);
                in.remove(0, 5);
                orders.push_back(order);
                if (!answer) continue;
                if (static_cast<uint8_t>(order[2]) == 0xFC) port.write(Head(0x11, 21, 1));
                if (static_cast<uint8_t>(order[2]) == 0xFD) port.write(kReply);
            }
        });
    }
    bool Open() {
        if (!port.open(QIODevice::ReadWrite)) return false;
        return vido::ApplyLineSettings(port, QString::fromLatin1(vido::kLinkSettings));
    }

    static inline const QByteArray kReply = Reply(Head(0x11, 21, 1, 4), 13);
    QSerialPort port;
    QByteArray in;
    std::vector<QByteArray> orders;
    bool answer = true;
};

class SerialEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips only if socat could not be run; if it ran without giving two ends, the next check
        // fails and shows its output.
        if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
        ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
        // COM5 now stands for this end, which is the port that attr.nCommPort selects below.
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM5", pair.ends[0]);
        monitor = std::make_unique<Monitor>(pair.ends[1]);
        ASSERT_TRUE(monitor->Open());
        // The station's frame server on a free port P whose request port P + 2 is free as well.
        for (int tries = 0; tries < 50 && !link; ++tries) {
            station = std::make_unique<QTcpServer>();
            ASSERT_TRUE(station->listen(QHostAddress::LocalHost, 0));
            auto candidate = std::make_unique<vido::TovraLink>(stations, station->serverPort());
            // Below 65534 keeps P + 2 within 16 bits: 65533 gives 65535. The number is tested
            // first, so Tovra_TaskInit is not called for a port that has no valid partner.
            if (station->serverPort() < 65534 && candidate->Tovra_TaskInit()) link = std::move(candidate);
        }
        ASSERT_TRUE(link) << "no free pair of ports";
        QUdpSocket request;
        // The one-byte datagram announces the station; the record Tovra1 appears in answer to it,
        // and only then is the link set running.
        ASSERT_EQ(request.writeDatagram(QByteArray(1, '\xFF'), QHostAddress::LocalHost,
                                        static_cast<quint16>(link->TCPPort() + 2)),
                  1);
        ASSERT_TRUE(WaitFor([&] { return stations.Item(QStringLiteral("Tovra1")) != nullptr; }));
        link->Tovra_TaskRun();
        ASSERT_TRUE(WaitFor([&] { return station->hasPendingConnections(); }));
        peer.reset(station->nextPendingConnection());
        ASSERT_TRUE(WaitFor([&] { return stations.Item(QStringLiteral("Tovra1"))->bLinked; }));
        attr.nCommPort = 5;
    }
    void TearDown() override {
        // gtest calls TearDown after a skipped or failed SetUp too, when link may still be null.
        if (link) link->Tovra_TaskOver();
    }

    [[nodiscard]] std::function<void(uint8_t, const QByteArray&, int32_t)> ToStations() {
        return [this](uint8_t nDevNo, const QByteArray& buf, int32_t nLen) {
            link->Tovra_SendData(nDevNo, buf, nLen);
        };
    }
    // The outer frame the station receives for one monitor payload.
    static QByteArray Forwarded(const QByteArray& payload) {
        QByteArray inner = payload;
        auto n = static_cast<int32_t>(inner.size());
        // Two layers: the payload is packed for device 255 first, then the result, cut to n, goes
        // into the outer frame.
        vido::Tovra_PackData(255, vido::kStyleFetal, inner, n);
        return vido::Tovra_Frame(vido::kStyleOuter, vb::AsSpan(inner.left(n)));
    }
    // Waits for a number of bytes only; the caller compares the contents. got keeps what earlier
    // reads brought, so expected is counted from the start of the test.
    bool Receive(const QByteArray& expected, int ms = 8000) {
        return WaitFor(
            [&] {
                got += peer->readAll();
                return got.size() >= expected.size();
            },
            ms);
    }

    testsupport::TestEnv env;
    testsupport::SocatPair pair;
    std::unique_ptr<Monitor> monitor;
    vido::cltTovra stations;
    std::unique_ptr<QTcpServer> station;
    std::unique_ptr<vido::TovraLink> link;
    // Declared after station, so it is deleted first; the server is its Qt parent and would
    // otherwise delete it as well.
    std::unique_ptr<QTcpSocket> peer;
    vido::SerialLinkAttr attr;
    vido::clsRS485 rs485;
    vido::QtSerialPort comm;
    vido::QtLinkTimer timer;
    QByteArray got;
};

// Lets pending events run for a moment (for checks that something does NOT happen).
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SerialControls, TheThresholdEventFiresOnceAndATimerOfIntervalZeroStaysSilent) {
    testsupport::TestEnv env;
    testsupport::SocatPair pair;
    if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
    ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM5", pair.ends[0]);
    vido::QtSerialPort comm;
    comm.SetCommPort(5);
    ASSERT_EQ(vido::OpenLinkPort(comm), 0) << comm.LastErrorText().toStdString();
    QSerialPort other(pair.ends[1]);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    std::vector<int32_t> events;
    comm.OnComm = [&](int32_t e) { events.push_back(e); };
    comm.SetRThreshold(5);
    other.write("abc");
    Settle(100);
    EXPECT_TRUE(events.empty());
    other.write("de");
    ASSERT_TRUE(WaitFor([&] { return !events.empty(); }));
    // These three bytes raise no second event, because the threshold is back at 0 after the first
    // one; Input still returns all eight.
    other.write("fgh");
    Settle(100);
    EXPECT_EQ(events, std::vector<int32_t>{vido::SerialPort::comEvReceive});
    EXPECT_EQ(comm.RThreshold(), 0);
    EXPECT_EQ(comm.Input(), "abcdefgh");

    vido::QtLinkTimer timer;
    int fired = 0;
    timer.OnTimer = [&] { ++fired; };
    timer.SetEnabled(true);
    Settle(50);
    EXPECT_EQ(fired, 0);
    timer.SetInterval(5);
    ASSERT_TRUE(WaitFor([&] { return fired > 0; }));
    timer.SetInterval(0);
    fired = 0;
    Settle(50);
    EXPECT_EQ(fired, 0);
}

TEST_F(SerialEndToEnd, TheBusAttachesTheMonitorAndItsRepliesReachTheStation) {
    vido::cltRS485Dev bus(rs485, attr);
    bus.SendData = ToStations();
    vido::RS485_TaskInit(bus, comm, timer);
    ASSERT_TRUE(bus.PortIsOpen());
    const QByteArray expected = Forwarded(Monitor::kReply);
    // Bus seconds on a short grid: each ends when its orders are answered or timed out.
    for (int s = 0; s < 10 && got.size() < 2 * expected.size(); ++s) {
        bus.nSysMainLoopStart = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000);
        bus.MainLoop_RequireStart();
        ASSERT_TRUE(WaitFor([&] { return bus.nPhase() == vido::cltRS485Dev::kIdle; }));
        got += peer->readAll();
    }
    // Ends the task before bus goes out of scope, as comm and timer outlive it.
    vido::RS485_TaskOver(comm, timer);
    ASSERT_TRUE(Receive(expected + expected));
    EXPECT_EQ(got.left(2 * expected.size()), expected + expected);
    EXPECT_EQ(monitor->orders.front(), QByteArray::fromHex("FFFFFC00FA"));
    EXPECT_EQ(monitor->orders.back(), QByteArray::fromHex("FFFFFD00FB"));
}

TEST_F(SerialEndToEnd, TheSinglePortLinkForwardsFramesAndHandsThePortToTheDownload) {
    vido::cltCalvoraDev serial(rs485, attr);
    serial.SendData = ToStations();
    vido::Calvora_TaskInit(serial, comm, timer);
    ASSERT_TRUE(serial.PortIsOpen());
    ASSERT_TRUE(WaitFor([&] { return !monitor->orders.empty(); }));
    // The order goes out on opening; Monitor records it without an answer. FF + FF + F1 + 01 is
    // 0x2F0, hence the last byte F0.
    EXPECT_EQ(monitor->orders[0], QByteArray::fromHex("FFFFF101F0"));

    // The first frame links the monitor; the next two, sent in one write, both reach the station.
    monitor->port.write(Frame(Head(0x11, 21, 1)));
    ASSERT_TRUE(WaitFor([&] { return serial.Item(QStringLiteral("Dev255"))->bLinked; }));
    monitor->port.write(Frame(Monitor::kReply) + Frame(Monitor::kReply));
    const QByteArray expected = Forwarded(Monitor::kReply);
    ASSERT_TRUE(Receive(expected + expected));
    // The whole of got is compared, so the linking frame must not have been forwarded.
    EXPECT_EQ(got, expected + expected);

    // The viewer's download borrows the port: once it is free, another program can open it.
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "0");
    serial.ReadEnabledSetting();  // the gateway's second
    ASSERT_TRUE(WaitFor([] { return mdlFunLib::MyGetSetting("Calvora", "Calvora", "nRunning", "") == "0"; }));
    EXPECT_FALSE(comm.PortOpen());
    {
        // The block closes this port again before the gateway is told to take it back.
        QSerialPort download(pair.ends[0]);
        EXPECT_TRUE(download.open(QIODevice::ReadWrite));
    }
    // Cleared so that the order seen next can only come from the port being opened again.
    monitor->orders.clear();
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "-1");
    serial.ReadEnabledSetting();
    ASSERT_TRUE(WaitFor([&] { return !monitor->orders.empty(); }));
    EXPECT_EQ(monitor->orders[0], QByteArray::fromHex("FFFFF101F0"));
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Calvora", "nRunning", ""), "-1");
    vido::Calvora_TaskOver(comm, timer);
}

}  // namespace
