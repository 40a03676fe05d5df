// What the gateway checks in a monitor's reply head, and the bus orders it sends.
#include <gtest/gtest.h>

#include <QFile>

#include "Vido/clsDevice.h"
#include "Vido/clsRS485.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsDevice;
using vido::clsRS485;

// Takes ints so that values such as 255 or 0x80 can be listed without a narrowing error; the cast
// keeps the low eight bits.
QByteArray Head(std::initializer_list<int> bytes) {
    QByteArray a;
    for (const int b : bytes) a.append(static_cast<char>(b));
    return a;
}

// nWP() is the next write position, so the newest message sits one below it. The Count test keeps
// an empty log from being read at index -1; its null string compares equal to the "" that accepted
// rows expect.
QString LastNote(const clsDevice& d) {
    return d.DevMsg.Count == 0 ? QString() : d.DevMsg.Entry(d.DevMsg.nWP() - 1).sNote;
}

struct HeadCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters
    // and digits.
    const char* name;
    uint8_t nDeviceNo;
    QByteArray head;
    bool ok;
    // Module bits: 1 FM(AP), 2 FM(IP), 4 MECG, 8 MSpO2, 16 NIBP. So 29 = 1 + 4 + 8 + 16 is
    // everything but FM(IP). Rejected rows expect the 1 that the test sets beforehand.
    int nConfig;  // after the call
    const char* sConfig;
    int nRequireLen;
    const char* message;  // empty when accepted
};

class InitDeviceHeads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(InitDeviceHeads, IdentifyOrRejectWithoutTouchingTheRecord) {
    testsupport::TestEnv env;
    gDevName[11] = "Model XI";
    const HeadCase& c = GetParam();
    clsRS485 rs;
    clsDevice d;
    d.Init(clsDevice::kRS485, c.nDeviceNo, QString());
    // An identity from an earlier head, which a rejected head must leave as it is.
    d.nProtocolVer = 0x11;
    // V11FetalOnly ends with this same type, config and length, so in that row only sConfig,
    // bInitDevice and the return value show that the head was taken.
    d.nMonitorType = 2;
    d.nConfig = 1;
    d.nRequireLen = 13;

    EXPECT_EQ(rs.InitDevice(d, vb::AsSpan(c.head)), c.ok);
    EXPECT_EQ(d.bInitDevice, c.ok);
    EXPECT_EQ(d.nConfig, c.nConfig);
    EXPECT_EQ(d.sConfig, c.sConfig);
    EXPECT_EQ(d.nRequireLen, c.nRequireLen);
    EXPECT_EQ(LastNote(d), c.message);
    if (c.ok) {
        EXPECT_EQ(d.nProtocolVer, static_cast<uint8_t>(c.head[1]));
    } else {
        EXPECT_EQ(d.nProtocolVer, 0x11);
        EXPECT_EQ(d.nMonitorType, 2);
        // The source carries the device's own number and the note the number received: the
        // OtherDevice row logs Device7 with "no match(255)".
        EXPECT_EQ(d.DevMsg.Entry(0).sSource, QStringLiteral("clsRS485.InitDevice:Device%1").arg(c.nDeviceNo));
    }
}

