// The RS485 bus master second by second on a fake port and a fake clock: the orders it sends, the
// thresholds and time-outs it waits with, what it forwards, and how it recovers.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "Vido/TovraFrame.h"
#include "Vido/clsRS485.h"
#include "Vido/cltRS485Dev.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/Vido/SerialFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/TestEnv.h"

namespace {

using serialtest::Head;
using serialtest::Notes;
using serialtest::PresentPorts;
using serialtest::Reply;
using vido::clsDevice;
using vido::cltRS485Dev;

// Drives the bus master by hand: Start opens it on the fakes, Second moves the clock and starts a
// bus second, and the test then feeds bytes to the port or fires the timer to end the wait. Orders
// are read from port.written, which Second clears first; forwarded frames pile up in sent for the
// whole test. A monitor has to be attached before a require goes out to it. Order builds the five
// bytes to compare with, the last being the low byte of the sum: device 255 and code 0xFD add up
// to 0x2FB, so FB.
QByteArray Order(uint8_t dev, uint8_t code) {
    QByteArray o;
    o.append('\xFF').append(static_cast<char>(dev)).append(static_cast<char>(code)).append('\0');
    o.append(static_cast<char>((0xFF + dev + code) & 0xFF));
    return o;
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        clock.SetStep(1);  // every reading moves the clock, so the port test's waits end
        attr.nCommPort = 1;
    }
    void TearDown() override {
        if (bus) vido::RS485_TaskOver(port, timer);
    }

    // Kept out of SetUp so that a test can first write dev255.cfg, change attr or turn on debug
    // mode. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void Start() {
        rs485 = std::make_unique<vido::clsRS485>();
        bus = std::make_unique<cltRS485Dev>(*rs485, attr);
        bus->SendData = [this](uint8_t, const QByteArray& b, int32_t n) { sent.push_back(b.left(n)); };
        vido::RS485_TaskInit(*bus, port, timer);
        ASSERT_TRUE(bus->PortIsOpen());
        bus->nSysMainLoopStart = mdlFunLib::TickCount();
    }
    // The next bus second, on its grid.
    void Second() {
        clock.AdvanceMs(1000);
        port.written.clear();
        // Puts the loop's start one second back, so this second begins on time; the test of the
        // 900 ms limit moves it further back by the lateness it wants.
        bus->nSysMainLoopStart = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000);
        bus->MainLoop_RequireStart();
    }
    // A bus second that attaches record 1 with the head given.
    void Attach(const QByteArray& head) {
        Second();
        // The attach wait ends at the seven bytes of a head, so a shorter head would leave the
        // record unlinked.
        ASSERT_EQ(port.rthreshold, 7);
        port.Feed(head);
        ASSERT_TRUE(Dev().bLinked) << Notes(Dev().DevMsg).join('\n').toStdString();
    }
    // i counts records, not addresses on the bus: record 1 is device 255 here.
    [[nodiscard]] clsDevice& Dev(int i = 1) const { return *bus->Item(i); }

    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    vido::SerialLinkAttr attr;
    testsupport::FakeSerialPort port;
    testsupport::FakeLinkTimer timer;
    std::unique_ptr<vido::clsRS485> rs485;
    // Declared after rs485, port and timer, so it is destroyed before the objects it works with.
    std::unique_ptr<cltRS485Dev> bus;
    std::vector<QByteArray> sent;
};

struct TimeoutCase {
    const char* name;
    uint8_t type;
    int32_t delay;
};

