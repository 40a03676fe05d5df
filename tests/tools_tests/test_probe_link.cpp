// The link probe run from outside: one outer frame of the gateway into a fresh live bed.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/FetalFrames.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"

namespace {

using namespace testsupport;

TEST(ProbeDecode, IdentifiesThenDecodesTheFrame) {
    const TestEnv env;
    const QByteArray frame = Outer(Inner(V11Payload(
        101, 0x1F,
        {FMAPPackage(140, 150, 30, 5, 0x5E), NIBPPackage(120, 75, 92), SpO2Package(60, 0, 97, 88, 1)})));
    const ProbeRun r = RunProbe({"decode", QString::fromLatin1(frame.toHex())}, BuiltProgramDir());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o["identity"].toObject()["nMonitorType"].toInt(), 101);
    EXPECT_EQ(o["identity"].toObject()["sConfig"].toString(), "+FM(AP)+FM(IP)+MECG+MSpO2+NIBP");
    EXPECT_EQ(o["values"].toObject()["US1"].toInt(), 140);
    EXPECT_EQ(o["values"].toObject()["NewMAP"].toInt(), 92);
    EXPECT_EQ(o["waves"].toObject()["Pleth"].toInt(), 60);
    EXPECT_EQ(o["waves"].toObject()["ECG"].toInt(), 0);
    EXPECT_EQ(o["passes"].toArray().size(), 2);

    QByteArray bad = frame;
    bad[4] = static_cast<char>(bad[4] + 1);
    const ProbeRun b = RunProbe({"decode", QString::fromLatin1(bad.toHex())}, BuiltProgramDir());
    ASSERT_EQ(b.exitCode, 0) << b.err.constData();
    EXPECT_EQ(b.Json()["passes"].toArray()[0].toObject()["message"].toString(),
              "Head package : Checksum invaild");
    EXPECT_FALSE(b.Json()["identity"].toObject()["bInitDevice"].toBool());
    EXPECT_EQ(RunProbe({"decode", "zz"}, BuiltProgramDir()).exitCode, 2);
}

}  // namespace
