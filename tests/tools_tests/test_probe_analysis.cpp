// The analysis probe on trace files: its arguments, and every real intrapartum recording of the
// shared data turned into a trace file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/ProbeRun.h"
#include "tests/support/RealCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

// One byte per row in each channel. ReadCsv appends to all three together, so they stay equally
// long and one index means the same row in each. The byte 255 stands for no value.
struct Recording {
    QByteArray fhr1, fhr2, ua;
};

// second,fhr1,fhr2,ua rows after a "#" line and a header: a line of four numbers is a row, any
// other line is skipped.
Recording ReadCsv(const QString& path) {
    // A file that cannot be opened gives three empty channels and no error, so callers have to
    // check the size.
    Recording r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray all = f.readAll();
    int field[4] = {};
    int k = 0;
    // row turns false once the line cannot be four plain numbers; empty stays true until a digit
    // is seen, so blank lines and lines of bare commas are dropped.
    bool row = true, empty = true;
    // Runs one step past the end, where a made-up newline closes a last line that has none of its
    // own.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        const char c = i < all.size() ? all[i] : '\n';
        if (c == '\n') {
            if (row && !empty && k == 3) {
                // The first field, the second, is parsed but not kept: a row's place in the
                // channel comes from its order in the file alone.
                r.fhr1.append(static_cast<char>(field[1]));
                r.fhr2.append(static_cast<char>(field[2]));
                r.ua.append(static_cast<char>(field[3]));
            }
            std::fill(std::begin(field), std::end(field), 0);
            k = 0;
            row = empty = true;
        } else if (c == ',') {
            // k counts the commas and so indexes the current field. A fourth comma clears row, and
            // the digits after it are no longer stored, which keeps k within field's four entries.
            row = row && ++k <= 3;
        } else if (c >= '0' && c <= '9') {
            if (row) field[k] = field[k] * 10 + (c - '0');
            empty = false;
        } else if (c != '\r') {
            // A minus sign, point, space or letter spoils the whole line; a carriage return does
            // not, so files with CRLF line ends read the same.
            row = false;
        }
    }
    return r;
}

bool AnyValue(const QByteArray& ch) {
    // Where char is signed the byte 255 reads as -1, so it has to be cast before the comparison.
    // An empty channel has no value.
    return std::any_of(ch.begin(), ch.end(), [](char c) { return static_cast<uint8_t>(c) != 255; });
}

// An FHR channel holding nothing but 255 is stored with its flag at 0, which is how the tests make
// a trace without FHR2. The third flag is set whatever ua holds.
QByteArray TraceOf(const Recording& r, std::vector<testsupport::TrcEvent> events = {}) {
    testsupport::TrcContent c;
    c.flags[0] = AnyValue(r.fhr1) ? 1 : 0;
    c.flags[1] = AnyValue(r.fhr2) ? 1 : 0;
    c.flags[2] = 1;
    c.channels[0] = r.fhr1;
    c.channels[1] = r.fhr2;
    c.channels[2] = r.ua;
    c.events = std::move(events);
    return testsupport::BuildTrc30(c);
}

// The shipped thresholds and English texts in the test's program folder.
void ShippedFiles(const testsupport::TestEnv& env) {
    // QFile::copy does not create folders, so oeminfo has to be there before the language file is
    // copied.
    QDir().mkpath(env.ProgramDir() + "/oeminfo");
    for (const char* name : {"CTGExpert.cfg", "oeminfo/English(US).lan"})
        QFile::copy(testsupport::SourceDir() + "/data/" + name, env.ProgramDir() + "/" + name);
}

// Googletest builds a new fixture for each test, so every test has its own folders, with the
// shipped files in place before its first probe run.
class ProbeAnalyse : public ::testing::Test {
protected:
    void SetUp() override { ShippedFiles(env); }
    testsupport::TestEnv env;
    [[nodiscard]] testsupport::ProbeRun Probe(const QStringList& args) const {
        return testsupport::RunProbe(args, env.ProgramDir());
    }
};

