// The bed probes run from outside with the built program folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <array>
#include <vector>

#include "common/vb/Date.h"

#include "tests/support/ProbeRun.h"
#include "tests/support/RealCtg.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TraceStores.h"

namespace {

// Both tests run the probe as a separate process over the built program folder and judge it by its
// exit code and the JSON it prints. The alarm test feeds a scripted run of samples and compares
// each step with a table, then checks the log. The recording test also opens the trace file the
// probe saved and compares it, dot by dot, with the CSV that went in.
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
    // Fatal on purpose: the loop below indexes the steps and the six-row table together.
    ASSERT_EQ(steps.size(), 6);
    struct Step {
        int nTopLevel;
        const char* Msg;
        int sound;
    };
    // Derived from the input: both conditions hold from t=0. US1Cable with keep 0 shows at 1000,
    // FHR1 with keep 2 at 3000, where its level 3 displaces level 1. The silence at 3500 mutes the
    // sound from step 4000 but leaves level and message. At 5000 the value 160 equals the upper
    // limit, which is no longer high, and US1Cable has no value.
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
    // One entry per alarm, not per second: FHR1 high stands for two steps but is logged once.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].toString().startsWith("2, ")) << log[1].toString().toStdString();
    EXPECT_TRUE(log[1].toString().endsWith(", High, Physiological, ***FHR1 high, 170 > 160 bpm, Delay 2s"))
        << log[1].toString().toStdString();

    // An unknown alarm key must end the run with exit code 2, even with no samples to process.
    const testsupport::ProbeRun bad = testsupport::RunProbe(
        {"alarm-run", R"({"alarms":[{"key":"NoSuch"}],"samples":[]})"}, testsupport::BuiltProgramDir());
    EXPECT_EQ(bad.exitCode, 2);
}

// A recording through the live bed: every dot of the saved trace is the CSV's second that its
// marks give it, or a null dot.
TEST(ProbeBedRecord, ARecordingBecomesATraceOfItsOwnSeconds) {
    const testsupport::TestEnv env;
    const QString csv = env.DataDir() + "/synthetic.csv";
    ASSERT_TRUE(testsupport::WriteCtgCsv(csv, monitorsim::SyntheticCtg()));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << csv.toStdString();
    std::vector<std::array<int, 3>> rows;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("second")) continue;
        const QStringList c = line.split(',');
        ASSERT_EQ(c.size(), 4);
        // The second column is dropped, so a row's index stands for its second; this holds only
        // while the CSV counts up from 0 without gaps.
        rows.push_back({c[1].toInt(), c[2].toInt(), c[3].toInt()});
    }
    // Removes the folder when it goes out of scope, so it has to outlive every read of the saved
    // trace.
    const QTemporaryDir out;
    const QString stem = out.path() + "/run";
    const testsupport::ProbeRun r =
        testsupport::RunProbe({"bed-record", csv, "1200", stem}, testsupport::BuiltProgramDir());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o["seconds"].toInt(), 1200);
    EXPECT_TRUE(o["saved"].toBool());
    const QJsonArray marks = o["marks"].toArray();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks[0].toObject()["id"].toInt(), 10);
    EXPECT_EQ(marks[0].toObject()["dot"].toInt(), 0);

    testsupport::TraceStores saved(stem + ".trc");
    clsCTG& ctg = saved.ctg;
    clsEventList& events = saved.events;
    ASSERT_TRUE(saved.trc.LoadFile(false));
    ASSERT_EQ(ctg.Count(), o["dotCount"].toInt());
    // Keeps the comparison from passing on a nearly empty trace.
    ASSERT_GT(ctg.Count(), 1000);
    vb::Date tStart = 0;
    ASSERT_TRUE(vb::ParseIsoDate(o["tStart"].toString(), &tStart));
    const int32_t n = ctg.Count();
    std::array<std::vector<uint8_t>, 6> ch;
    for (auto& c : ch) c.resize(static_cast<size_t>(n));
    ctg.GetBuf(ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data(), ch[4].data(), ch[5].data(), n, 0);
    int nNull = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Dates count in days, so the difference times 86400 gives seconds; rounding absorbs the
        // floating-point error, where truncating could turn 90 into 89. A time before the start
        // would wrap to a huge index and fail the next check.
        const auto s = static_cast<size_t>(std::llround((events.GetRealTime(i, 0) - tStart) * 86400.0));
        ASSERT_LT(s, rows.size());
        const std::array<int, 3> dot{ch[0][static_cast<size_t>(i)], ch[1][static_cast<size_t>(i)],
                                     ch[2][static_cast<size_t>(i)]};
        // Only a dot with all three channels at 255 counts as null; one with a single wrong
        // channel fails below. Where the CSV row is itself all 255, the dot is a match and isn't
        // counted.
        if (dot == std::array<int, 3>{255, 255, 255} && rows[s] != dot) {
            ++nNull;
            continue;
        }
        ASSERT_EQ(dot, rows[s]) << "dot " << i << " at second " << s;
    }
    // Integer division: with 1200 dots, at most 119 may be null.
    EXPECT_LT(nNull, n / 10);
}

}  // namespace
