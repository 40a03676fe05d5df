// The printed documents rendered into PDF files by the probe, as a user of the print dialog would
// get them: pages, paper, print area and what each page holds, on A4 and Letter. With
// CALVORA_KEEP_PRINTS=<folder> the PDFs are kept there for looking (pdftoppm turns them into PNGs).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsPTG.h"
#include "common/vb/Date.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/RealCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

class ProbePrint : public ::testing::Test {
protected:
    ProbePrint() {
        testsupport::TrcContent c;
        c.channels[0] = testsupport::Pattern(600, 100);
        c.editHead = [](QByteArray& f) { testsupport::PutText(f, 136, 60, "Anna Berg"); };
        trc = env.DataDir() + "/bed.trc";
        EXPECT_TRUE(testsupport::WriteFile(trc, testsupport::BuildTrcBlocks(20, c)));
        const QDateTime t0(QDate(2026, 3, 14), QTime(6, 0));
        clsMVSTrend trend(200);
        clsNIBPList nibp(200);
        for (int i = 0; i < 100; ++i) {
            const vb::Date t = vb::FromQDateTime(t0.addSecs(300LL * i));
            trend.AddData(t, static_cast<uint8_t>(80 + i % 20), 97, 118, 76, 90, 16, 131, i % 3 ? 255 : 134);
            if (i < 45) nibp.AddData(t, static_cast<uint8_t>(110 + i % 15), 75, 88);
        }
        EXPECT_TRUE(trend.SaveToFile(env.DataDir() + "/bed.mvs"));
        EXPECT_TRUE(nibp.SaveToFile(env.DataDir() + "/bed.nbp"));
        cltPTG ptg;
        ptg.sFileName = env.DataDir() + "/bed.ptg";
        const float dil[] = {2, 3, 4.5F, 6, 7, 9};
        for (int i = 0; i < 6; ++i) {
            clsPTG* r = ptg.Add();
            r->tTime = vb::FromQDateTime(t0.addSecs(3600LL * i * (i < 3 ? 1 : 1.5)));
            r->fDilatation = dil[i];
            r->fStation = static_cast<float>(-3 + i);
            r->sBP = "120/80";
            r->nFHR = 140 - i;
            r->sContraction = "3/10 min";
            r->sRemarks = i == 2 ? "ruptured membranes" : "";
            r->sDoctor = "Zoe";
        }
        EXPECT_TRUE(ptg.SaveFile());
    }
    testsupport::ProbeRun Print(const QString& kind, const QStringList& options) {
        const QString pdf = env.DataDir() + "/" + kind + "-" + options.join("").remove('-') + ".pdf";
        testsupport::ProbeRun r = testsupport::RunProbe(
            QStringList{"print", env.ProgramDir(), kind, trc, pdf} + options, env.ProgramDir());
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(f.read(5) == "%PDF-");
        const QString keep = qEnvironmentVariable("CALVORA_KEEP_PRINTS");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + "/" + QFileInfo(pdf).fileName());
            QFile::copy(pdf, keep + "/" + QFileInfo(pdf).fileName());
        }
        return r;
    }

    // The shipped data files in a program folder of its own: a refused print logs into the folder
    // it is given, which must not be the build's.
    testsupport::TestEnv env{true};
    QString trc;
};