// Byte 0 is the device number and byte 1 the version. Versions 0x11 and 0x12 carry the type in
// byte 2 and the module bits in byte 3, so they need four bytes; 0x10 carries the type in byte 4,
// so it needs five, and its modules are looked up from that type. The reply length depends on the
// version as well as the modules: config 5 means 330 bytes under 0x10 but 176 under 0x12.
INSTANTIATE_TEST_SUITE_P(
    Heads, InitDeviceHeads,
    ::testing::Values(
        HeadCase{"V10TypeFromTheTable", 255, Head({1, 0x10, 1, 0, 11, 0, 0}), true, 29,
                 "+FM(AP)+MECG+MSpO2+NIBP", 403, ""},
        HeadCase{"V11FetalOnly", 255, Head({1, 0x11, 2, 1, 0, 0, 0}), true, 1, "+FM(AP)", 13, ""},
        HeadCase{"V11AllModules", 255, Head({1, 0x11, 2, 31, 0, 0, 0}), true, 31,
                 "+FM(AP)+FM(IP)+MECG+MSpO2+NIBP", 404, ""},
        HeadCase{"V12AllButIP", 255, Head({1, 0x12, 11, 29, 0, 0, 0}), true, 29, "+FM(AP)+MECG+MSpO2+NIBP",
                 218, ""},
        HeadCase{"V10WithECG", 255, Head({1, 0x10, 1, 0, 7, 0, 0}), true, 5, "+FM(AP)+MECG", 330, ""},
        HeadCase{"V12WithECG", 255, Head({1, 0x12, 7, 5, 0, 0, 0}), true, 5, "+FM(AP)+MECG", 176, ""},
        HeadCase{"V10UnknownType", 255, Head({1, 0x10, 1, 0, 13, 0, 0}), false, 1, "", 13,
                 "Head package : Config invaild(0H)"},
        HeadCase{"V11NoModules", 255, Head({1, 0x11, 5, 0, 0, 0, 0}), false, 1, "", 13,
                 "Head package : Config invaild(0H)"},
        HeadCase{"UnknownVersion", 255, Head({1, 0x13, 2, 1, 0, 0, 0}), false, 1, "", 13,
                 "Head package : Protocol version invaild(13H)"},
        HeadCase{"Device255AcceptsAnyNumber", 255, Head({7, 0x11, 2, 1, 0, 0, 0}), true, 1, "+FM(AP)", 13,
                 ""},
        HeadCase{"OtherDevice", 7, Head({255, 0x11, 2, 1, 0, 0, 0}), false, 1, "", 13,
                 "Head package : DeviceNo no match(255)"},
        HeadCase{"Empty", 255, Head({}), false, 1, "", 13, "Head package : Length too short(0)"},
        HeadCase{"V10WithoutItsTypeByte", 255, Head({1, 0x10, 1, 0}), false, 1, "", 13,
                 "Head package : Length too short(4)"},
        HeadCase{"V11WithoutItsModuleByte", 255, Head({1, 0x11, 2}), false, 1, "", 13,
                 "Head package : Length too short(3)"}),
    [](const auto& p) { return std::string(p.param.name); });

// A bus device 255 and the protocol object, in a test's own program folder.
class Bus255 : public ::testing::Test {
protected:
    void SetUp() override { d.Init(clsDevice::kRS485, 255, QString()); }
    // Declared first, so it is built before the protocol object and the device and destroyed after
    // them.
    testsupport::TestEnv env;
    clsRS485 rs;
    clsDevice d;
};

TEST_F(Bus255, IdentificationTakesTheModelNameOfTheMonitorType) {
    gDevName[11] = "Model XI";
    ASSERT_TRUE(rs.InitDevice(d, vb::AsSpan(Head({1, 0x10, 1, 0, 11, 0, 0}))));
    EXPECT_EQ(d.sName, "Model XI");
    // Taken from byte 4, not from the 1 in byte 2, because the head is version 0x10.
    EXPECT_EQ(d.nMonitorType, 11);
    EXPECT_EQ(d.GetProtocol(), "485 V1.0");
}

// No head is passed here: type, version and config must already be in the record, and the name,
// module text and reply length are derived from them.
TEST_F(Bus255, ManualSetUpPreparesTheConfiguredMonitor) {
    gDevName[5] = "Model V";
    d.nMonitorType = 5;
    d.nProtocolVer = 0x11;
    d.nConfig = 25;
    EXPECT_TRUE(rs.InitDeviceManual(d));
    EXPECT_TRUE(d.bInitDevice);
    EXPECT_EQ(d.sName, "Model V");
    EXPECT_EQ(d.sConfig, "+FM(AP)+MSpO2+NIBP");
    // Config 25 = 1 + 8 + 16. The first 7 + 6 is the 13-byte fetal-only reply; the other two
    // modules add 64 and 7, giving 84.
    EXPECT_EQ(d.nRequireLen, 7 + 6 + 64 + 7);

    d.nProtocolVer = 0x20;  // unknown: the length stays
    d.nConfig = 1;
    // Still succeeds, whereas InitDevice refuses a head of unknown version. Config 1 would give 13
    // under 0x11, so the 84 shows that no length was computed.
    EXPECT_TRUE(rs.InitDeviceManual(d));
    EXPECT_EQ(d.nRequireLen, 84);
}

// Only byte 0 is needed, so a one-byte reply passes. Device 255 takes any number, but an empty
// reply is refused even there.
TEST_F(Bus255, CheckFrameTestsTheDeviceNumberOfEveryReply) {
    clsDevice& any = d;
    clsDevice seven;
    seven.Init(clsDevice::kEthernet, 7, QString());
    EXPECT_TRUE(rs.CheckFrame(any, vb::AsSpan(Head({7, 0x11}))));
    EXPECT_TRUE(rs.CheckFrame(seven, vb::AsSpan(Head({7}))));
    EXPECT_FALSE(rs.CheckFrame(seven, vb::AsSpan(Head({255, 0x11}))));
    EXPECT_EQ(LastNote(seven), "Head package : DeviceNo no match(255)");
    EXPECT_EQ(seven.DevMsg.Entry(0).sSource, "clsRS485.CheckFrame:Device7");
    EXPECT_FALSE(rs.CheckFrame(any, vb::AsSpan(Head({}))));
    EXPECT_EQ(LastNote(any), "Head package : Length too short(0)");
}

