// The bed probes run from outside with the built program folder.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"

namespace {

TEST(ProbeAlarmRun, ReportsEachSecondAndTheLog) {
    const testsupport::TestEnv env;
    const QString in = QStringLiteral(
        R"({"alarms":[{"key":"FHR1","lower":110,"upper":160,"keep":2,"level":3,"enabled":true},)"
        R"({"key":"US1Cable","keep":0,"level":1}],)"
        R"("samples":[{"t":0,"values":{"FHR1":170,"US1Cable":0}},{"t":1000,"values":{"FHR1":170,"US1Cable":0}},)"
        R"({"t":2000,"values":{"FHR1":170,"US1Cable":0}},{"t":3000,"values":{"FHR1":170,"US1Cable":0}},)"
        R"({"t":4000,"values":{"FHR1":170,"US1Cable":0}},{"t":5000,"values":{"FHR1":160}}],)"
        R"("silence":[3500]})");
    const testsupport::ProbeRun r = testsupport::RunProbe({"alarm-run", in}, testsupport::BuiltProgramDir());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray steps = r.Json()["steps"].toArray();
    ASSERT_EQ(steps.size(), 6);
    struct Step {
        int nTopLevel;
        const char* Msg;
        int sound;
    };
    const Step expected[] = {{0, "", 0},
                             {1, "*US1 transducer off", 1},
                             {1, "*US1 transducer off", 1},
                             {3, "***FHR1 high", 3},
                             {3, "***FHR1 high", 0},  // silenced at 3500
                             {0, "", 0}};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject s = steps[i].toObject();
        EXPECT_EQ(s["t"].toInt(), i * 1000);
        EXPECT_EQ(s["nTopLevel"].toInt(), expected[i].nTopLevel) << i;
        EXPECT_EQ(s["Msg"].toString(), expected[i].Msg) << i;
        EXPECT_EQ(s["sound"].toInt(), expected[i].sound) << i;
    }
    const QJsonArray log = r.Json()["log"].toArray();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].toString().startsWith("2, ")) << log[1].toString().toStdString();
    EXPECT_TRUE(log[1].toString().endsWith(", High, Physiological, ***FHR1 high, 170 > 160 bpm, Delay 2s"))
        << log[1].toString().toStdString();

    const testsupport::ProbeRun bad = testsupport::RunProbe(
        {"alarm-run", R"({"alarms":[{"key":"NoSuch"}],"samples":[]})"}, testsupport::BuiltProgramDir());
    EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
