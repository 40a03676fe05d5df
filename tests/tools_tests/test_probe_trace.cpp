// The trace, result and partogram probes, run from outside on files built byte by byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

struct ProbeResult {
    int exitCode;
    QJsonObject json;
    QByteArray err;
};

ProbeResult Probe(const QStringList& args) {
    QProcess p;
    p.start(testsupport::ProbePath(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            p.readAllStandardError()};
}

QString Sha1(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

TEST(ProbeTrace, OlderFileLoadsAndSavesAsVersion30) {
    testsupport::TestEnv env;
    testsupport::TrcContent c;
    c.channels[0] = testsupport::Pattern(6, 1);
    c.channels[2] = testsupport::Pattern(6, 2);
    c.events = {{3, 45000.5, 4, "late mark"}};
    c.editHead = [](QByteArray& f) {
        testsupport::PutText(f, 136, 60, "Eva");
        testsupport::PutDate(f, 316, 45000.0);
    };
    const QString in = env.DataDir() + "/old.trc", out = env.DataDir() + "/new.trc";
    ASSERT_TRUE(testsupport::WriteFile(in, testsupport::BuildTrcBlocks(20, c)));

    const ProbeResult r = Probe({"trc", in});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.json["result"].toBool());
    EXPECT_EQ(r.json["version"].toInt(), 20);
    EXPECT_EQ(r.json["dotCount"].toInt(), 6);
    EXPECT_EQ(r.json["exam"].toObject()["sName"].toString(), "Eva");
    EXPECT_EQ(r.json["exam"].toObject()["tStart"].toString(), "2023-03-15 00:00:00");
    EXPECT_EQ(r.json["exam"].toObject()["tEDC"].toString(), "");
    const QJsonArray ch = r.json["channels"].toArray();
    EXPECT_TRUE(ch[0].toObject()["present"].toBool());
    EXPECT_FALSE(ch[1].toObject()["present"].toBool());
    EXPECT_EQ(ch[2].toObject()["sha1"].toString(), Sha1(testsupport::Pattern(6, 2)));
    EXPECT_EQ(ch[1].toObject()["sha1"].toString(), Sha1(QByteArray(6, '\xff')));
    const QJsonArray ev = r.json["events"].toArray();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].toObject()["id"].toInt(), 10);  // the record-start mark put in front
    EXPECT_EQ(ev[1].toObject()["text"].toString(), "late mark");
    EXPECT_EQ(ev[1].toObject()["time"].toString(), "2023-03-15 12:00:00");

    const ProbeResult s = Probe({"trc-save", in, out});
    ASSERT_EQ(s.exitCode, 0) << s.err.constData();
    EXPECT_EQ(s.json["bytes"].toInt(), 4096 + 12 + 2 * 76);
    EXPECT_EQ(Probe({"trc", out}).json["version"].toInt(), 30);
    EXPECT_EQ(Probe({"trc-save", env.DataDir() + "/none.trc", out}).exitCode, 2);
}

TEST(ProbeTrace, ResultAndPartogramFiles) {
    testsupport::TestEnv env;
    std::vector<testsupport::Rpt1Peak> peaks(2);
    peaks[1].v = {2, 128, 50, 40, 25, 60, 115};
    const QString rpt = env.DataDir() + "/x.rpt12";
    ASSERT_TRUE(testsupport::WriteFile(
        rpt, testsupport::BuildRpt1(1, 0, peaks, [](QByteArray& h) { testsupport::PutLong(h, 324, 9); })));
    const ProbeResult r = Probe({"rpt1", rpt});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.json["result"].toBool());
    EXPECT_EQ(r.json["fhrChannel"].toInt(), 2);
    EXPECT_EQ(r.json["record"].toObject()["nTotalGrade"].toInt(), 9);
    EXPECT_EQ(r.json["peaks"].toArray()[1].toObject()["nStyleEx"].toInt(), 128);

    testsupport::PtgRecord p;
    p.tTime = 45000.25;
    p.fDilatation = 5.5F;
    p.sDoctor = "Dr. Kim";
    const QString ptg = env.DataDir() + "/x.ptg";
    ASSERT_TRUE(testsupport::WriteFile(ptg, testsupport::BuildPtg({p})));
    const ProbeResult q = Probe({"ptg", ptg});
    ASSERT_EQ(q.exitCode, 0) << q.err.constData();
    const QJsonObject rec = q.json["records"].toArray()[0].toObject();
    EXPECT_EQ(rec["time"].toString(), "2023-03-15 06:00:00");
    EXPECT_DOUBLE_EQ(rec["dilatation"].toDouble(), 5.5);
    EXPECT_EQ(rec["doctor"].toString(), "Dr. Kim");
    EXPECT_EQ(rec["fhr"].toInt(), 255);
}

}  // namespace
