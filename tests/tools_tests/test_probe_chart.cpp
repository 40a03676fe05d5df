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
