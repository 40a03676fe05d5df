// The link probe run from outside: one outer frame of the gateway into a fresh live bed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <utility>
#include <vector>

#include "tests/support/FetalFrames.h"
#include "tests/support/FetalFramesV10V12.h"
#include "tests/support/PMPackageBuilder.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"

namespace {

using namespace testsupport;

// Frames go to the probe as hex text on its command line, so raw bytes, zeros included, survive as
// an argument. The JSON it prints is then compared with the numbers the frame was built from.
TEST(ProbeDecode, IdentifiesThenDecodesTheFrame) {
    const TestEnv env;
    const QByteArray frame = Outer(Inner(V11Payload(
        101, 0x1F,
        {FMAPPackage(140, 150, 30, 5, 0x5E), NIBPPackage(120, 75, 92), SpO2Package(60, 0, 97, 88, 1)})));
    const ProbeRun r = RunProbe({"decode", QString::fromLatin1(frame.toHex())}, BuiltProgramDir());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o["identity"].toObject()["nMonitorType"].toInt(), 101);
    // The payload was built with 0x1F, which has its five low bits set, and five parts are listed
    // here.
    EXPECT_EQ(o["identity"].toObject()["sConfig"].toString(), "+FM(AP)+FM(IP)+MECG+MSpO2+NIBP");
    EXPECT_EQ(o["values"].toObject()["US1"].toInt(), 140);
    EXPECT_EQ(o["values"].toObject()["NewMAP"].toInt(), 92);
    EXPECT_EQ(o["waves"].toObject()["Pleth"].toInt(), 60);
    EXPECT_EQ(o["waves"].toObject()["ECG"].toInt(), 0);
    EXPECT_EQ(o["passes"].toArray().size(), 2);

    QByteArray bad = frame;
    // The byte array detaches on this write, so frame keeps its own bytes. Adding 1 always changes
    // the byte, even when it wraps from 0xFF to 0x00.
    bad[4] = static_cast<char>(bad[4] + 1);
    const ProbeRun b = RunProbe({"decode", QString::fromLatin1(bad.toHex())}, BuiltProgramDir());
    // A frame with a wrong checksum still ends with exit code 0, and the failure is told in the
    // JSON. Exit code 2 is for input that is not hex, like "zz" below.
    ASSERT_EQ(b.exitCode, 0) << b.err.constData();
    EXPECT_EQ(b.Json()["passes"].toArray()[0].toObject()["message"].toString(),
              "Head package : Checksum invaild");
    EXPECT_FALSE(b.Json()["identity"].toObject()["bInitDevice"].toBool());
    EXPECT_EQ(RunProbe({"decode", "zz"}, BuiltProgramDir()).exitCode, 2);
}

// Every protocol the gateway forwards: fetal versions 0x10 and 0x12 and the maternal monitor.
TEST(ProbeDecode, OtherFetalVersionsAndMaternalMonitors) {
    const TestEnv env;
    const QByteArray v10 = Outer(Inner(V10Payload({V10Info(11, 0x06, 0), V10NIBP(120, 75, 92)})));
    const QByteArray v12 = Outer(Inner(V12Payload(101, 0x1F, {V12SpO2(QByteArray(31, '\x20'), 96, 77, 1)})));
    PMPackage temp(PMPackage::kTemp);
    // The values expected below follow from tenths of a degree above 20: 37.25 gives 172.5, kept
    // as 172, and -100 gives -1200. The limit 390 is already in tenths, so 390 - 200 = 190.
    temp.F32(2, 37.25f).F32(6, -100.0f).U16(14, 390).U16(18, 1);
    const QByteArray maternal = Outer(Inner(temp.Bytes(), 18));
    const struct {
        const char* name;
        QByteArray frame;
        int nProtocolVer;
        std::vector<std::pair<const char*, int>> values;
    } cases[] = {
        {"v10", v10, 0x10, {{"NewSYS", 120}, {"NewMAP", 92}}},
        {"v12", v12, 0x12, {{"SpO2", 96}, {"PR", 77}, {"SpO2Sensor", 1}}},
        {"maternal",
         maternal,
         0x10,
         {{"Temp1", 172},
          {"Temp2", -1200},
          {"Temp2Sensor", 0},
          {"Temp1AlarmUpper", 190},
          {"Temp1AlarmLevel", 3}}},
    };
    for (const auto& c : cases) {
        // Names the frame in a failure message. A failed ASSERT below leaves the whole test, so
        // the cases after it do not run.
        SCOPED_TRACE(c.name);
        const ProbeRun r = RunProbe({"decode", QString::fromLatin1(c.frame.toHex())}, BuiltProgramDir());
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QJsonObject o = r.Json();
        EXPECT_EQ(o["identity"].toObject()["nProtocolVer"].toInt(), c.nProtocolVer);
        EXPECT_EQ(o["passes"].toArray().size(), 2);
        EXPECT_EQ(o["passes"].toArray()[1].toObject()["message"].toString(), "");
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(o["values"].toObject()[key].toInt(), value) << key;
    }
}

}  // namespace
