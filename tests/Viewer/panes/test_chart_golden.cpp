// A real recording drawn on each paper style as a person checked it by eye: one golden image per
// style, compared with a small tolerance (text antialiasing may differ by a shade). Set
// CALVORA_UPDATE_GOLDEN=1 to write the images anew after a deliberate change, then look at them.
#include <QDir>
#include <QFileInfo>

#include "Viewer/recording/clsTrc.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/RealCtg.h"
#include "tests/support/TraceBuilders.h"

namespace charttest {
namespace {

// The chart of the golden images: 20 minutes from minute 30 on 1200 x 480 pixels.
QImage DrawRealChart(const testsupport::TestEnv& env, clsCTG& ctg, clsEventList& events, clsExamInfo& exam,
                     clsDrawCTG& draw) {
    const QByteArray bytes = testsupport::GoldenChartTrace();
    if (bytes.isEmpty()) return {};
    const QString file = env.DataDir() + QStringLiteral("/train01.trc");
    testsupport::WriteFile(file, bytes);
    clsTrc trc;
    trc.SetCTG(ctg);
    trc.SetEventList(events);
    trc.SetExamInfo(exam);
    trc.SetFileName(file);
    if (!trc.LoadFile(false)) return {};
    QImage img(1200, 480, QImage::Format_RGB32);
    QPainter p(&img);
    const ChartPicture pic(p);
    draw.SetCTG(ctg, events, exam);
    draw.DrawCTGInit(pic, 1200);
    draw.nShowPtr = 1800;
    draw.DrawCTG(pic, true);
    return img;
}

class ChartGolden : public ChartWorld, public ::testing::WithParamInterface<int> {};

TEST_P(ChartGolden, RealRecordingLooksAsChecked) {
    gCTGAttr->nPaperStyle = GetParam();
    if (testsupport::ReadRealCtg(QStringLiteral("train01")).Empty()) GTEST_SKIP() << testsupport::RealCtgMissing();
    const QImage img = DrawRealChart(env, ctg, events, exam, draw);
    ASSERT_FALSE(img.isNull()) << "the real recording train01 could not be drawn";
    const QString golden =
        testsupport::SourceDir() + QStringLiteral("/tests/fixtures/chart/style%1.png").arg(GetParam());
    if (qEnvironmentVariable("CALVORA_UPDATE_GOLDEN") == QStringLiteral("1")) {
        QDir().mkpath(QFileInfo(golden).path());
        ASSERT_TRUE(img.save(golden));
    }
    const QImage want = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << golden.toStdString();
    ASSERT_EQ(want.size(), img.size());
    int differing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 ||
                std::abs(qBlue(a) - qBlue(b)) > 48)
                ++differing;
        }
    const QString got = QDir::currentPath() + QStringLiteral("/chart-style%1-got.png").arg(GetParam());
    if (differing > img.width() * img.height() / 200) img.save(got);
    EXPECT_LE(differing, img.width() * img.height() / 200) << "rendered image kept as " << got.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartGolden, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace charttest
