// The trace, result and partogram probes, run from outside on files built byte by byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <limits>

#include "Viewer/recording/clsCTGPeak.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

// The probe with its error log in the test's own program folder.
struct Probe {
    // Held by reference, so the environment must be declared before the probe and outlive it.
    const testsupport::TestEnv& env;
    [[nodiscard]] testsupport::ProbeRun operator()(const QStringList& args) const {
        return testsupport::RunProbe(args, env.ProgramDir());
    }
};

// The probe prints a digest of each channel instead of its samples. This makes the matching
// lower-case hex from the expected bytes.
QString Sha1(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

TEST(ProbeTrace, OlderFileLoadsAndSavesAsVersion30) {
    testsupport::TestEnv env;
    const Probe probe{env};
    testsupport::TrcContent c;
    // Only channels 0 and 2 are filled. The gap at channel 1 shows how an absent channel is
    // reported.
    c.channels[0] = testsupport::Pattern(6, 1);
    c.channels[2] = testsupport::Pattern(6, 2);
    c.events = {{3, 45000.5, 4, "late mark"}};
    // These edits write straight into the head at fixed byte offsets. Day 45000 is 2023-03-15, and
    // with no fraction the time is midnight.
    c.editHead = [](QByteArray& f) {
        testsupport::PutText(f, 136, 60, "Eva");
        testsupport::PutDate(f, 316, 45000.0);
    };
    const QString in = env.DataDir() + "/old.trc", out = env.DataDir() + "/new.trc";
    ASSERT_TRUE(testsupport::WriteFile(in, testsupport::BuildTrcBlocks(20, c)));

    const testsupport::ProbeRun r = probe({"trc", in});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.Json()["result"].toBool());
    EXPECT_EQ(r.Json()["version"].toInt(), 20);
    EXPECT_EQ(r.Json()["dotCount"].toInt(), 6);
    EXPECT_EQ(r.Json()["exam"].toObject()["sName"].toString(), "Eva");
    EXPECT_EQ(r.Json()["exam"].toObject()["tStart"].toString(), "2023-03-15 00:00:00");
    // Nothing above sets this date, and a date that is not set is shown as empty text.
    EXPECT_EQ(r.Json()["exam"].toObject()["tEDC"].toString(), "");
    const QJsonArray ch = r.Json()["channels"].toArray();
    EXPECT_TRUE(ch[0].toObject()["present"].toBool());
    EXPECT_FALSE(ch[1].toObject()["present"].toBool());
    EXPECT_EQ(ch[2].toObject()["sha1"].toString(), Sha1(testsupport::Pattern(6, 2)));
    // An absent channel still has one sample for each dot, all 0xff, so its digest is that of six
    // such bytes.
    EXPECT_EQ(ch[1].toObject()["sha1"].toString(), Sha1(QByteArray(6, '\xff')));
    const QJsonArray ev = r.Json()["events"].toArray();
    // The file was built with one mark, and loading the old version adds another. The assertion
    // also guards the indexing below.
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].toObject()["id"].toInt(), 10);  // the record-start mark put in front
    EXPECT_EQ(ev[1].toObject()["text"].toString(), "late mark");
    EXPECT_EQ(ev[1].toObject()["time"].toString(), "2023-03-15 12:00:00");

    const testsupport::ProbeRun s = probe({"trc-save", in, out});
    ASSERT_EQ(s.exitCode, 0) << s.err.constData();
    // After 4096 fixed bytes come 12 for two present channels of six dots, then two marks of 76
    // bytes, the added one included: 4260 in all.
    EXPECT_EQ(s.Json()["bytes"].toInt(), 4096 + 12 + 2 * 76);
    EXPECT_EQ(probe({"trc", out}).Json()["version"].toInt(), 30);
    EXPECT_EQ(probe({"trc-save", env.DataDir() + "/none.trc", out}).exitCode, 2);
    // The refused file is logged in the program folder given, in the file of the month it ran in.
    EXPECT_FALSE(QDir(env.ProgramDir()).entryList({"err-??????.log"}, QDir::Files).isEmpty());
}

