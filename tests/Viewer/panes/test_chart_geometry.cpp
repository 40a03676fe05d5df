// The paper of the chart: the vertical stack of each paper style, the horizontal scale from the
// paper speed or a fixed time length, the grid tables at their density thresholds, and the
// conversions between pixels and dots.
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/ScopedGlobal.h"

namespace charttest {
namespace {

struct PaperCase {
    int32_t nStyle;
    bool bUA;
    int height;  // 40 pixels per cm of paper
    float fFHRBottom, fUATop, fUABottom;
    int32_t nFHRMax, nFHRMin, nSafeTopY, nSafeBottomY;
};

void PrintTo(const PaperCase& c, std::ostream* os) {
    *os << "style " << c.nStyle << (c.bUA ? " with UA" : " without UA");
}

class PaperStyle : public ChartWorld, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperStyle, StacksTheAreasAndTheSafeBandInPixels) {
    const PaperCase& c = GetParam();
    gCTGAttr->nPaperStyle = c.nStyle;
    gCTGAttr->nShowUAArea = c.bUA ? -1 : 0;
    DrawAll(800, c.height);
    const CTGGeometry& g = draw.Geometry();
    EXPECT_NEAR(g.fPixPerCm, 40, 1e-3);
    EXPECT_NEAR(g.fFHRTop, 12, 1e-3);  // 0.3 cm top margin
    EXPECT_NEAR(g.fFHRBottom, c.fFHRBottom, 1e-3);
    EXPECT_NEAR(g.fUATop, c.fUATop, 1e-3);
    EXPECT_NEAR(g.fUABottom, c.fUABottom, 1e-3);
    EXPECT_NEAR(g.fTimeTextRow, c.fUABottom + 1, 1e-3);
    EXPECT_EQ(g.nFHRMax, c.nFHRMax);
    EXPECT_EQ(g.nFHRMin, c.nFHRMin);
    EXPECT_EQ(g.nSafeTopY, c.nSafeTopY);
    EXPECT_EQ(g.nSafeBottomY, c.nSafeBottomY);
    // The scale ends lie on the area's edges; values beyond them are off the paper.
    EXPECT_EQ(draw.FHRToY(c.nFHRMax), 12);
    EXPECT_EQ(draw.FHRToY(c.nFHRMin), static_cast<int32_t>(c.fFHRBottom));
    EXPECT_EQ(draw.FHRToY(c.nFHRMax + 1), 0);
    EXPECT_EQ(draw.FHRToY(c.nFHRMin - 1), 0);
    if (c.bUA) {
        EXPECT_EQ(draw.UAToY(100), static_cast<int32_t>(c.fUATop));
        EXPECT_EQ(draw.UAToY(0), static_cast<int32_t>(c.fUABottom));
        EXPECT_EQ(draw.AFMToY(100), static_cast<int32_t>(c.fUATop));
        EXPECT_EQ(draw.AFMToY(0), static_cast<int32_t>(c.fUATop + 16));  // the top tenth of 160 pixels
    }
    EXPECT_EQ(draw.UAToY(101), 0);
}

// Style 0: 210..60 bpm, 30 bpm/cm, 5 cm; style 1: 240..30, 7 cm; style 2 (and any other number):
// 210..50, 20 bpm/cm, 8 cm. UA 4 cm after a 0.5 cm gap, 0.8 cm below; without the UA area the
// chart ends after the gap.
INSTANTIATE_TEST_SUITE_P(Chart, PaperStyle,
                         ::testing::Values(PaperCase{0, true, 424, 212, 232, 392, 210, 60, 79, 132},
                                           PaperCase{0, false, 232, 212, 232, 232, 210, 60, 79, 132},
                                           PaperCase{1, true, 504, 292, 312, 472, 240, 30, 119, 172},
                                           PaperCase{1, false, 312, 292, 312, 312, 240, 30, 119, 172},
                                           PaperCase{2, true, 544, 332, 352, 512, 210, 50, 112, 192},
                                           PaperCase{2, false, 352, 332, 352, 352, 210, 50, 112, 192},
                                           PaperCase{5, true, 544, 332, 352, 512, 210, 50, 112, 192}));

using ChartGeometry = ChartWorld;

TEST_F(ChartGeometry, PictureWithoutHeightKeepsThePreviousGeometry) {
    // A renderer never initialised draws at one pixel per dot, and a picture 0 high changes nothing.
    clsDrawCTG fresh;
    QImage none(600, 1, QImage::Format_RGB32);
    QPainter p(&none);
    fresh.DrawCTGInit(ChartPicture(p, 600, 0), 0);
    EXPECT_EQ(fresh.PixelToDot(10), 10);
    EXPECT_NEAR(fresh.Geometry().fPixPerCm, 1, 1e-6);
    EXPECT_NEAR(fresh.Geometry().fTotalCm, 10.6, 1e-6);

    DrawAll(800, 424);
    const CTGGeometry before = draw.Geometry();
    draw.DrawCTGInit(ChartPicture(p, 800, 0), 600);
    EXPECT_EQ(draw.Geometry().fPixPerMin, before.fPixPerMin);
    EXPECT_EQ(draw.Geometry().fFHRBottom, before.fFHRBottom);
    EXPECT_EQ(draw.Geometry().nThinFHRStep, before.nThinFHRStep);
}

TEST_F(ChartGeometry, UninitialisedRendererDrawsAndEndsWithoutGrid) {
    // No grid steps yet and no horizontal scale: the full draw must still come to an end.
    AddFHR1(std::vector<int>(50, 140));
    clsDrawCTG fresh;
    fresh.SetCTG(ctg, events, exam);
    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    fresh.DrawCTG(ChartPicture(p), true);
    EXPECT_EQ(fresh.DrawnWidth(), 49);  // columns 1..49 over dots 1..49
}

struct SpeedCase {
    int32_t nCmPerMin;
    int32_t nFixTimeLen;
    float fPixPerMin, fPixPerCmX, fPixPerDot;
};

class HorizontalScale : public ChartWorld, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(HorizontalScale, FollowsThePaperSpeedOrFitsTheTimeLength) {
    const SpeedCase& c = GetParam();
    gCTGAttr->nCmPerMin = c.nCmPerMin;
    DrawAll(600, 424, c.nFixTimeLen);  // 40 pixels per cm of paper
    const CTGGeometry& g = draw.Geometry();
    EXPECT_NEAR(g.fPixPerMin, c.fPixPerMin, 1e-3);
    EXPECT_NEAR(g.fPixPerCmX, c.fPixPerCmX, 1e-3);
    EXPECT_NEAR(g.fPixPerDot, c.fPixPerDot, 1e-4);
    EXPECT_EQ(g.nBoldTimeStep, c.nCmPerMin * 10);  // a bold line every minute of paper
}

INSTANTIATE_TEST_SUITE_P(Chart, HorizontalScale,
                         ::testing::Values(SpeedCase{1, 0, 40, 40, 40.0f / 60}, SpeedCase{3, 0, 120, 40, 2},
                                           SpeedCase{1, 600, 60, 60, 1}, SpeedCase{3, 600, 60, 20, 1},
                                           SpeedCase{2, 7200, 5, 2.5, 5.0f / 60}));

TEST_F(ChartGeometry, DotUnderAColumnIsAlignedDownToTheSecond) {
    const testsupport::ScopedGlobal twoDots(conCTGDotPerSecond, 2);
    DrawAll(600, 424, 600);  // 60 pixels a minute, half a pixel a dot
    draw.nShowPtr = 1;
    EXPECT_EQ(draw.PixelToDot(50), 100);
    EXPECT_EQ(draw.GetDotPtr(50, 0), 100);  // dot 101 lies in the second of dots 100 and 101
    EXPECT_EQ(draw.GetDotPtr(51, 0), 102);
    EXPECT_EQ(draw.DotToPixel(101), 50);  // 50.5 to the even neighbour
}

struct GridCase {
    int32_t nStyle;
    int height;
    int32_t nDensity;  // pixels per 10 bpm this height gives
    int32_t nThinFHRStep;
    std::vector<int32_t> nBoldFHR, nFHRLabel;
    int32_t nThinUAStep;
    std::vector<int32_t> nBoldUA, nUALabel;
    int32_t nThinTimeStep;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << "style " << c.nStyle << " at " << c.nDensity << " px per 10 bpm";
}

class GridDensity : public ChartWorld, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridDensity, ThinsTheGridOnSmallCharts) {
    const GridCase& c = GetParam();
    gCTGAttr->nPaperStyle = c.nStyle;
    DrawAll(400, c.height);
    const CTGGeometry& g = draw.Geometry();
    ASSERT_EQ(vb::CLng(g.fPixPerBPM * 10.0), c.nDensity);
    EXPECT_EQ(g.nThinFHRStep, c.nThinFHRStep);
    EXPECT_EQ(g.nBoldFHR, c.nBoldFHR);
    EXPECT_EQ(g.nFHRLabel, c.nFHRLabel);
    EXPECT_EQ(g.nThinUAStep, c.nThinUAStep);
    EXPECT_EQ(g.nBoldUA, c.nBoldUA);
    EXPECT_EQ(g.nUALabel, c.nUALabel);
    EXPECT_EQ(g.nThinTimeStep, c.nThinTimeStep);
}