TEST_F(ProbePrint, EveryDocumentOnA4AndLetter) {
    const struct {
        const char* kind;
        QStringList options;
        int pages;
        int width, height;
    } cases[] = {
        {"MVSList", {"--all"}, 3, 190, 287},
        {"MVSList", {"--paper", "Letter", "--fit"}, 1, 196, 269},
        {"NIBPList", {"--from", "0"}, 1, 190, 287},
        {"NIBPList", {"--paper", "Letter", "--all"}, 2, 196, 269},
        {"Partogram", {}, 1, 190, 287},
        {"Partogram", {"--paper", "Letter"}, 1, 196, 269},
    };
    for (const auto& c : cases) {
        const testsupport::ProbeRun r = Print(c.kind, c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QJsonObject j = r.Json();
        EXPECT_EQ(j["pages"].toInt(), c.pages) << c.kind;
        EXPECT_EQ(j["paper"].toString(), c.options.contains("Letter") ? "Letter" : "A4");
        const QJsonObject area = j["printArea"].toObject();
        EXPECT_EQ(area["left"].toInt(), 5);  // the printer's origin is its printable area
        EXPECT_EQ(area["top"].toInt(), 0);
        EXPECT_EQ(area["width"].toInt(), c.width) << c.kind;
        EXPECT_EQ(area["height"].toInt(), c.height) << c.kind;
        const QJsonArray pages = j["perPage"].toArray();
        ASSERT_EQ(pages.size(), c.pages);
        for (const QJsonValue& p : pages) {
            EXPECT_GT(p.toObject()["text"].toInt(), 10) << c.kind;
            EXPECT_GT(p.toObject()["line"].toInt(), 4) << c.kind;
        }
    }
}

// The CTG report pages its span (a minute or less after the last full page is not printed); the
// analysis report scores its span by the chosen standard onto one landscape page.
TEST_F(ProbePrint, CtgAndAnalysisReports) {
    const struct {
        const char* kind;
        QStringList options;
        int width, height, dots, standard;
    } cases[] = {
        {"Rpt0", {}, 190, 287, -1, -1},
        {"Rpt0", {"--from", "60", "--len", "300"}, 190, 287, 300, -1},
        {"Rpt0", {"--landscape", "--style", "2", "--colour"}, 277, 200, -1, -1},
        {"Rpt1", {"--standard", "0"}, 277, 200, 600, 0},  // at most what the trace holds
        {"Rpt1", {"--standard", "3", "--paper", "Letter", "--from", "120", "--len", "300"}, 259, 206, 300, 3},
    };
    for (const auto& c : cases) {
        const testsupport::ProbeRun r = Print(c.kind, c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QJsonObject j = r.Json();
        const QJsonObject area = j["printArea"].toObject();
        EXPECT_EQ(area["width"].toInt(), c.width) << c.kind;
        EXPECT_EQ(area["height"].toInt(), c.height) << c.kind;
        const QJsonObject ctg = j["ctg"].toObject();
        const int dots = ctg["dots"].toInt(), perPage = ctg["dotsPerPage"].toInt();
        if (c.dots >= 0) {
            EXPECT_EQ(dots, c.dots) << c.kind;
        }
        ASSERT_GT(perPage, 0);
        const int pages = QString(c.kind) == "Rpt1" ? 1 : std::max(1, dots / perPage + (dots % perPage > 60));
        EXPECT_EQ(j["pages"].toInt(), pages) << c.kind << " " << dots << "/" << perPage;
        if (c.standard >= 0) {
            EXPECT_EQ(j["analysis"].toObject()["standard"].toInt(), c.standard);
        }
        for (const QJsonValue& p : j["perPage"].toArray())
            EXPECT_GT(p.toObject()["line"].toInt(), 100) << c.kind;
    }
}

// A real recording of 67 minutes: the whole of it in 20-minute pages (the last 7 minutes on a
// page of their own), and a 20-minute span scored and printed by each standard.
TEST_F(ProbePrint, RealRecording) {
    const testsupport::RealCtg rec = testsupport::ReadRealCtg("train02");
    if (rec.Empty()) GTEST_SKIP() << testsupport::RealCtgMissing();
    trc = env.DataDir() + "/train02.trc";
    ASSERT_TRUE(
        testsupport::WriteFile(trc, testsupport::RealCtgTrace(rec, vb::MakeDate(2026, 3, 14, 8, 0, 0))));
    const int dots = static_cast<int>(rec.fhr1.size());
    ASSERT_GT(dots % 1200, 60);
    testsupport::ProbeRun r = Print("Rpt0", {"--all"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QJsonObject j = r.Json();
    EXPECT_EQ(j["ctg"].toObject()["dots"].toInt(), dots);
    EXPECT_EQ(j["pages"].toInt(), dots / 1200 + 1);
    for (const int standard : {0, 1, 2, 3}) {
        r = Print("Rpt1", {"--from", "1200", "--standard", QString::number(standard)});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        j = r.Json();
        EXPECT_EQ(j["pages"].toInt(), 1);
        EXPECT_EQ(j["ctg"].toObject()["dots"].toInt(), 1200);
        const QJsonObject a = j["analysis"].toObject();
        EXPECT_EQ(a["standard"].toInt(), standard);
        EXPECT_EQ(a["result"].toInt(), 0) << standard;
        EXPECT_GE(a["totalGrade"].toInt(), 0) << standard;
    }
}

TEST_F(ProbePrint, RefusesWhatItCannotPrint) {
    for (const QStringList& args :
         {QStringList{"print", env.ProgramDir(), "rpt0", trc, env.DataDir() + "/a.pdf"},
          QStringList{"print", env.ProgramDir(), "Rpt1", trc, env.DataDir() + "/a.pdf", "--len", "60"},
          QStringList{"print", env.ProgramDir(), "Rpt0", trc, env.DataDir() + "/a.pdf", "--style", "3"},
          QStringList{"print", env.ProgramDir(), "mvslist", trc, env.DataDir() + "/a.pdf"},
          QStringList{"print", env.ProgramDir(), "MVSList", trc, env.DataDir() + "/a.pdf", "--paper", "A5"},
          QStringList{"print", env.ProgramDir(), "MVSList", env.DataDir() + "/none.trc",
                      env.DataDir() + "/a.pdf"}}) {
        const testsupport::ProbeRun r = testsupport::RunProbe(args, env.ProgramDir());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The file that could not be read is logged in the program folder the print was given.
    EXPECT_FALSE(QDir(env.ProgramDir()).entryList({"err-*.log"}, QDir::Files).isEmpty());
}

}  // namespace