class BusTimeouts : public Bus, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(BusTimeouts, AnAttachedMonitorIsRequiredWithItsLengthAndTimeoutAndItsReplyForwarded) {
    Start();
    EXPECT_EQ(port.settings, "57600,N,8,1");
    Second();
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], Order(255, 0xFC));
    // The type is known only from the head, so the attach wait is 31 in all three cases, unlike
    // the require wait below.
    EXPECT_EQ(timer.interval, 31);
    EXPECT_TRUE(timer.Running());
    port.Feed(Head(0x11, GetParam().type, 1));
    ASSERT_TRUE(Dev().bLinked);
    EXPECT_EQ(bus->nPhase(), vido::cltRS485Dev::kIdle);
    EXPECT_FALSE(timer.Running());

    Second();
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], Order(255, 0xFD));  // FF FF FD 00 FB
    EXPECT_EQ(port.rthreshold, 13);
    EXPECT_EQ(timer.interval, GetParam().delay);
    EXPECT_TRUE(timer.Running());
    const QByteArray reply = Reply(Head(0x11, GetParam().type, 1, 3), 13);
    port.Feed(reply);
    ASSERT_EQ(sent.size(), 1u);
    QByteArray inner = reply;
    auto n = static_cast<int32_t>(inner.size());
    // Tovra_PackData works on inner and n in place, so the expected frame is read after the call.
    // It is the program's own packer, so the frame's byte layout is not checked here.
    vido::Tovra_PackData(255, vido::kStyleFetal, inner, n);
    EXPECT_EQ(sent[0], inner.left(n));
    EXPECT_EQ(Dev().nRequireSuccess, 1);
    EXPECT_EQ(bus->nPhase(), vido::cltRS485Dev::kIdle);
    // The default x cannot equal a number, so this passes only if the bus saved the setting.
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "RS485", "nKillTime", "x"),
              QString::number(bus->nRequirePhaseTime()));
}

INSTANTIATE_TEST_SUITE_P(Types, BusTimeouts,
                         ::testing::Values(TimeoutCase{"Type21", 21, 33}, TimeoutCase{"Type2", 2, 240},
                                           TimeoutCase{"Type31AddsItsBaseDelay", 31, 153}),
                         [](const auto& p) { return std::string(p.param.name); });

// Twelve of thirteen bytes do not reach the threshold, so the timer's firing makes the bus judge
// the reply: nothing is forwarded, the failure is counted and the record is unlinked.
TEST_F(Bus, AShortReplyIsLoggedUnlinksAndTheNextSecondAttachesAgain) {
    Start();
    Attach(Head(0x11, 21, 1));
    Second();
    port.Feed(Reply(Head(0x11, 21, 1), 12));
    EXPECT_EQ(port.rthreshold, 13);  // not reached: the bus timer ends the wait
    ASSERT_TRUE(timer.Fire());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(Dev().bLinked);
    EXPECT_EQ(Dev().nRequireFail, 1);
    EXPECT_TRUE(Notes(Dev().DevMsg).contains("cltRS485Dev.MainLoop_RequireDone: Rec/Exp=12/13"));
    // Unlinked during the require phase: no attach before the next second.
    EXPECT_EQ(port.written.size(), 1u);
    EXPECT_EQ(bus->nPhase(), vido::cltRS485Dev::kIdle);

    Second();
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], Order(255, 0xFC));
    port.Feed(Head(0x11, 21, 1));
    EXPECT_TRUE(Dev().bLinked);
}

struct Patch329Case {
    const char* name;
    const char* cfg;  // dev255.cfg, or nullptr for detection from the head
    uint8_t type;
    int len;
    // Byte 329 as the monitor sends it and as it is forwarded. With bit 3 clear, 0x01 gains bit 4
    // and becomes 0x11; 0x09 has bit 3 set and stays as it is.
    uint8_t before, after;
};

class BusVersion10 : public Bus, public ::testing::WithParamInterface<Patch329Case> {};