const std::vector<int32_t> k210by30{60, 90, 120, 150, 180, 210};
const std::vector<int32_t> k240by30{30, 60, 90, 120, 150, 180, 210, 240};
const std::vector<int32_t> kUAby20{0, 20, 40, 60, 80, 100};
const std::vector<int32_t> kUAby50{0, 50, 100};
const std::vector<int32_t> kEuropeLabels{60, 80, 100, 120, 140, 160, 180, 200};

// Heights chosen on both sides of each threshold (style 0: 31.8 px of height per px of density,
// style 1: 37.8, style 2: 27.2).
INSTANTIATE_TEST_SUITE_P(
    Chart, GridDensity,
    ::testing::Values(
        GridCase{0, 95, 3, 25, {60, 110, 160, 210}, {60, 110, 160, 210}, 25, kUAby50, kUAby50, 10},
        GridCase{0, 127, 4, 30, k210by30, k210by30, 20, kUAby20, kUAby20, 10},
        GridCase{0, 191, 6, 30, k210by30, k210by30, 20, kUAby20, kUAby20, 10},
        GridCase{0, 223, 7, 10, k210by30, k210by30, 10, kUAby20, kUAby20, 5},
        GridCase{1, 113, 3, 35, {30, 100, 170, 240}, {30, 100, 170, 240}, 25, kUAby50, kUAby50, 10},
        GridCase{1, 151, 4, 30, k240by30, k240by30, 20, kUAby20, kUAby20, 10},
        GridCase{1, 265, 7, 10, k240by30, k240by30, 10, kUAby20, kUAby20, 5},
        GridCase{2, 135, 5, 10, {120, 160}, {80, 120, 160, 200}, 25, {20}, kUAby50, 10},
        GridCase{2, 163, 6, 10, {120, 160}, kEuropeLabels, 20, {20}, kUAby20, 10},
        GridCase{2, 271, 10, 10, {120, 160}, kEuropeLabels, 20, {20}, kUAby20, 10},
        GridCase{2, 299, 11, 5, {120, 160}, kEuropeLabels, 10, {20}, kUAby20, 5}));

}  // namespace
}  // namespace charttest
