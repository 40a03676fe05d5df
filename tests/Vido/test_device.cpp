// The gateway's monitor record: its configuration file, timing statistics and frame buffers.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "Vido/clsDevice.h"
#include "Vido/mdlApp.h"
#include "common/mdlFunLib.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsDevice;

// Drives clsDevice records directly, without a port or a bus, and checks the state they keep. Init
// gives a record its kind and number and, for a bus device, loads its configuration file, so the
// tests write that file first. Later calls feed times or blocks of bytes into the same record, and
// its counters and buffers are read back. The last test covers the array helpers for the most
// frequent slot and the largest value.
QByteArray Bytes(int n, char c = 'x') {
    return QByteArray(n, c);
}

struct CfgCase {
    const char* name;
    const char* file;  // nullptr: no file
    int32_t nAutoDetect;
    int nMonitorType, nProtocolVer, nConfig;
};

class DeviceCfg : public ::testing::TestWithParam<CfgCase> {};

TEST_P(DeviceCfg, LoadsTheMonitorTypeSection) {
    testsupport::TestEnv env;
    const CfgCase& c = GetParam();
    // The file has to exist before Init, which is the call that reads it; with no file the record
    // keeps its defaults of -1, 1, 16 and 1.
    if (c.file) env.WriteProgramFile("dev255.cfg", c.file);
    clsDevice d;
    d.Init(clsDevice::kRS485, 255, QString());
    EXPECT_EQ(d.nAutoDetect, c.nAutoDetect);
    EXPECT_EQ(d.nMonitorType, c.nMonitorType);
    EXPECT_EQ(d.nProtocolVer, c.nProtocolVer);
    EXPECT_EQ(d.nConfig, c.nConfig);
}

