// The print dialog's export through the two real programs: the probe runs the dialog offscreen,
// the export printer spools the job and Tessaro, its own process beside it, writes the file. With
// CALVORA_RENDER_DIR=<folder> the exported files are kept there for looking.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include "Viewer/recording/clsMVSTrend.h"
#include "common/vb/Date.h"
#include "pdfexport/TiffWriter.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/RealCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

class ProbeExport : public ::testing::Test {
protected:
    ProbeExport() {
        testsupport::TrcContent c;
        c.channels[0] = testsupport::Pattern(600, 100);
        trc = env.DataDir() + "/bed.trc";
        EXPECT_TRUE(testsupport::WriteFile(trc, testsupport::BuildTrcBlocks(20, c)));
        const QDateTime t0(QDate(2026, 3, 14), QTime(6, 0));
        clsMVSTrend trend(200);
        for (int i = 0; i < 100; ++i)
            trend.AddData(vb::FromQDateTime(t0.addSecs(300LL * i)), static_cast<uint8_t>(80 + i % 20), 97,
                          118, 76, 90, 16, 131, 255);
        EXPECT_TRUE(trend.SaveToFile(env.DataDir() + "/bed.mvs"));
        EXPECT_FALSE(toolstest::ProgramCopy(env, QStringLiteral("Tessaro")).isEmpty());
        EXPECT_TRUE(QDir().mkpath(out()));
    }
    [[nodiscard]] QString out() const { return env.DataDir() + "/export"; }
    QJsonObject Export(const QString& format, bool bAll, const QString& kind = QStringLiteral("MVSList")) {
        QStringList a{"export", env.ProgramDir(), kind, trc, out(), "Berg#P-17", format};
        if (bAll) a << "--all-pages";
        const testsupport::ProbeRun r = testsupport::RunProbe(a, env.ProgramDir());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.Json();
    }
    // The text of a PDF as pdftotext reads it, each page ended by a form feed.
    static QString PdfText(const QString& sPdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {sPdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        EXPECT_EQ(text.exitCode(), 0);
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    static QStringList Strings(const QJsonValue& v) {
        QStringList s;
        for (const QJsonValue& x : v.toArray()) s << x.toString();
        return s;
    }
    void Keep(const QString& file) const {
        const QString keep = qEnvironmentVariable("CALVORA_RENDER_DIR");
        if (keep.isEmpty()) return;
        QFile::remove(keep + u'/' + file);
        QFile::copy(out() + u'/' + file, keep + u'/' + file);
        // A picture also as PNG, which every viewer shows.
        if (file.endsWith(QStringLiteral(".jpg")))
            (void)QImage(out() + u'/' + file).save(keep + u'/' + file + ".png");
    }

    testsupport::TestEnv env{true};
    QString trc;
};

TEST_F(ProbeExport, PdfJpegPerPageAndTiffThroughTessaro) {
    // One PDF of all pages, as many as the preview lists.
    QJsonObject j = Export("pdf", true);
    ASSERT_EQ(j["pages"].toInt(), 3) << QJsonDocument(j).toJson().toStdString();
    EXPECT_EQ(Strings(j["states"]), (QStringList{"Idle", "Starting", "Printing", "Idle"}));
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    ASSERT_EQ(Strings(j["files"]), QStringList{"Berg#P-17.pdf"});
    QProcess info;
    info.start("pdfinfo", {out() + "/Berg#P-17.pdf"});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));
    // What was drawn stays: every page carries the report's title as text.
    const QString sText = PdfText(out() + "/Berg#P-17.pdf");
    EXPECT_EQ(sText.count(u'\f'), 3);
    EXPECT_EQ(sText.count(QStringLiteral("Vital Signs Trend")), 3) << sText.toStdString();
    Keep("Berg#P-17.pdf");

    // JPEG of all pages: one run per page, files -1 to -3.
    j = Export("jpg", true);
    EXPECT_EQ(Strings(j["states"]), (QStringList{"Idle", "Starting", "Printing", "Waiting", "Starting",
                                                 "Printing", "Waiting", "Starting", "Printing", "Idle"}));
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    const QStringList jpgs{"Berg#P-17-1.jpg", "Berg#P-17-2.jpg", "Berg#P-17-3.jpg"};
    for (const QString& f : jpgs) {
        EXPECT_TRUE(Strings(j["files"]).contains(f)) << f.toStdString();
        const QImage page(out() + u'/' + f);
        EXPECT_FALSE(page.isNull()) << f.toStdString();
        EXPECT_LT(page.width(), page.height()) << f.toStdString();
    }
    Keep(jpgs[1]);

