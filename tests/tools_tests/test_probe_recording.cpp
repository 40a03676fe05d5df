// The trend and NIBP files written and read through the probe, as a script would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <limits>

#include "tests/support/TestEnv.h"

namespace {

struct ProbeOutput {
    int exitCode;
    QByteArray out, err;
};

// Each test gets its own environment and data folder. Probe() runs the program as a child process
// and hands back what it printed, so the tests see only exit codes, JSON and the files left on
// disk.
class ProbeListFiles : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    // A fatal failure here keeps the test body from running without the folder it writes into.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(env.DataDir())); }
    ProbeOutput Probe(const QStringList& args) const {
        QProcess p;
        // Error-log entries of a failed load go to the test's own program folder.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        // The child gets exactly this environment, so it starts as a copy of the test's own with
        // one variable added. It has to be set before start().
        pe.insert("CALVORA_PROGRAM_DIR", env.ProgramDir());
        p.setProcessEnvironment(pe);
        p.start(testsupport::ProbePath(), args);
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput().trimmed(), p.readAllStandardError()};
    }
    QString Path(const QString& name) const { return env.DataDir() + "/" + name; }
};

TEST_F(ProbeListFiles, TrendWrittenIsReadBack) {
    const QString f = Path("dev255.mvs");
    // The second entry gives only a time and HR, to show what becomes of columns left out.
    const QByteArray entries =
        R"([{"time":"2024-03-05 08:00:00","HR":80,"SpO2":98,"SYS":120,"DIA":80,"MAP":93,"RR":16,"Temp1":170,"Temp2":255},
            {"time":"2024-03-05 08:10:00","HR":82}])";
    const ProbeOutput w = Probe({"mvs-write", f, QString::fromUtf8(entries)});
    ASSERT_EQ(w.exitCode, 0) << w.err.constData();
    const QJsonObject wo = QJsonDocument::fromJson(w.out).object();
    EXPECT_TRUE(wo["result"].toBool());
    // Each entry takes 16 bytes, an 8-byte time and eight one-byte columns, so two entries make
    // 32.
    EXPECT_EQ(wo["size"].toInt(), 32);

    const ProbeOutput r = Probe({"mvs", f});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["count"].toInt(), 2);
    const QJsonObject first = o["entries"].toArray()[0].toObject();
    EXPECT_EQ(first["time"].toString(), "2024-03-05 08:00:00");
    EXPECT_EQ(first["Temp1"].toInt(), 170);
    const QJsonObject second = o["entries"].toArray()[1].toObject();
    EXPECT_EQ(second["time"].toString(), "2024-03-05 08:10:00");
    EXPECT_EQ(second["HR"].toInt(), 82);
    // A column missing from the input is stored as 255, the byte for no value.
    EXPECT_EQ(second["SpO2"].toInt(), 255);

    // No entries: the file goes.
    const ProbeOutput e = Probe({"mvs-write", f, "[]"});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    EXPECT_FALSE(QFileInfo::exists(f));
}

TEST_F(ProbeListFiles, NibpWrittenIsReadBackAndDamageIsRefused) {
    const QString f = Path("dev255.nbp");
    // The list is wrapped in an object under "entries" here, the same key the read prints it
    // under.
    const ProbeOutput w = Probe({"nbp-write", f,
                                 R"({"entries":[{"time":"2024-03-05 09:00:00","SYS":120,"DIA":80,"MAP":93},
                                         {"time":"2024-03-05 09:30:00","SYS":131,"DIA":85,"MAP":100}]})"});
    ASSERT_EQ(w.exitCode, 0) << w.err.constData();
    // An entry is an 8-byte time plus one byte each for SYS, DIA and MAP: 2 * 11 = 22.
    EXPECT_EQ(QFileInfo(f).size(), 22);
    const ProbeOutput r = Probe({"nbp", f});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray list = QJsonDocument::fromJson(r.out).object()["entries"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject()["time"].toString(), "2024-03-05 09:30:00");
    EXPECT_EQ(list[1].toObject()["MAP"].toInt(), 100);

    QFile shortFile(Path("short.nbp"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // Ten bytes are one short of a single 11-byte entry.
    shortFile.write(QByteArray(10, '\x01'));
    shortFile.close();
    EXPECT_EQ(Probe({"nbp", shortFile.fileName()}).exitCode, 2);
    EXPECT_EQ(Probe({"nbp-write", f, R"([{"time":"yesterday"}])"}).exitCode, 2);
    // 300 does not fit the one byte a pressure is stored in, so the input is refused rather than
    // cut down.
    EXPECT_EQ(Probe({"nbp-write", f, R"([{"time":"2024-03-05 09:00:00","SYS":300}])"}).exitCode, 2);
    EXPECT_EQ(QFileInfo(f).size(), 22);  // refused input leaves the file alone
}

// A check time outside the calendar (no number, far in the future) is no time a save writes: the
// file is a damaged one, refused whole without an overflow, and the same layout with real times
// reads.
TEST_F(ProbeListFiles, TimesOutsideTheCalendarAreADamagedFile) {
    // Builds a file column by column, not entry by entry: 2 * 8 bytes of times, 2 of HR and 7 * 2
    // of the rest, 32 in all. The local QFile closes on return, so the bytes are on disk before
    // the probe opens them.
    const auto file = [this](const char* name, double t0, double t1) {
        // Two entries: their check times, then the HR column and seven more.
        QByteArray bytes;
        for (double t : {t0, t1}) bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
        bytes.append("\x50\x51", 2);
        bytes.append(QByteArray(14, '\x07'));
        const QString f = Path(name);
        QFile out(f);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return f;
    };
    // Days count from 1899-12-30, and the fraction is the time of day: 0.375 * 24 = 9 hours.
    const double day = 45356.375;  // 2024-03-05 09:00:00
    // NaN compares false with every bound, so a range check has to be written to catch it. The bad
    // time comes second, after a good one, and the file is still refused as a whole.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), 1e12, -1e12})
        EXPECT_EQ(Probe({"mvs", file("damaged.mvs", day, bad)}).exitCode, 2) << bad;
    // One twenty-fourth of a day is an hour. It has no exact binary form, yet the text must come
    // out as the full hour.
    const ProbeOutput r = Probe({"mvs", file("good.mvs", day, day + 1.0 / 24)});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray list = QJsonDocument::fromJson(r.out).object()["entries"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject()["time"].toString(), "2024-03-05 10:00:00");
    // The second byte of the HR column belongs to the second entry, which shows that the columns
    // were taken apart correctly.
    EXPECT_EQ(list[1].toObject()["HR"].toInt(), 0x51);
}

}  // namespace