// The type, version and configuration count only when nAutoDetect is 0 in the right section. A key
// left out then keeps its default, and 300 and -4 are brought into 0 to 255.
INSTANTIATE_TEST_SUITE_P(
    Files, DeviceCfg,
    ::testing::Values(
        CfgCase{"NoFile", nullptr, -1, 1, 16, 1},
        CfgCase{"AutoDetectIgnoresTheRest", "[MonitorType]\nnAutoDetect=-1\nnMonitorType=5\n", -1, 1, 16, 1},
        CfgCase{"Manual", "[MonitorType]\nnAutoDetect=0\nnMonitorType=11\nnProtocolVer=18\nnConfig=29\n", 0,
                11, 18, 29},
        CfgCase{"ManualWithDefaults", "[MonitorType]\nnAutoDetect=0\n", 0, 1, 16, 1},
        CfgCase{"OtherSectionIgnored", "[Monitor]\nnAutoDetect=0\nnMonitorType=7\n", -1, 1, 16, 1},
        CfgCase{"ValuesOutsideAByteAreClamped",
                "[MonitorType]\nnAutoDetect=0\nnMonitorType=300\nnProtocolVer=-4\nnConfig=12.5\n", 0, 255, 0,
                12}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Device, OnlyBusDevicesReadTheirFile) {
    testsupport::TestEnv env;
    // The type 9 in this file would show up in the record if an Ethernet device with the same
    // number read it.
    env.WriteProgramFile("dev7.cfg", "[MonitorType]\nnAutoDetect=0\nnMonitorType=9\n");
    clsDevice eth;
    eth.Init(clsDevice::kEthernet, 7, QString());
    EXPECT_EQ(eth.nAutoDetect, -1);
    EXPECT_EQ(eth.nMonitorType, 1);
}

TEST(Device, SaveWritesAFileOnlyForAManualDeviceOrAnExistingFile) {
    testsupport::TestEnv env;
    clsDevice d;
    d.Init(clsDevice::kRS485, 3, QString());
    const QString file = d.CfgFile();
    d.SaveAttr();
    // The record is still on auto-detection and has no file yet, so saving must not create one.
    EXPECT_FALSE(QFileInfo::exists(file));

    d.nAutoDetect = 0;
    d.nMonitorType = 11;
    d.nProtocolVer = 0x12;
    d.nConfig = 29;
    d.SaveAttr();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(mdlFunLib::ReadIni(file, "MonitorType", "nProtocolVer", ""), "18");

    // Back to auto-detection: the existing file is kept current, and a reload reads nothing else.
    d.nAutoDetect = -1;
    d.SaveAttr();
    clsDevice again;
    again.Init(clsDevice::kRS485, 3, QString());
    EXPECT_EQ(again.nAutoDetect, -1);
    EXPECT_EQ(again.nMonitorType, 1);
    // The file still holds type 11 while the reloaded record has 1, so that 1 is the default and
    // was not read from the file.
    EXPECT_EQ(mdlFunLib::ReadIni(file, "MonitorType", "nMonitorType", ""), "11");
}

// The average is worked out on the 60th call and stays 0 until then. In the first case 12 is
// counted twice and 13 fifty-eight times, so the result is 13, a most frequent value and not a
// mean.
TEST(Device, RequireStatisticsClampTheSlotAndTakeTheMostFrequentTime) {
    testsupport::TestEnv env;
    struct {
        std::vector<int> first;  // the first requires; the rest of the 60 take `rest`
        int rest;
        int32_t avg;
    } cases[] = {
        {{12, 12, 13}, 13, 13},
        {std::vector<int>(30, 12), 13, 12},  // a tie goes to the lower time
        {{}, 250, 200},                      // past the table: counted in its last slot
    };
    for (const auto& c : cases) {
        clsDevice d;
        d.Init(clsDevice::kRS485, 255, QString());
        int maxTime = 0;
        for (size_t i = 0; i < 60; ++i) {
            d.nReceiveTime = i < c.first.size() ? c.first[i] : c.rest;
            maxTime = std::max(maxTime, d.nReceiveTime);
            // Keeping the kill time 5 above the receive time lets the two maxima be checked
            // against each other below.
            d.nKillTime = d.nReceiveTime + 5;
            d.RS485_CheckPerformance();
            if (i < 59) {
                EXPECT_EQ(d.nAvgReceiveTime, 0);
            }
        }
        EXPECT_EQ(d.nAvgReceiveTime, c.avg);
        EXPECT_EQ(d.nTotalRunTime, 60);
        // The maximum keeps the real time: in the last case it is 250, although the average is
        // limited to slot 200.
        EXPECT_EQ(d.nMaxReceiveTime, maxTime);
        EXPECT_EQ(d.nMaxKillTime, d.nMaxReceiveTime + 5);
        // Without the debug switch no statistics file is written.
        EXPECT_FALSE(QFileInfo::exists(d.StatFile()));
    }
}

TEST(Device, StatisticsFileInDebugMode) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    env.app.debug = 1;
    clsDevice d;
    d.Init(clsDevice::kRS485, 255, QString());
    d.nRequireSuccess = 3;
    d.nRequireFail = 1;
    // Forty times of 12 and twenty of 250 make 12 the most frequent. The 250s are listed under
    // ReceiveTime(200), while MaxReceiveTime still says 250.
    for (int i = 0; i < 60; ++i) {
        d.nReceiveTime = i < 40 ? 12 : 250;
        d.nKillTime = 20;
        d.RS485_CheckPerformance();
    }
    QFile f(d.StatFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.startsWith("Save time      = 2024-03-05 07:08:09\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Run time       = 60 s(00:01:00)\r\n")) << text.toStdString();
    // One failure in four requires is 25 percent; the text is matched only up to that number.
    EXPECT_TRUE(text.contains("Require hit    = 3:1 (25")) << text.toStdString();
    EXPECT_TRUE(text.contains("AvgReceiveTime =  12 \r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("MaxReceiveTime =  250 \r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n\r\nReceiveTime(12) =  40 \r\nReceiveTime(200) =  20 \r\n"))
        << text.toStdString();
}

TEST(Device, ReceiveIntervalsInTenMillisecondUnits) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    clock.SetMs(65530);  // the intervals run across the tick's wrap
    clsDevice d;
    d.Init(clsDevice::kEthernet, 5, QString());
    // The first interval is measured from this tick. CheckPerformance moves it on itself, or the
    // second step would count 60 ms instead of 35.
    d.nLastReceiveClk = mdlFunLib::TickCount();
    // Halves go to the even unit: 25 ms is 2.5 units and lands in slot 2, 35 ms is 3.5 and lands
    // in slot 4. 3000 ms is 300 units, counted in slot 200, though the maximum below keeps 300.
    const struct {
        uint32_t ms;
        int32_t lastSlot;
    } steps[] = {{25, 2}, {35, 4}, {3000, 200}};
    for (const auto& s : steps) {
        clock.AdvanceMs(s.ms);
        d.CheckPerformance();
        EXPECT_EQ(d.ReceiveIntervalBuf()[static_cast<size_t>(s.lastSlot)], 1) << s.ms;
    }
    EXPECT_EQ(d.nMinReceiveInterval(), 2);
    EXPECT_EQ(d.nMaxReceiveInterval(), 300);
}

TEST(Device, BuffersDropABlockThatWouldReachTheLimitWhole) {
    testsupport::TestEnv env;
    clsDevice d;
    d.Init(clsDevice::kEthernet, 5, QString());
    // The first block leaves 10 bytes to the limit of 20480. Ten more would reach it and are
    // dropped whole; nine more give 20479, the most the buffer takes.
    const QByteArray big = Bytes(clsDevice::kBufLimit - 10);
    d.AddReceiveBuf(vb::AsSpan(big), static_cast<int32_t>(big.size()));
    d.AddReceiveBuf(vb::AsSpan(Bytes(10, 'a')), 10);
    EXPECT_EQ(d.nReceiveLen, 20470);
    d.AddReceiveBuf(vb::AsSpan(Bytes(9, 'b')), 9);
    EXPECT_EQ(d.nReceiveLen, 20479);
    QByteArray out;
    int32_t n = 0;
    d.GetReceiveBuf(out, n);
    ASSERT_EQ(n, 20479);
    // The tail is all 'b', so the refused block of 'a' left nothing behind.
    EXPECT_EQ(out.right(9), Bytes(9, 'b'));

    // A count the block does not hold, or none, adds nothing.
    d.ClearReceiveBuf();
    d.AddReceiveBuf(vb::AsSpan(Bytes(3)), 4);
    d.AddReceiveBuf(vb::AsSpan(Bytes(3)), 0);
    EXPECT_EQ(d.nReceiveLen, 0);

    d.AddSendBuf(vb::AsSpan(big), static_cast<int32_t>(big.size()));
    d.AddSendBuf(vb::AsSpan(Bytes(10)), 10);
    EXPECT_EQ(d.nSendLen(), 20470);
}

TEST(Device, UnlinkingEmptiesBothBuffersButKeepsIdentityAndStatistics) {
    testsupport::TestEnv env;
    clsDevice d;
    d.Init(clsDevice::kEthernet, 5, QString());
    d.bInitDevice = true;
    d.nRequireSuccess = 7;
    d.SetLinked(true);
    d.AddReceiveBuf(vb::AsSpan(Bytes(300)), 300);
    d.AddSendBuf(vb::AsSpan(Bytes(30)), 30);
    // Any value other than -1 will do here, as -1 is what unlinking must put back in both clocks.
    d.nLastReceiveClk = 100;
    d.nLastDecodeClk = 100;
    d.SetLinked(false);
    EXPECT_EQ(d.nReceiveLen, 0);
    EXPECT_EQ(d.nSendLen(), 0);
    EXPECT_EQ(d.nLastReceiveClk, -1);
    EXPECT_EQ(d.nLastDecodeClk, -1);
    EXPECT_TRUE(d.bInitDevice);
    EXPECT_EQ(d.nRequireSuccess, 7);
}

TEST(Device, ProtocolTextAndModules) {
    testsupport::TestEnv env;
    clsDevice d;
    d.Init(clsDevice::kRS485, 255, QString());
    // The high four bits are the major version and the low four the minor, so 0x12 reads V1.2. The
    // text stays empty until bInitDevice is set.
    d.nProtocolVer = 0x12;
    EXPECT_EQ(d.GetProtocol(), "");
    d.bInitDevice = true;
    EXPECT_EQ(d.GetProtocol(), "485 V1.2");
    d.nProtocolName = 2;
    EXPECT_EQ(d.GetProtocol(), "PM V1.2");

    d.nConfig = 0x1A;  // FM(IP), MSpO2, NIBP
    d.GetConfig();
    d.GetConfigString();
    EXPECT_EQ(d.sConfig, "+FM(IP)+MSpO2+NIBP");
    EXPECT_FALSE(d.bHaveFMAP);
    // A second pass on the same record shows that GetConfig clears the modules found before and
    // that the string is rebuilt, not appended to.
    d.nConfig = 0;
    d.GetConfig();
    d.GetConfigString();
    EXPECT_EQ(d.sConfig, "");
}

// On a tie MaxIndex returns the first slot. MaxValue must not start from 0, or the all-negative
// list would give 0 instead of -2; only an empty list gives 0.
TEST(VidoArrays, MostFrequentSlotAndLargestValue) {
    EXPECT_EQ(vido::mdlApp::MaxIndex(std::vector<int32_t>{3, 7, 7, 1}), 1);
    EXPECT_EQ(vido::mdlApp::MaxIndex(std::vector<int32_t>{5, 5, 5}), 0);
    EXPECT_EQ(vido::mdlApp::MaxValue(std::vector<int32_t>{-4, -2, -9}), -2);
    EXPECT_EQ(vido::mdlApp::MaxValue(std::vector<int32_t>{}), 0);
}

}  // namespace