    // TIFF of all pages: one file of three pages.
    j = Export("tif", true);
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    QFile tif(out() + "/Berg#P-17.tif");
    ASSERT_TRUE(tif.open(QIODevice::ReadOnly));
    EXPECT_EQ(tessaro::TiffPageSizes(tif.readAll()).size(), 3U);
    // libtiff reads every page without a complaint.
    QProcess tiffinfo;
    tiffinfo.start("tiffinfo", {"-D", out() + "/Berg#P-17.tif"});
    ASSERT_TRUE(tiffinfo.waitForFinished(30000));
    EXPECT_EQ(tiffinfo.exitCode(), 0);
    EXPECT_TRUE(tiffinfo.readAllStandardError().isEmpty());
    EXPECT_EQ(tiffinfo.readAllStandardOutput().count("TIFF Directory"), 3);
    Keep("Berg#P-17.tif");

    // A folder that is gone: the export does not start, nothing is written.
    const QString gone = out() + "/gone";
    const testsupport::ProbeRun r = testsupport::RunProbe(
        {"export", env.ProgramDir(), "MVSList", trc, gone, "Berg", "pdf"}, env.ProgramDir());
    EXPECT_EQ(Strings(r.Json()["states"]), QStringList{"Idle"});
    ASSERT_EQ(Strings(r.Json()["messages"]).size(), 1);
    EXPECT_TRUE(Strings(r.Json()["messages"])[0].startsWith(gone + "\n"));
    EXPECT_FALSE(QDir(gone).exists());

    // A name longer in bytes than the folder's file system holds (95 CJK characters, 285 bytes):
    // refused with its figures before Tessaro makes anything.
    const testsupport::ProbeRun cjk = testsupport::RunProbe(
        {"export", env.ProgramDir(), "MVSList", trc, out(), QStringLiteral("\u4E2D").repeated(95), "pdf"},
        env.ProgramDir());
    EXPECT_EQ(Strings(cjk.Json()["states"]), QStringList{"Idle"});
    ASSERT_EQ(Strings(cjk.Json()["messages"]).size(), 1);
    EXPECT_TRUE(Strings(cjk.Json()["messages"])[0].startsWith("The file name is too long"));
    EXPECT_TRUE(Strings(cjk.Json()["messages"])[0].endsWith("289 / 255"));
}

TEST_F(ProbeExport, ARealRecordingsCtgReportAsPdfJpegPagesAndTiff) {
    const testsupport::RealCtg ctg = testsupport::ReadRealCtg(QStringLiteral("train01"));
    if (ctg.Empty()) GTEST_SKIP() << testsupport::RealCtgMissing();
    trc = env.DataDir() + "/real.trc";
    ASSERT_TRUE(testsupport::WriteFile(
        trc, testsupport::RealCtgTrace(ctg, vb::FromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(8, 0))))));

    QJsonObject j = Export("pdf", true, "Rpt0");
    const int nPages = j["pages"].toInt();
    ASSERT_GT(nPages, 1) << QJsonDocument(j).toJson().toStdString();
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    QProcess info;
    info.start("pdfinfo", {out() + "/Berg#P-17.pdf"});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(nPages))));
    EXPECT_EQ(PdfText(out() + "/Berg#P-17.pdf").count(QStringLiteral("CTG Report")), nPages);
    Keep("Berg#P-17.pdf");

    j = Export("jpg", true, "Rpt0");
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    for (int p = 1; p <= nPages; ++p) {
        const QString f = QStringLiteral("Berg#P-17-%1.jpg").arg(p);
        EXPECT_FALSE(QImage(out() + u'/' + f).isNull()) << f.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out() + QStringLiteral("/Berg#P-17-%1.jpg").arg(nPages + 1)));
    Keep("Berg#P-17-1.jpg");

    j = Export("tif", true, "Rpt0");
    EXPECT_EQ(Strings(j["messages"]), QStringList{"The export is finished."});
    QFile tif(out() + "/Berg#P-17.tif");
    ASSERT_TRUE(tif.open(QIODevice::ReadOnly));
    EXPECT_EQ(tessaro::TiffPageSizes(tif.readAll()).size(), static_cast<size_t>(nPages));
}

}  // namespace
