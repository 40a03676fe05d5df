// How traces go through the columns (gaps, jumps, the second heart rate's offset) as a pure walk,
// and what full and incremental draws leave for the next draw.
#include <QString>
#include <vector>

#include "Viewer/recording/ChartTrace.h"
#include "common/forms/TextDraw.h"
#include "tests/Viewer/panes/ChartWorld.h"

namespace charttest {
namespace {

using chart::TraceColumn;

// Scales whose rows read easily: row = 220 - value for 60..210 bpm, row = 110 - value for UA.
constexpr chart::ValueScale kFHR{60, 210, 210, 10, 1};
constexpr chart::ValueScale kUA{0, 100, 100, 10, 1};
constexpr int G = 0;  // a gap column

struct Col {
    int32_t y;
    bool bJoined;
    bool operator==(const Col&) const = default;
};

void PrintTo(const Col& c, std::ostream* os) {
    *os << (c.y == 0 ? std::string("gap") : std::to_string(c.y) + (c.bJoined ? " joined" : " alone"));
}

struct WalkCase {
    const char* name;
    std::vector<int> dots;
    chart::ValueScale scale;
    chart::TraceRules rules;
    double fPixPerDot;
    int32_t nDrawnWidth;
    int32_t nLastY;  // row of the point before the first column
    std::vector<Col> expected;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class TraceWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TraceWalk, JoinsPointsBreaksAtGapsAndJumps) {
    const WalkCase& c = GetParam();
    std::vector<uint8_t> buf(c.dots.begin(), c.dots.end());
    std::vector<Col> got;
    int32_t x = c.nDrawnWidth;
    int32_t nLastY = c.nLastY;
    const int32_t n = chart::WalkTrace(buf, c.scale, c.rules, c.fPixPerDot, c.nDrawnWidth, 1000, nLastY,
                                       [&](const TraceColumn& col) {
                                           EXPECT_EQ(col.x, ++x);  // every column in turn
                                           got.push_back({col.y, col.bJoined});
                                       });
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(n, static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(nLastY, c.expected.empty() ? c.nLastY : c.expected.back().y);
}

const chart::TraceRules kHeart{0, true, 32};
const chart::TraceRules kPlain{};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Chart, TraceWalk, ::testing::Values(
    // Column x shows dot x; dot 0 lies left of the first column.
    WalkCase{"NoValueLeavesAGap", {130, 130, 140, 255, 150, 150}, kFHR, kHeart, 1, 0, 0,
             {{90, false}, {80, true}, {G, false}, {70, false}, {70, true}}},
    WalkCase{"ValuesOffTheScaleAreGaps", {0, 59, 60, 210, 211, 100}, kFHR, kHeart, 1, 0, 0,
             {{G, false}, {160, false}, {10, false}, {G, false}, {120, false}}},
    // Two dots per column: the dots skipped between two columns are tested for jumps too.
    WalkCase{"JumpOver32BreaksTheLine", {120, 120, 120, 160, 160}, kFHR, kHeart, 0.5, 0, 0,
             {{100, false}, {60, false}}},
    WalkCase{"JumpOf30IsJoined", {120, 120, 120, 150, 150}, kFHR, kHeart, 0.5, 0, 0,
             {{100, false}, {70, true}}},
    WalkCase{"JumpOfExactly32IsJoined", {100, 100, 100, 132}, kFHR, kHeart, 1, 0, 0,
             {{120, false}, {120, true}, {88, true}}},
    WalkCase{"NoValueBetweenColumnsIsAJump", {120, 120, 120, 255, 121}, kFHR, kHeart, 0.5, 0, 0,
             {{100, false}, {99, false}}},
    WalkCase{"UterineActivityIsJoinedWhateverItJumps", {0, 0, 100, 0, 255, 50}, kUA, kPlain, 1, 0, 0,
             {{110, false}, {10, true}, {110, true}, {G, false}, {60, false}}},
    // The second heart rate is drawn shifted; a raw 75 shifted by -20 is 55, off the scale.
    WalkCase{"OffsetShiftsTheValueBeforeTheScale", {0, 75, 85, 100}, kFHR, {-20, true, 32}, 1, 0, 0,
             {{G, false}, {155, false}, {140, true}}},
    WalkCase{"OffsetDoesNotCountAsAJump", {0, 150, 151}, kFHR, {20, true, 32}, 1, 0, 0,
             {{50, false}, {49, true}}},
    // An incremental draw goes on from the last drawn column and joins its point.
    WalkCase{"IncrementalDrawJoinsThePreviousPoint", {140, 140, 140, 140, 150}, kFHR, kHeart, 1, 3, 80,
             {{70, true}}},
    WalkCase{"IncrementalDrawWithoutNewDotDrawsNothing", {140, 140, 140, 140}, kFHR, kHeart, 1, 3, 80, {}}));
// clang-format on

TEST(TraceWalkEnd, StopsAtTheEndOfTheBufferAndAtTheLastColumn) {
    const std::vector<uint8_t> buf(10, 140);
    int32_t nLastY = 0;
    int calls = 0;
    // Half a pixel per dot: column 5 is dot 10, past the buffer.
    EXPECT_EQ(chart::WalkTrace(buf, kFHR, kHeart, 0.5, 0, 1000, nLastY, [&](const TraceColumn&) { ++calls; }),
              4);
    EXPECT_EQ(calls, 4);
    nLastY = 0;
    EXPECT_EQ(chart::WalkTrace(buf, kFHR, kHeart, 1.0, 0, 3, nLastY, [](const TraceColumn&) {}), 3);
}

// The printed chart cuts a trace into pieces by the same rule the screen walks: at one pixel per
// dot, each piece is a run of points the walk joins.
TEST(TracePieces, AreTheRunsTheWalkJoins) {
    struct Case {
        const char* name;
        std::vector<int> dots;
        chart::ValueScale scale;
        chart::TraceRules rules;
        std::vector<std::pair<int32_t, int32_t>> pieces;  // first dot, count
    };
    const Case cases[] = {
        {"empty", {}, kFHR, kHeart, {}},
        {"only gaps", {255, 255, 30}, kFHR, kHeart, {}},
        {"gap and off-scale value", {140, 141, 255, 142, 211, 143}, kFHR, kHeart, {{0, 2}, {3, 1}, {5, 1}}},
        {"jump of 32 joins, 33 breaks", {140, 172, 139, 140}, kFHR, kHeart, {{0, 2}, {2, 2}}},
        {"offset pushes the start off the scale", {75, 85, 100, 255}, kFHR, {-20, true, 32}, {{1, 2}}},
        {"UA has no jump rule", {0, 100, 101, 5}, kUA, chart::TraceRules{}, {{0, 2}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> buf(c.dots.begin(), c.dots.end());
        std::vector<std::pair<int32_t, int32_t>> pieces;
        chart::TracePieces(buf, c.scale.nMin, c.scale.nMax, c.rules,
                           [&](int32_t first, int32_t count) { pieces.emplace_back(first, count); });
        EXPECT_EQ(pieces, c.pieces);
        std::vector<std::pair<int32_t, int32_t>> walked;
        int32_t nLastY = 0;
        (void)chart::WalkTrace(buf, c.scale, c.rules, 1.0, -1, 1000, nLastY, [&](const TraceColumn& col) {
            if (col.y == 0) return;
            if (col.bJoined)
                ++walked.back().second;
            else
                walked.emplace_back(col.x, 1);
        });
        EXPECT_EQ(walked, pieces);
    }
}

using ChartDraw = ChartWorld;

TEST_F(ChartDraw, IncrementalDrawsAddOnlyTheNewColumns) {
    gCTGAttr->nShowFHR2 = 0;
    AddFHR1(std::vector<int>(100, 140));
    QImage img = DrawAll(600, 424, 600);  // one pixel per dot
    EXPECT_EQ(draw.DrawnWidth(), 99);
    QPainter p(&img);
    const ChartPicture pic(p);
    draw.DrawCTG(pic, false);  // no new dot
    EXPECT_EQ(draw.DrawnWidth(), 99);
    // A segment ends just before its end point: the last drawn column waits for the next dot.
    const QRgb fhr1 = mdlFunLib::ColorOf(gGUIAttr->nFHR1Col).rgb();
    const int y = draw.FHRToY(140);
    EXPECT_EQ(img.pixel(98, y), fhr1);
    EXPECT_NE(img.pixel(99, y), fhr1);
    AddFHR1({140, 150});
    draw.DrawCTG(pic, false);
    EXPECT_EQ(draw.DrawnWidth(), 101);
    // The new piece is joined to the drawn trace.
    EXPECT_EQ(img.pixel(99, y), fhr1);
    EXPECT_EQ(img.pixel(100, y), fhr1);
}

TEST_F(ChartDraw, SpanBeyondTheRecordingDrawsPaperOnlyAndKeepsTheDrawingState) {
    AddFHR1(std::vector<int>(100, 140));
    DrawAll(600, 424, 600);
    ASSERT_EQ(draw.DrawnWidth(), 99);
    draw.nShowPtr = 500;
    QImage img = DrawAll(600, 424, 600);
    EXPECT_EQ(draw.DrawnWidth(), 99);
    const QRgb fhr1 = mdlFunLib::ColorOf(gGUIAttr->nFHR1Col).rgb();
    for (int x = 0; x < img.width(); ++x) ASSERT_NE(img.pixel(x, draw.FHRToY(140)), fhr1) << x;
    // nEndPtr cuts the span: nothing is drawn from dot 40 on.
    draw.nShowPtr = 0;
    draw.nEndPtr = 40;
    img = DrawAll(600, 424, 600);
    EXPECT_EQ(draw.DrawnWidth(), 39);
    EXPECT_EQ(img.pixel(38, draw.FHRToY(140)), fhr1);
    EXPECT_NE(img.pixel(45, draw.FHRToY(140)), fhr1);
}

TEST_F(ChartDraw, ScoringOverlaysStayInsideTheirBuffersAndThePaper) {
    AddFHR1(std::vector<int>(100, 140));
    QImage img = DrawAll(600, 424, 600);
    QPainter p(&img);
    const ChartPicture pic(p);
    // A smoothed trace shorter than the picture is drawn as far as it goes and no further.
    const std::vector<uint8_t> smooth(50, 150);
    draw.DrawFHRTrace(pic, smooth);
    draw.DrawUATrace(pic, std::vector<uint8_t>(20, 50));
    draw.DrawUATrace(pic, {});
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(49, draw.FHRToY(150)), blue);
    EXPECT_NE(img.pixel(60, draw.FHRToY(150)), blue);
    EXPECT_EQ(img.pixel(10, draw.UAToY(50)), blue);
    EXPECT_NE(img.pixel(30, draw.UAToY(50)), blue);
    // A baseline off the FHR scale is not drawn; the UA one is, up to the span's end.
    draw.nEndPtr = 100;
    draw.DrawBaseline(pic, 300, 20);
    EXPECT_EQ(img.pixel(50, draw.UAToY(20)), qRgb(255, 0, 0));
    EXPECT_NE(img.pixel(200, draw.UAToY(20)), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace charttest
