// The chart probe, run from outside on a real recording: it draws what the chart's golden image
// shows, and refuses what it cannot draw with an error instead of a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include "common/funlib/Settings.h"
#include "common/vb/Date.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/RealCtg.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"

namespace {

class ProbeChart : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedLocale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        trc = env.DataDir() + QStringLiteral("/train01.trc");
        // Without the real recordings the refusals still have a trace to refuse on.
        QByteArray bytes = testsupport::GoldenChartTrace();
        bGolden = !bytes.isEmpty();
        if (!bGolden) bytes = testsupport::RealCtgTrace(monitorsim::SyntheticCtg(), vb::MakeDate(2026, 3, 14, 8, 0, 0));
        ASSERT_TRUE(testsupport::WriteFile(trc, bytes));
        // The date as the golden images show it.
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nDateFormat", "3");
    }
    void TearDown() override { qputenv("LC_ALL", m_savedLocale); }
    [[nodiscard]] testsupport::ProbeRun Chart(const QStringList& more) const {
        return testsupport::RunProbe(QStringList{QStringLiteral("chart"), trc, png} + more, env.ProgramDir());
    }

    testsupport::TestEnv env{true};  // the program folder with its language file
    QString trc;
    bool bGolden = false;  // the trace is the golden images' real recording
    QString png = env.DataDir() + QStringLiteral("/chart.png");

private:
    QByteArray m_savedLocale;
};

TEST_F(ProbeChart, DrawsTheRecordingAsThePaneDoes) {
    if (!bGolden) GTEST_SKIP() << testsupport::RealCtgMissing();
    const testsupport::ProbeRun r =
        Chart({"--style", "2", "--width", "1200", "--height", "480", "--from", "1800", "--seconds", "1200"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o.value("paperStyle").toInt(), 2);
    EXPECT_EQ(o.value("pixPerMinute").toDouble(), 60);
    EXPECT_EQ(o.value("columns").toInt(), 1199);
    const QImage got = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage want = QImage(testsupport::SourceDir() + QStringLiteral("/tests/fixtures/chart/style2.png"))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y)) ++differing;
    EXPECT_LE(differing, got.width() * got.height() / 200);
}

int RedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    return n;
}

// The stored fixed-span switch (-1 on) spans the selected minutes across the picture.
TEST_F(ProbeChart, TheFixedSpanSwitchSpansTheSelectedMinutes) {
    mdlFunLib::MySaveSetting("Calvora", "CTGAttr", "nFixTimeLen", "-1");
    mdlFunLib::MySaveSetting("Calvora", "CTGAttr", "nSelectTimeLen", "20");
    const testsupport::ProbeRun r = Chart({"--style", "2", "--width", "1200", "--height", "480", "--from", "1800"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.Json().value("pixPerMinute").toDouble(), 60);
    EXPECT_EQ(r.Json().value("columns").toInt(), 1199);
}

// With --analyse the chart carries the scoring report's overlays: the baselines in red and a mark
// per peak, over the analysed section the chart shows.
TEST_F(ProbeChart, DrawsTheAnalysisOverlaysAsTheReportDoes) {
    const QStringList view{"--style", "2", "--width", "1200", "--height", "480", "--from", "1800", "--seconds", "1200"};
    ASSERT_EQ(Chart(view).exitCode, 0);
    const int plainRed = RedPixels(QImage(png).convertToFormat(QImage::Format_RGB32));
    const testsupport::ProbeRun r = Chart(view + QStringList{"--analyse", "--standard", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject a = r.Json().value("analysis").toObject();
    EXPECT_EQ(a.value("dots").toInt(), 1200);
    EXPECT_EQ(a.value("fhrChannel").toInt(), 1);
    EXPECT_EQ(a.value("standard").toInt(), 1);
    const int baseline = a.value("record").toObject().value("nFHRBaseline").toInt();
    EXPECT_GT(baseline, 60);
    EXPECT_LT(baseline, 200);
    EXPECT_GE(RedPixels(QImage(png).convertToFormat(QImage::Format_RGB32)), plainRed + 2 * 1000)
        << "two red baselines across the chart";
    EXPECT_EQ(Chart(view + QStringList{"--analyse", "--channel", "3"}).exitCode, 2);
    EXPECT_EQ(Chart(view + QStringList{"--standard", "1"}).exitCode, 2) << "a standard needs --analyse";
}

TEST_F(ProbeChart, RefusesWhatItCannotDraw) {
    const QStringList bad[] = {{"--width", "0"}, {"--height", "20001"}, {"--from", "-1"},
                               {"--style"},      {"--zoom", "2"},       {"--width", "wide"}};
    for (const QStringList& args : bad) {
        const testsupport::ProbeRun r = Chart(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
    const testsupport::ProbeRun missing = testsupport::RunProbe(
        {QStringLiteral("chart"), env.DataDir() + QStringLiteral("/none.trc"), png}, env.ProgramDir());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("cannot load"));
}

}  // namespace