// The buffer is patched in place: 0x11 and 0x12 get type and config in bytes 2 and 3, 0x10 gets
// only the type in byte 4, and version 0x14 is left unchanged.
TEST_F(Bus255, FixDeviceConfigWritesTheConfiguredTypeWhereTheReplyVersionKeepsIt) {
    d.nMonitorType = 3;
    d.nConfig = 9;
    const struct {
        QByteArray in, out;
    } cases[] = {
        {Head({1, 0x11, 2, 1, 4, 0, 0}), Head({1, 0x11, 3, 9, 4, 0, 0})},
        {Head({1, 0x12, 2, 31, 4, 0, 0}), Head({1, 0x12, 3, 9, 4, 0, 0})},
        {Head({1, 0x10, 1, 0, 11, 0, 0}), Head({1, 0x10, 1, 0, 3, 0, 0})},
        {Head({1, 0x14, 2, 1, 4, 0, 0}), Head({1, 0x14, 2, 1, 4, 0, 0})},
    };
    for (const auto& c : cases) {
        QByteArray buf = c.in;
        rs.FixDeviceConfig(
            d, std::span(reinterpret_cast<uint8_t*>(buf.data()), static_cast<size_t>(buf.size())));
        EXPECT_EQ(buf.toHex(), c.out.toHex());
    }
    // Must come before the short head below, which creates the log. It also shows that the unknown
    // version 0x14 passes without an error entry.
    EXPECT_FALSE(QFile::exists(mdlFunLib::ErrorLogFile()));

    // A head too short for its fields is logged and left alone.
    QByteArray shortHead = Head({1, 0x10, 1, 0});
    rs.FixDeviceConfig(d, std::span(reinterpret_cast<uint8_t*>(shortHead.data()), 4));
    EXPECT_EQ(shortHead, Head({1, 0x10, 1, 0}));
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Source : clsRS485.FixDeviceConfig"));
}

// The last byte is the low byte of the sum of the four before it: FF + FF + FC + 00 = 2FA gives
// FA, and for device 1, FF + 01 + FC + 00 = 1FC gives FC.
TEST(BusOrders, AttachRequireAndStopForDevices255And1) {
    const struct {
        uint8_t dev;
        void (*build)(uint8_t, clsRS485::BusOrder&);
        clsRS485::BusOrder bytes;
    } cases[] = {
        {255, clsRS485::GetAttachOrder, {0xFF, 0xFF, 0xFC, 0x00, 0xFA}},
        {255, clsRS485::GetRequireOrder, {0xFF, 0xFF, 0xFD, 0x00, 0xFB}},
        {255, clsRS485::GetStopSendOrder, {0xFF, 0xFF, 0xFE, 0x00, 0xFC}},
        {1, clsRS485::GetAttachOrder, {0xFF, 0x01, 0xFC, 0x00, 0xFC}},
        {1, clsRS485::GetRequireOrder, {0xFF, 0x01, 0xFD, 0x00, 0xFD}},
        {1, clsRS485::GetStopSendOrder, {0xFF, 0x01, 0xFE, 0x00, 0xFE}},
    };
    for (const auto& c : cases) {
        // Zeroed for each row, so a byte the builder failed to write cannot be left over from the
        // row before.
        clsRS485::BusOrder buf{};
        c.build(c.dev, buf);
        EXPECT_EQ(buf, c.bytes) << int(c.dev) << " " << int(c.bytes[2]);
    }
}

// Zero stands for no modules, the config that InitDevice refuses in the V10UnknownType row. The
// indexes -1 and 256 must give it too instead of reading outside the table.
TEST_F(Bus255, ModuleTableTypesOutsideTheTableHaveNoModules) {
    EXPECT_EQ(rs.GetDeviceConfig(46), 29);
    EXPECT_EQ(rs.GetDeviceConfig(25), 3);
    EXPECT_EQ(rs.GetDeviceConfig(0), 0);
    EXPECT_EQ(rs.GetDeviceConfig(78), 0);
    EXPECT_EQ(rs.GetDeviceConfig(-1), 0);
    EXPECT_EQ(rs.GetDeviceConfig(256), 0);
}

}  // namespace
