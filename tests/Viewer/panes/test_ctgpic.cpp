// The CTG pane controller: the scroll range and position (following a recording bed, keeping its
// last 50 dots free), auto play, the dropped selection, and the full and incremental draws.
#include <gtest/gtest.h>

#include "tests/Viewer/panes/PaneBed.h"

namespace {

using panetest::PaneBed;

struct ScrollCase {
    const char* name;
    int N;
    bool bRecord;
    int nMax;
};

class CTGPaneScroll : public PaneBed, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(CTGPaneScroll, RangeFromTheRecordingAndTheChartWidth) {
    const ScrollCase& c = GetParam();
    AddDots(c.N);
    bed->bRecord = c.bRecord;
    Tick(1000);  // picks up the recording state and the new dots
    EXPECT_EQ(pic.WidthInDots(), 600);
    EXPECT_EQ(hsb->maximum(), c.nMax);
    // An empty range before: the pane goes to the end.
    EXPECT_EQ(hsb->value(), c.nMax);
    EXPECT_EQ(pic.ShowPtr(), c.nMax * 10);
    EXPECT_EQ(pic.ShowLen(), std::min(600, c.N));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CTGPaneScroll,
    ::testing::Values(ScrollCase{"Stopped", 1000, false, 40}, ScrollCase{"Recording", 1000, true, 45},
                      ScrollCase{"Empty", 0, false, 0}, ScrollCase{"ShorterThanTheChart", 599, false, 0},
                      ScrollCase{"RecordingShort", 555, true, 0},
                      ScrollCase{"RecordingJustOver", 560, true, 1}),
    [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

TEST_F(PaneBed, AtValueFortyTheChartShowsTheLastSixHundredDots) {
    AddDots(1000);
    pic.AdjustScroll();
    hsb->setValue(40);
    EXPECT_EQ(pic.ShowPtr(), 400);
    EXPECT_EQ(pic.ShowPtr() + pic.ShowLen() - 1, 999);
    // Setting the first dot scrolls to its step, never past the end.
    pic.SetShowPtr(123);
    EXPECT_EQ(hsb->value(), 12);
    pic.SetShowPtr(900);
    EXPECT_EQ(hsb->value(), 40);
}

TEST_F(PaneBed, RecordingRescrollsEveryTenDotsAndKeepsItsDistanceFromTheEnd) {
    AddDots(1000);
    bed->bRecord = true;
    Tick(1000);
    ASSERT_EQ(hsb->value(), 45);
    AddDots(9);
    Tick();
    EXPECT_EQ(hsb->maximum(), 45);
    AddDots(1);
    Tick();
    EXPECT_EQ(hsb->maximum(), 46);
    EXPECT_EQ(hsb->value(), 46);  // still at the end
    // Scrolled back five steps, the pane stays five steps from the end.
    hsb->setValue(41);
    AddDots(20);
    Tick();
    EXPECT_EQ(hsb->maximum(), 48);
    EXPECT_EQ(hsb->value(), 43);
    // Not recording: the relative position is kept (43/48 of 45 = 40.3 -> 40).
    AddDots(20);
    bed->bRecord = false;
    Tick();
    EXPECT_EQ(hsb->maximum(), 45);
    EXPECT_EQ(hsb->value(), 40);
}

struct PlayCase {
    const char* name;
    int nStart;
    int nDirection;
    std::vector<int> values;  // after each 200 ms step
    int nStoppedAfter;        // steps until the direction is 0
};

class CTGPaneAutoPlay : public PaneBed, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(CTGPaneAutoPlay, StepsFiveEvery200MsAndStopsAtTheEnds) {
    const PlayCase& c = GetParam();
    AddDots(1000);
    Tick(1000);
    ASSERT_EQ(hsb->maximum(), 40);
    hsb->setValue(c.nStart);
    pic.SetAutoPlay(c.nDirection);
    for (size_t i = 0; i < c.values.size(); ++i) {
        Tick(200);
        EXPECT_EQ(hsb->value(), c.values[i]) << "step " << i;
        EXPECT_EQ(pic.AutoPlay() == 0, static_cast<int>(i) + 1 >= c.nStoppedAfter) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CTGPaneAutoPlay,
                         ::testing::Values(PlayCase{"Forward", 30, 1, {35, 40, 40}, 3},
                                           PlayCase{"Backward", 3, -1, {0}, 1},
                                           PlayCase{"BackwardFromTen", 10, -1, {5, 0, 0}, 3}),
                         [](const ::testing::TestParamInfo<PlayCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(PaneBed, AutoPlayWaitsTwoHundredMilliseconds) {
    AddDots(1000);
    Tick(1000);
    hsb->setValue(10);
    pic.SetAutoPlay(1);
    Tick(1000);
    EXPECT_EQ(hsb->value(), 15);
    Tick(150);
    EXPECT_EQ(hsb->value(), 15);
    Tick(50);
    EXPECT_EQ(hsb->value(), 20);
}

TEST_F(PaneBed, ASelectionEndingInTheLastMinuteIsDropped) {
    AddDots(1000);
    Tick(1000);
    pic.nSelectStart = 100;
    pic.nSelectEnd = 939;
    Tick();
    EXPECT_EQ(pic.nSelectEnd, 939);
    pic.nSelectEnd = 940;
    Tick();
    EXPECT_EQ(pic.nSelectStart, -1);
    EXPECT_EQ(pic.nSelectEnd, -1);
}

TEST_F(PaneBed, FullDrawShowsTheSelectionFrameAndRecordingAddsOnlyNewDots) {
    AddDots(700, 150);
    Tick(1000);
    pic.nSelectStart = 200;
    pic.nSelectEnd = 400;
    pic.Refresh();
    Tick(500);
    ASSERT_TRUE(picCTG->Frame().has_value());
    EXPECT_EQ(picCTG->Frame()->first, pic.DrawCTG.DotToPixel(200 - pic.ShowPtr()));
    EXPECT_GT(pic.DrawCTG.DrawnWidth(), 590);  // the whole span
    // Recording: a second later only the new columns are drawn, without a full draw.
    bed->bRecord = true;
    Tick(500);  // the snapshot changes: rescroll and a full draw
    const int drawn = pic.DrawCTG.DrawnWidth();
    AddDots(3, 150);
    Tick(1000);
    EXPECT_EQ(pic.DrawCTG.DrawnWidth(), drawn + 3);
    // Hidden: nothing happens.
    back.hide();
    AddDots(30);
    Tick(1000);
    EXPECT_EQ(pic.DrawCTG.DrawnWidth(), drawn + 3);
}

}  // namespace
