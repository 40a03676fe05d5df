// Where a bed view puts its panes: every view type, monitor layout, size state and docking of the
// numeric area, the CTG pane's fixed span, the minimum sizes and the size state after a resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Viewer/mainwindow/ViewLayout.h"

namespace {

using viewlayout::Layout;
using viewlayout::LayoutInput;
using viewlayout::Rect;
namespace vl = viewlayout;

// A pane and where it belongs. The rectangle counts from the corner of the back area, not of the
// view: a pane that fills a back area at 0, 21 is still placed at 0, 0.
struct Placed {
    vl::Pane pane;
    Rect rect;
};

// One row of the table: the input, the back area in the view's coordinates and the panes inside
// it. bWavesInit is expected in the rows that show wave panes.
struct LayoutCase {
    std::string name;
    LayoutInput in;
    Rect back;
    std::vector<Placed> panes;  // every other pane hidden
    bool bWavesInit = false;
};

class ViewLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The comparison goes both ways: each listed pane must be at its place, and each pane not listed
// must have no rectangle, which is how the layout says hidden.
TEST_P(ViewLayoutTable, PlacesExactlyThePanesOfTheCase) {
    const LayoutCase& c = GetParam();
    const vl::LayoutResult r = Layout(c.in);
    EXPECT_EQ(r.back, c.back);
    std::array<bool, vl::kPaneCount> expected{};
    for (const Placed& p : c.panes) {
        expected[p.pane] = true;
        // Stops the case here, since the next line reads the rectangle and there would be none to
        // read.
        ASSERT_TRUE(r.panes[p.pane].has_value()) << "pane " << p.pane;
        EXPECT_EQ(*r.panes[p.pane], p.rect) << "pane " << p.pane;
    }
    for (int i = 0; i < vl::kPaneCount; ++i)
        if (!expected[static_cast<size_t>(i)]) {
            EXPECT_FALSE(r.panes[static_cast<size_t>(i)].has_value()) << "pane " << i;
        }
    EXPECT_EQ(r.bWavesInit, c.bWavesInit);
}

// A live tile view of 800 x 621 with the numeric area on top leaves a back area of 800 x 600; an
// enlarged one of 800 x 658 loses 20 more at the top and 17 at the bottom (800 x 600).
LayoutInput Tile(int type, int layout) {
    // The fifth value is the side of the numeric area: 0 right, 1 top, 2 left, and 3 or another
    // number bottom. On top it takes 21 of the 621 pixels.
    return {type, layout, 0, true, 1, false, 800, 621};
}
LayoutInput Big(int type, int layout, int viewBed = 1) {
    // The bars and the numeric area take 20, 21 and 17 pixels, so 658 leaves 600, and the back
    // area starts at 20 + 21 = 41.
    return {type, layout, viewBed, true, 1, true, 800, 658};
}

// The sizes are chosen so that the back area is mostly 800 x 600 and halves and quarters come out
// whole. A numeric area at a side takes 121 of the width, leaving 679. In the odd case half of 301
// is 150.5, which becomes 150 for both panes and leaves one row of pixels unused.
const LayoutCase kCases[] = {
    {"fetal", Tile(0, 0), {0, 21, 800, 600}, {{vl::picCTGBack, {0, 0, 800, 600}}}},
    {"maternalFetal",
     Tile(0, 1),
     {0, 21, 800, 600},
     {{vl::picCTGBack, {0, 0, 800, 300}},
      {vl::picECG, {0, 300, 400, 150}},
      {vl::picResp, {400, 300, 400, 150}},
      {vl::picPleth, {0, 450, 400, 150}},
      {vl::picNIBPListBack, {400, 450, 400, 150}}},
     true},
    {"maternalTile",
     Tile(0, 2),
     {0, 21, 800, 600},
     {{vl::picECG, {0, 0, 800, 300}}, {vl::picPleth, {0, 300, 800, 300}}},
     true},
    {"maternalEnlarged",
     Big(0, 2),
     {0, 41, 800, 600},
     {{vl::picECG, {0, 0, 800, 150}},
      {vl::picPleth, {0, 150, 800, 150}},
      {vl::picResp, {0, 300, 800, 150}},
      {vl::picMVSListBack, {0, 450, 800, 150}}},
     true},
    {"maternalFull",
     Big(0, 2, 2),
     {0, 41, 800, 600},
     {{vl::picECG, {0, 0, 800, 150}},
      {vl::picPleth, {0, 150, 800, 150}},
      {vl::picResp, {0, 300, 800, 150}},
      {vl::picMVSListBack, {0, 450, 800, 150}}},
     true},
    {"overview",
     Tile(1, 0),
     {0, 21, 800, 600},
     {{vl::picFullCTG, {0, 0, 800, 300}}, {vl::picCTGBack, {0, 300, 800, 300}}}},
    {"trend", Tile(2, 1), {0, 21, 800, 600}, {{vl::picMVSListBack, {0, 0, 800, 600}}}},
    {"nibp", Tile(3, 0), {0, 21, 800, 600}, {{vl::picNIBPListBack, {0, 0, 800, 600}}}},
    {"events",
     Tile(4, 2),
     {0, 21, 800, 600},
     {{vl::picCTGBack, {0, 0, 483, 600}}, {vl::picEventListBack, {483, 0, 317, 600}}}},
    {"alarms", Tile(5, 0), {0, 21, 800, 600}, {{vl::picAlarmListBack, {0, 0, 800, 600}}}},
    {"alarmSettings", Tile(6, 0), {0, 21, 800, 600}, {{vl::picAlarmSettingBack, {0, 0, 800, 600}}}},
    {"devInfo", Tile(7, 0), {0, 21, 800, 600}, {{vl::picDevInfoBack, {0, 0, 800, 600}}}},
    // The numeric area on each side; other values dock at the bottom.
    {"numRight", {0, 0, 0, true, 0, false, 800, 600}, {0, 0, 679, 600}, {{vl::picCTGBack, {0, 0, 679, 600}}}},
    {"numLeft",
     {0, 0, 0, true, 2, false, 800, 600},
     {121, 0, 679, 600},
     {{vl::picCTGBack, {0, 0, 679, 600}}}},
    {"numBottom",
     {0, 0, 0, true, 3, false, 800, 621},
     {0, 0, 800, 600},
     {{vl::picCTGBack, {0, 0, 800, 600}}}},
    {"numOther", {0, 0, 0, true, 7, false, 800, 621}, {0, 0, 800, 600}, {{vl::picCTGBack, {0, 0, 800, 600}}}},
    {"numLeftEnlarged",
     {0, 0, 1, true, 2, true, 800, 637},
     {121, 20, 679, 600},
     {{vl::picCTGBack, {0, 0, 679, 600}}}},
    // Exam and trace-file views have no numeric area: the back area starts at the top (below the
    // tool bar when enlarged).
    {"examTile",
     {0, 0, 0, false, 1, false, 800, 600},
     {0, 0, 800, 600},
     {{vl::picCTGBack, {0, 0, 800, 600}}}},
    {"examEnlarged",
     {0, 0, 1, false, 1, true, 800, 637},
     {0, 20, 800, 600},
     {{vl::picCTGBack, {0, 0, 800, 600}}}},
    // Odd sizes: the fractions are taken in floating point and made whole halves-to-even.
    {"oddHalves",
     {1, 0, 0, false, 1, false, 801, 301},
     {0, 0, 801, 301},
     {{vl::picFullCTG, {0, 0, 801, 150}}, {vl::picCTGBack, {0, 150, 801, 150}}}},
    {"unknownType", Tile(9, 0), {0, 21, 800, 600}, {}},
};

// The row's name is used as the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Views, ViewLayoutTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

TEST(ViewLayout, TheBarsAndTheNumericAreaTakeTheirPlaces) {
    // Enlarged, with the numeric area at the right: it starts at 800 - 121 = 679 and fills the
    // height between the two bars, 600 - 20 - 17 = 563.
    const vl::LayoutResult r = Layout({0, 0, 1, true, 0, true, 800, 600});
    // The parts are optional, so they are checked before they are read.
    ASSERT_TRUE(r.toolBar && r.diagnoseBar && r.numArea);
    EXPECT_EQ(*r.toolBar, (Rect{0, 0, 800, 20}));
    EXPECT_EQ(*r.diagnoseBar, (Rect{0, 583, 800, 17}));
    EXPECT_EQ(*r.numArea, (Rect{679, 20, 121, 563}));
    // A tile without a numeric area has none of these parts, and their absence is an empty value
    // and not an empty rectangle.
    const vl::LayoutResult tile = Layout({0, 0, 0, false, 1, false, 800, 600});
    EXPECT_FALSE(tile.toolBar || tile.diagnoseBar || tile.numArea || tile.alarmBar);
    // The alarm line above everything; the rest moves down by its height.
    const vl::LayoutResult alarm = Layout({0, 0, 1, true, 1, true, 800, 600, 0, 20, true});
    ASSERT_TRUE(alarm.alarmBar && alarm.toolBar && alarm.numArea);
    // The alarm line is 24 high, so the tool bar starts at 24, the numeric area at 44 and the back
    // area at 65. The diagnosis bar stays at 583, so the back area alone gives up the height: 583
    // - 65 = 518.
    EXPECT_EQ(*alarm.alarmBar, (Rect{0, 0, 800, 24}));
    EXPECT_EQ(*alarm.toolBar, (Rect{0, 24, 800, 20}));
    EXPECT_EQ(*alarm.numArea, (Rect{0, 44, 800, 21}));
    EXPECT_EQ(alarm.back, (Rect{0, 65, 800, 518}));
    EXPECT_EQ(*alarm.diagnoseBar, (Rect{0, 583, 800, 17}));
}

TEST(ViewLayout, TheCtgPaneSpanIsFixedWithTheOverviewOrWhenEnlargedWithTheSetting) {
    // In fix, -1 is the setting switched on and 0 off. An expected 0 means that the span isn't
    // fixed.
    struct Case {
        int type, viewBed, fix;
        int32_t expected;
    };
    // The overview, type 1, fixes the span even with the setting off and as a tile. Type 0 needs
    // both the setting and a size state other than 0, and the event view as a tile stays free.
    for (const Case c : {Case{0, 0, -1, 0}, Case{0, 1, 0, 0}, Case{0, 1, -1, 1200}, Case{0, 2, -1, 1200},
                         Case{1, 0, 0, 1200}, Case{4, 0, -1, 0}}) {
        LayoutInput in = Tile(c.type, 0);
        // Only the size state is changed; the enlarged flag stays false as in a tile, so the span
        // follows nViewBed alone.
        in.nViewBed = c.viewBed;
        in.nFixTimeLen = c.fix;
        // Twenty minutes at 60 dots each give the 1200 expected above.
        in.nSelectTimeLen = 20;
        EXPECT_EQ(Layout(in).nCTGFixTimeLen, c.expected) << c.type << " " << c.viewBed << " " << c.fix;
    }
}

TEST(ViewLayout, TextOriginOfTheNumericArea) {
    using vl::NumAreaOrigin;
    // The second argument is the origin in use so far. A column at the side sets the top to 2,
    // while a band above or below passes on the top it is given, so the result depends on where
    // the area was before.
    const vl::TextOrigin fresh{0, 0};
    EXPECT_EQ(NumAreaOrigin(1, fresh).nLeft, 4);
    EXPECT_EQ(NumAreaOrigin(1, fresh).nTop, 0);
    const vl::TextOrigin side = NumAreaOrigin(0, fresh);
    EXPECT_EQ(side.nLeft, 10);
    EXPECT_EQ(side.nTop, 2);
    // Back to a band keeps the top at 2.
    EXPECT_EQ(NumAreaOrigin(3, side).nTop, 2);
    EXPECT_EQ(NumAreaOrigin(3, side).nLeft, 4);
    EXPECT_EQ(NumAreaOrigin(2, fresh).nTop, 2);
}

TEST(ViewLayout, MinimumSizesByState) {
    using vl::MinimumSize;
    using vl::Size;
    // A tile is at least 200 x 120, and each direction is raised on its own: 300 x 50 keeps its
    // width and only gains height.
    EXPECT_EQ(MinimumSize({100, 50}, 0, false), (Size{200, 120}));
    EXPECT_EQ(MinimumSize({300, 50}, 0, false), (Size{300, 120}));
    // In size state 1 the width is raised to 900, while the height of 500 is kept.
    EXPECT_EQ(MinimumSize({300, 500}, 1, false), (Size{900, 500}));
    // Here the size comes back as it was given, though it is below the least size of a tile.
    EXPECT_EQ(MinimumSize({100, 50}, 2, true), (Size{100, 50}));
}

TEST(ViewLayout, SizeStateFollowsTheWindow) {
    using vl::ViewBedAfterResize;
    using vl::WindowState;
    // Maximizing turns a tile into the full state 2, and going back to normal turns 2 into 0
    // again.
    EXPECT_EQ(ViewBedAfterResize(0, WindowState::Maximized), 2);
    EXPECT_EQ(ViewBedAfterResize(2, WindowState::Normal), 0);
    // State 1 is left alone by maximizing and restoring, so a resize never ends it.
    EXPECT_EQ(ViewBedAfterResize(1, WindowState::Maximized), 1);
    EXPECT_EQ(ViewBedAfterResize(1, WindowState::Normal), 1);
    // Minimizing changes nothing, so the view still has its state when the window comes back.
    EXPECT_EQ(ViewBedAfterResize(0, WindowState::Minimized), 0);
    EXPECT_EQ(ViewBedAfterResize(2, WindowState::Minimized), 2);
}

}  // namespace