TEST_P(BusVersion10, TheEcgLeadBitIsSetOnlyWhereTheLayoutPutsTheStatusByte) {
    const Patch329Case& c = GetParam();
    if (c.cfg) env.WriteProgramFile("dev255.cfg", c.cfg);
    Start();
    Attach(Head(0x10, c.type));
    ASSERT_EQ(Dev().nRequireLen, c.len);
    Second();
    // The reply names type 77, which is none of the cases, so the check of byte 4 can pass only if
    // the bus wrote the monitor's type there.
    QByteArray reply = Reply(Head(0x10, 77), c.len);
    reply[329] = static_cast<char>(c.before);
    port.Feed(reply);
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray payload = sent[0].mid(vido::kFrameHeadLen);
    ASSERT_EQ(payload.size(), c.len);
    EXPECT_EQ(static_cast<uint8_t>(payload[4]), c.type);  // the monitor's type replaces byte 4
    EXPECT_EQ(static_cast<uint8_t>(payload[329]), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BusVersion10,
    ::testing::Values(Patch329Case{"LeadOffGetsTheStatusBit", nullptr, 9, 395, 0x01, 0x11},
                      Patch329Case{"Bit3SetLeavesItAlone", nullptr, 9, 395, 0x09, 0x09},
                      // Configured by hand with MECG but no FM(AP): byte 329 lies in the SpO2 package.
                      Patch329Case{
                          "NoFmApLeavesTheSpO2PackageAlone",
                          "[MonitorType]\nnAutoDetect=0\nnMonitorType=9\nnProtocolVer=16\nnConfig=12\n", 9,
                          389, 0x01, 0x01}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bus, AMonitorConfiguredByHandGetsItsReplyLengthAndDelayWhenItAttaches) {
    // nAutoDetect=0 makes this identity win over the head's. Version 17 is the 0x11 passed to Head
    // below.
    env.WriteProgramFile("dev255.cfg",
                         "[MonitorType]\nnAutoDetect=0\nnMonitorType=21\nnProtocolVer=17\nnConfig=1\n");
    Start();
    ASSERT_EQ(Dev().nRequireLen, 0);
    Attach(Head(0x11, 99, 31));  // the head's own identity does not count
    EXPECT_EQ(Dev().nRequireLen, 13);
    EXPECT_EQ(Dev().nRequireDelay, 33);
    EXPECT_EQ(Dev().sName, gDevName[21]);
    Second();
    EXPECT_EQ(port.rthreshold, 13);
    EXPECT_EQ(timer.interval, 33);
    port.Feed(Reply(Head(0x11, 99, 31), 13));
    ASSERT_EQ(sent.size(), 1u);
    // The configured identity replaces what the monitor sent.
    EXPECT_EQ(static_cast<uint8_t>(sent[0][vido::kFrameHeadLen + 2]), 21);
    // Version 0x11 carries type and config in bytes 2 and 3, while the 0x10 test above finds the
    // type in byte 4. Here 99 and 31 came in, 21 and 1 go out.
    EXPECT_EQ(static_cast<uint8_t>(sent[0][vido::kFrameHeadLen + 3]), 1);
    Second();
    EXPECT_TRUE(Notes(bus->BusMsg()).filter("unfinish").isEmpty());
}

TEST_F(Bus, NoAttachStartsLaterThan900MsIntoTheSecond) {
    Start();
    for (const auto& [lateMs, orders] : {std::pair{950, 0u}, std::pair{880, 1u}}) {
        clock.AdvanceMs(1000);
        port.written.clear();
        // Moves the start back by one second plus the lateness: 950 is past the limit and sends
        // nothing, 880 still leaves room for one attach order.
        bus->nSysMainLoopStart = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000 - lateMs);
        bus->MainLoop_RequireStart();
        EXPECT_EQ(port.written.size(), orders) << lateMs;
        if (orders) {
            ASSERT_TRUE(timer.Fire());
        }
        EXPECT_EQ(bus->nPhase(), vido::cltRS485Dev::kIdle) << lateMs;
    }
}

TEST_F(Bus, AttachOrdersRotateOverTheRecords) {
    Start();
    bus->Add("Dev1")->Init(clsDevice::kRS485, 1, QString());
    Second();  // record 1 (device 255) is asked first; the time runs out before record 2
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], Order(255, 0xFC));
    // Takes the second past the 900 ms limit, so the time-out does not go on to record 2.
    clock.AdvanceMs(950);
    ASSERT_TRUE(timer.Fire());
    EXPECT_EQ(port.written.size(), 1u);

    Second();  // starts after the record attached last, and wraps
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], Order(1, 0xFC));
    // There is still time in this second, so the time-out moves on to the next record at once.
    ASSERT_TRUE(timer.Fire());
    ASSERT_EQ(port.written.size(), 2u);
    EXPECT_EQ(port.written[1], Order(255, 0xFC));
    ASSERT_TRUE(timer.Fire());
    EXPECT_EQ(bus->nPhase(), vido::cltRS485Dev::kIdle);
}