TEST(ProbeTrace, AnOlderFileIsSavedWithTheProgramsTextsAndLogsIntoTheFolderGiven) {
    testsupport::TestEnv env(true);
    testsupport::TrcContent c;
    c.channels[0] = testsupport::Pattern(6, 1);
    const QString in = env.DataDir() + "/old.trc", out = env.DataDir() + "/new.trc";
    ASSERT_TRUE(testsupport::WriteFile(in, testsupport::BuildTrcBlocks(20, c)));
    const QString prog = env.ProgramDir();
    // The program folder is named by an option placed before the command here, not through the
    // helper's second argument as in the other tests.
    const testsupport::ProbeRun s = testsupport::RunProbe({"--progdir", prog, "trc-save", in, out});
    ASSERT_EQ(s.exitCode, 0) << s.err.constData();
    // The texts are checked by reading the new file back, not from what the save itself printed.
    const QJsonObject saved = testsupport::RunProbe({"--progdir", prog, "trc", out}).Json();
    const QJsonArray ev = saved["events"].toArray();
    ASSERT_FALSE(ev.isEmpty());
    EXPECT_EQ(ev[0].toObject()["id"].toInt(), 10);
    EXPECT_EQ(ev[0].toObject()["text"].toString(), "Record start");
    // The builder was given no station. The expected name is worked out from the running machine,
    // so the test holds on any host.
    EXPECT_EQ(saved["exam"].toObject()["sStation"].toString(),
              QSysInfo::machineHostName().trimmed().toLower());

    // A second folder, made just for this run, so a log found in it can only come from the option.
    const QString logDir = env.Root() + "/other";
    QDir().mkpath(logDir);
    EXPECT_EQ(
        testsupport::RunProbe({"--progdir", logDir, "trc-save", env.DataDir() + "/none.trc", out}).exitCode,
        2);
    EXPECT_FALSE(QDir(logDir).entryList({"err-*.log"}, QDir::Files).isEmpty());
}

// Unlike a bad time in a trend file, a bad mark time does not refuse the trace. The mark stays in
// its place with its time shown as empty.
TEST(ProbeTrace, MarkTimesOutsideTheCalendarHaveNoText) {
    testsupport::TestEnv env;
    const Probe probe{env};
    testsupport::TrcContent c;
    c.events = {
        {3, std::numeric_limits<double>::quiet_NaN(), 0, "nan"}, {3, 1e12, 1, "far"}, {3, 45000.5, 2, "ok"}};
    const QString f = env.DataDir() + "/marks.trc";
    ASSERT_TRUE(testsupport::WriteFile(f, testsupport::BuildTrc30(c)));
    const testsupport::ProbeRun r = probe({"trc", f});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray ev = r.Json()["events"].toArray();
    // Three marks go in and three come out: a file already in version 30 gets no start mark added
    // on loading.
    ASSERT_EQ(ev.size(), 3);
    EXPECT_EQ(ev[0].toObject()["time"].toString(), "");
    EXPECT_EQ(ev[1].toObject()["time"].toString(), "");
    EXPECT_EQ(ev[2].toObject()["time"].toString(), "2023-03-15 12:00:00");
}

TEST(ProbeTrace, ResultAndPartogramFiles) {
    testsupport::TestEnv env;
    const Probe probe{env};
    std::vector<testsupport::Rpt1Peak> peaks(2);
    // Only the second peak is filled, so reading it back also checks the step from one peak to the
    // next. The 128 is one above the signed 8-bit maximum and must not come back negative.
    peaks[1].v = {clsCTGPeak::kDeceleration, 128, 50, 40, 25, 60, 115};
    const QString rpt = env.DataDir() + "/x.rpt12";
    // Puts 9 into the head at offset 324, which the probe must report as nTotalGrade.
    ASSERT_TRUE(testsupport::WriteFile(
        rpt, testsupport::BuildRpt1(1, 0, peaks, [](QByteArray& h) { testsupport::PutLong(h, 324, 9); })));
    const testsupport::ProbeRun r = probe({"rpt1", rpt});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.Json()["result"].toBool());
    EXPECT_EQ(r.Json()["fhrChannel"].toInt(), 2);
    EXPECT_EQ(r.Json()["record"].toObject()["nTotalGrade"].toInt(), 9);
    EXPECT_EQ(r.Json()["peaks"].toArray()[1].toObject()["nStyleEx"].toInt(), 128);

    testsupport::PtgRecord p;
    // A quarter of a day past midnight is 06:00.
    p.tTime = 45000.25;
    p.fDilatation = 5.5F;
    p.sDoctor = "Dr. Kim";
    const QString ptg = env.DataDir() + "/x.ptg";
    ASSERT_TRUE(testsupport::WriteFile(ptg, testsupport::BuildPtg({p})));
    const testsupport::ProbeRun q = probe({"ptg", ptg});
    ASSERT_EQ(q.exitCode, 0) << q.err.constData();
    const QJsonObject rec = q.Json()["records"].toArray()[0].toObject();
    EXPECT_EQ(rec["time"].toString(), "2023-03-15 06:00:00");
    // 5.5 is exact in binary, so going from float to double and through JSON text loses nothing.
    EXPECT_DOUBLE_EQ(rec["dilatation"].toDouble(), 5.5);
    EXPECT_EQ(rec["doctor"].toString(), "Dr. Kim");
    // The record above sets no heart rate, and 255 stands for no value here too.
    EXPECT_EQ(rec["fhr"].toInt(), 255);
}

}  // namespace