TEST_F(ProbeAnalyse, SectionStandardAndRefusals) {
    Recording r;
    // A flat 140 with 30 dots at 165 from dot 300 gives known answers: baseline 140 and one
    // acceleration starting at 300. The two events, at dots 305 and 700, are the expected
    // movements.
    r.fhr1 = QByteArray(900, static_cast<char>(140));
    r.fhr1.replace(300, 30, QByteArray(30, static_cast<char>(165)));
    r.fhr2 = QByteArray(900, static_cast<char>(255));
    r.ua = QByteArray(900, static_cast<char>(10));
    const QString f = env.DataDir() + "/one.trc";
    ASSERT_TRUE(testsupport::WriteFile(f, TraceOf(r, {{2, 45000.0, 305, ""}, {2, 45000.0, 700, ""}})));

    const testsupport::ProbeRun all = Probe({"analyse", f, "--standard", "0"});
    ASSERT_EQ(all.exitCode, 0) << all.err.constData();
    const QJsonObject o = all.Json();
    EXPECT_EQ(o["result"].toInt(), 0);
    EXPECT_TRUE(o["bAnalyseOK"].toBool());
    EXPECT_EQ(o["dots"].toInt(), 900);
    const QJsonObject rec = o["record"].toObject();
    EXPECT_EQ(rec["nFHRBaseline"].toInt(), 140);
    EXPECT_EQ(rec["nAccCount"].toInt(), 1);
    EXPECT_EQ(rec["nFMovCount"].toInt(), 2);
    EXPECT_EQ(rec["nGradeStandard"].toInt(), 0);
    EXPECT_EQ(o["peaks"].toArray()[0].toObject()["nStart"].toInt(), 300);
    const QJsonArray rows = o["gradeTable"].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "FHR baseline (bpm)");
    EXPECT_EQ(rows[3].toArray()[4].toString(), "1");  // one acceleration, as measured
    EXPECT_EQ(rec["results"].toArray()[5].toString(), "2");

    // The arguments are a start and a count: 200 + 501 - 1 = 700, so the second event lies on the
    // last dot taken and a count one lower would lose it. Peak positions count from the section's
    // start, hence 300 - 200 = 100.
    const testsupport::ProbeRun part = Probe({"analyse", f, "200", "501"});  // dots 200..700
    ASSERT_EQ(part.exitCode, 0) << part.err.constData();
    EXPECT_EQ(part.Json()["record"].toObject()["nFMovCount"].toInt(), 2);
    EXPECT_EQ(part.Json()["record"].toObject()["nStartDotPtr"].toInt(), 200);
    EXPECT_EQ(part.Json()["peaks"].toArray()[0].toObject()["nStart"].toInt(), 100);
    EXPECT_EQ(part.Json()["gradeTable"].toObject()["rows"].toArray().size(), 5);

    // Too few dots is a result, not bad use: the probe still exits with 0 and reports -1 in its
    // JSON.
    const testsupport::ProbeRun tooShort = Probe({"analyse", f, "0", "30"});
    ASSERT_EQ(tooShort.exitCode, 0);
    EXPECT_EQ(tooShort.Json()["result"].toInt(), -1);
    EXPECT_FALSE(tooShort.Json()["bAnalyseOK"].toBool());

    // FHR2 is scored when chosen, as the report lets the user choose; a trace without it refuses.
    r.fhr2 = QByteArray(900, static_cast<char>(120));
    const QString two = env.DataDir() + "/two.trc";
    ASSERT_TRUE(testsupport::WriteFile(two, TraceOf(r)));
    // The two channels differ in level, so the baseline shows which one was really scored.
    for (const auto& [channel, baseline] : {std::pair{"1", 140}, std::pair{"2", 120}}) {
        const testsupport::ProbeRun c = Probe({"analyse", two, "--channel", channel});
        ASSERT_EQ(c.exitCode, 0) << c.err.constData();
        EXPECT_EQ(c.Json()["fhrChannel"].toInt(), QByteArray(channel).toInt());
        EXPECT_EQ(c.Json()["record"].toObject()["nFHRBaseline"].toInt(), baseline) << channel;
    }
    // In order: a channel without values, a channel number out of range, a section running to 1000
    // in a trace of 900 dots, an unknown standard, a start without a count, and a file that is not
    // there.
    for (const QStringList& bad :
         {QStringList{"analyse", f, "--channel", "2"}, QStringList{"analyse", two, "--channel", "3"},
          QStringList{"analyse", f, "800", "200"}, QStringList{"analyse", f, "--standard", "4"},
          QStringList{"analyse", f, "10"}, QStringList{"analyse", env.DataDir() + "/none.trc"}})
        EXPECT_EQ(Probe(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// At least nine in ten of its recorded values in the normal band (FIGO 2015: 110 to 160 bpm).
bool NormalTrace(const QByteArray& ch) {
    int nIn = 0, nAll = 0;
    for (const char c : ch) {
        const int v = static_cast<uint8_t>(c);
        if (v == 255) continue;
        ++nAll;
        if (v >= 110 && v <= 160) ++nIn;
    }
    // Whole-number arithmetic: 90 of 100 passes (900 >= 900), 89 does not (890 < 900). A channel
    // with no recorded value is not normal.
    return nAll > 0 && nIn * 10 >= nAll * 9;
}

// The recordings in eleven parts, each its own test that ctest runs beside the others; one probe at
// a time within a part, so the parts never crowd out the rest of the suite.
constexpr qsizetype kParts = 11;

class RealRecordings : public ProbeAnalyse, public ::testing::WithParamInterface<int> {};

TEST_P(RealRecordings, EveryOneIsAnalysed) {
    const QDir dir(testsupport::RealCtgDir());
    // Sorted by name so that every part, run as its own process, cuts the same list and no
    // recording is missed or taken twice.
    const QStringList all = dir.entryList({"*.csv"}, QDir::Files, QDir::Name);
    if (all.isEmpty()) GTEST_SKIP() << testsupport::RealCtgMissing();
    // Rounded up so that the parts cover all files: 25 files give (25 + 10) / 11 = 3 each, part 8
    // gets the one left over, and parts 9 and 10 are empty and pass.
    const qsizetype nPart = (all.size() + kParts - 1) / kParts;
    const QStringList files = all.mid(GetParam() * nPart, nPart);
    int nAnalysed = 0;
    constexpr qsizetype kBatch = 1;
    for (qsizetype from = 0; from < files.size(); from += kBatch) {
        // recs and procs share an index, so each probe's answer can be held against the recording
        // it came from.
        std::vector<Recording> recs;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (qsizetype k = from; k < std::min(from + kBatch, files.size()); ++k) {
            recs.push_back(ReadCsv(dir.filePath(files[k])));
            ASSERT_GT(recs.back().fhr1.size(), 60) << files[k].toStdString();
            const QString trc = env.DataDir() + "/" + files[k] + ".trc";
            ASSERT_TRUE(testsupport::WriteFile(trc, TraceOf(recs.back())));
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            pe.insert("CALVORA_PROGRAM_DIR", env.ProgramDir());
            p->setProcessEnvironment(pe);
            p->start(testsupport::ProbePath(), {"analyse", trc});
            procs.push_back(std::move(p));
        }
        for (size_t k = 0; k < procs.size(); ++k) {
            const std::string name = files[from + static_cast<qsizetype>(k)].toStdString();
            QProcess& p = *procs[k];
            p.waitForFinished(60000);
            ASSERT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().constData();
            const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
            const QJsonObject rec = o["record"].toObject();
            // A recording may go unanalysed only for poor signal: its good rate must then be below
            // 0.9.
            if (o["result"].toInt() != 0) {
                EXPECT_FALSE(o["bAnalyseOK"].toBool()) << name;
                EXPECT_LT(rec["fFHRGoodRate"].toDouble(), 0.9) << name;
                continue;
            }
            ++nAnalysed;
            const int n = o["dots"].toInt();
            // Peaks must keep off the trace's edges: with 900 dots, none starts at dot 0 and no
            // middle lies beyond 898.
            for (const QJsonValue& v : o["peaks"].toArray()) {
                const QJsonObject peak = v.toObject();
                EXPECT_GE(peak["nStart"].toInt(), 1) << name;
                EXPECT_LT(peak["nMidValPtr"].toInt(), n - 1) << name;
                EXPECT_GE(peak["nHeight"].toInt(), 1) << name;
            }
            EXPECT_GE(rec["nTotalGrade"].toInt(), 0) << name;
            const Recording& r = recs[k];
            // The baseline is held to the normal band only when the raw values of the channel the
            // probe scored lie mostly within it.
            if (NormalTrace(o["fhrChannel"].toInt() == 1 ? r.fhr1 : r.fhr2)) {
                EXPECT_GE(rec["nFHRBaseline"].toInt(), 110) << name;
                EXPECT_LE(rec["nFHRBaseline"].toInt(), 160) << name;
            }
        }
    }
    // Most recordings are clean enough to be analysed whole.
    EXPECT_GE(nAnalysed, static_cast<int>(files.size()) / 2);
}

// Range leaves out its end, so the parts are numbered 0 to 10, as the slicing by GetParam()
// expects.
INSTANTIATE_TEST_SUITE_P(Parts, RealRecordings, ::testing::Range(0, static_cast<int>(kParts)));

}  // namespace