TEST_F(Bus, AnUnfinishedSecondIsKilledByTheNextOne) {
    Start();
    Attach(Head(0x11, 2, 1));
    Second();
    EXPECT_EQ(bus->nCallState(), vido::cltRS485Dev::kRequire);
    Second();  // the reply never came and the timer did not fire
    EXPECT_TRUE(
        Notes(bus->BusMsg()).contains("MainLoop_RequireStart: Dev1 require unfinish, kill last main loop!"));
    ASSERT_EQ(port.written.size(), 1u);
    // The kill leaves the record linked, so the new second sends a require again and not an
    // attach.
    EXPECT_EQ(port.written[0], Order(255, 0xFD));
    EXPECT_EQ(bus->nCallState(), vido::cltRS485Dev::kRequire);
}

TEST_F(Bus, APortErrorEventIsLoggedUnderTheLastOrder) {
    Start();
    Second();
    ASSERT_TRUE(port.OnComm);
    port.OnComm(1005);
    EXPECT_TRUE(Notes(bus->BusMsg()).contains("cltRS485Dev.Attach:Device255: unknown error(1005)"));
    // The error does not end the attach, which still waits for its head.
    EXPECT_EQ(bus->nCallState(), vido::cltRS485Dev::kAttach);
}

TEST_F(Bus, WithTheAutomaticPortASilentBusMovesToTheNextPresentPort) {
    PresentPorts present({"/dev/ttyS0", "/dev/ttyS2"});  // COM1 and COM3
    attr.nCommPort = 0;
    Start();
    EXPECT_EQ(port.port, 1);
    // Five silent seconds are the upper bound; the test does not fix the exact number after which
    // the port changes. COM2 is not present and is passed over.
    for (int s = 0; s < 5 && port.port == 1; ++s) {
        Second();
        ASSERT_TRUE(timer.Fire());
    }
    EXPECT_EQ(port.port, 3);
    EXPECT_TRUE(bus->PortIsOpen());
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nCommPortUsing", ""), "3");
}

TEST_F(Bus, AFixedPortStaysOpenWithoutAMonitor) {
    Start();
    const int opens = port.opens;
    for (int s = 0; s < 6; ++s) {
        Second();
        ASSERT_TRUE(timer.Fire());
    }
    EXPECT_EQ(port.opens, opens);
    EXPECT_TRUE(bus->PortIsOpen());
}

TEST_F(Bus, TheStatisticsFileIsWrittenEveryMinuteInDebugMode) {
    env.app.debug = 1;
    Start();
    for (int s = 0; s < 60; ++s) {
        Second();
        ASSERT_TRUE(timer.Fire());
    }
    EXPECT_EQ(bus->nRunTime(), 60);
    QFile f(env.ProgramDir() + "/rs485net.inf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains("Run time            = 60 s(00:01:00)\r\n"));
    EXPECT_TRUE(text.contains(QString("MaxExitLoopClk      =  %1 \r\n").arg(bus->nMaxExitLoopClk())));
}

// The program folder may be written by others: a link planted at the statistics file is replaced
// by the file, and the file it points to keeps its bytes.
TEST_F(Bus, TheStatisticsFileIsNeverWrittenThroughALink) {
    env.app.debug = 1;
    const QString outside = env.Root() + "/outside.txt";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the gateway's own");
    }
    const QString stat = env.ProgramDir() + "/rs485net.inf";
    // The link is in place before Start, so that the first write of the statistics already meets
    // it.
    ASSERT_TRUE(QFile::link(outside, stat));
    Start();
    for (int s = 0; s < 60; ++s) {
        Second();
        ASSERT_TRUE(timer.Fire());
    }
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not the gateway's own"));
    // The untouched target alone would also fit a file that was never written; a plain file with
    // the 60 s text shows that the write took place.
    EXPECT_FALSE(QFileInfo(stat).isSymLink());
    QFile g(stat);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().contains("Run time            = 60 s(00:01:00)\r\n"));
}

}  // namespace
