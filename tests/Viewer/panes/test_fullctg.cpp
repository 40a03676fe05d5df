// The full-trace overview: which section is marked for the CTG pane's span, where a click moves the
// CTG pane, the scroll range, and a section drawn past the end of the recording.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "Viewer/panes/clsFullCTG.h"
#include "tests/Viewer/panes/PaneBed.h"

namespace {

using fullctg::ClickShowPtr;
using fullctg::MarkOf;

constexpr int32_t kSect = 7200;
constexpr int32_t kWidth = 720;  // six pixels a minute: 0.1 pixel a dot

class Overview : public panetest::PaneBed {
protected:
    void SetUp() override {
        PaneBed::SetUp();
        full.resize(kWidth + 16, 400);
        sect0 = new PanePicture(&full);
        sect1 = new PanePicture(&full);
        vsb = new QScrollBar(Qt::Vertical, &full);
        vsb->resize(16, 400);
        overview.Init(&full, sect0, sect1, vsb, &pic);
        overview.SetDevice(bed.get());
        full.show();
        overview.Resize();
    }
    struct Expect {
        bool bMarked;
        int nLeft, nRight;
    };
    void ExpectMark(int v, int i, int32_t p, int32_t L, Expect e) {
        const fullctg::SectionMark m = MarkOf(overview.FullDrawCTG, (v + i) * kSect, kSect, p, L, kWidth);
        EXPECT_EQ(m.bMarked, e.bMarked) << "v " << v << " section " << i;
        if (!e.bMarked) return;
        EXPECT_EQ(m.nLeft, e.nLeft) << "v " << v << " section " << i;
        EXPECT_EQ(m.nRight, e.nRight) << "v " << v << " section " << i;
    }

    QWidget full;
    PanePicture* sect0 = nullptr;
    PanePicture* sect1 = nullptr;
    QScrollBar* vsb = nullptr;
    clsFullCTG overview;
};

TEST_F(Overview, SectionsSpanTwoHoursAndScrollToTheLastPair) {
    EXPECT_EQ(overview.nFullCTGSectLen, kSect);
    EXPECT_EQ(vsb->maximum(), 10);
    EXPECT_EQ(sect0->width(), kWidth);
    EXPECT_EQ(sect1->geometry().top(), 200);
    EXPECT_EQ(overview.FullDrawCTG.PixelToDot(kWidth), kSect);
    EXPECT_TRUE(overview.bFullCTGRedraw);
}

TEST_F(Overview, MarksOnlyTheSectionsHoldingAnEndOfTheCtgPaneSpan) {
    // The pane shows 10:00 to 10:20 after the start.
    const int32_t p = 10 * 3600, L = 1200;
    ExpectMark(2, 0, p, L, {false, 0, 0});
    ExpectMark(2, 1, p, L, {false, 0, 0});
    ExpectMark(4, 0, p, L, {false, 0, 0});
    ExpectMark(4, 1, p, L, {true, 0, 120});
    ExpectMark(5, 0, p, L, {true, 0, 120});
    // 1:55 to 2:15 runs over the border of the first pair.
    ExpectMark(0, 0, 6900, L, {true, 690, kWidth});
    ExpectMark(0, 1, 6900, L, {true, 0, 90});
    // A span covering a whole section without an end in it leaves it unmarked.
    ExpectMark(1, 0, 6000, 10000, {false, 0, 0});
}

TEST(OverviewClick, MovesTheCtgPaneToTheClickedTime) {
    // One hour into the lower section with the scroll bar at 0 is 3:00 of the recording.
    const int32_t d = 3600 + kSect;
    EXPECT_EQ(ClickShowPtr(d, 1200, 5 * 3600, false), 10800);
    EXPECT_EQ(ClickShowPtr(d, 1200, 5 * 3600, true), 10200);
    // A shorter recording: the pane ends at the last dot.
    EXPECT_EQ(ClickShowPtr(d, 1200, 11000, false), 9800);
    EXPECT_EQ(ClickShowPtr(d, 1200, 10800 + 1200, false), 10800);
    // Never before the start, also for a recording shorter than the pane.
    EXPECT_EQ(ClickShowPtr(100, 1200, 600, true), 0);
    EXPECT_EQ(ClickShowPtr(3, 10, 100, true), 0);
}

TEST_F(Overview, ALeftClickScrollsTheCtgPaneARightClickDoesNothing) {
    AddDots(5 * 3600);
    Tick(1000);
    const int32_t L = pic.ShowLen();
    overview.MouseDown(1, Qt::RightButton, 360);
    EXPECT_EQ(pic.ShowPtr(), 5 * 3600 - 600);  // still at the end
    overview.MouseDown(1, Qt::LeftButton, 360);
    EXPECT_EQ(pic.ShowPtr(), 10800);
    gCTGAttr->nSelectPos = -1;
    overview.MouseDown(0, Qt::LeftButton, 360);
    EXPECT_EQ(pic.ShowPtr(), (3600 - L / 2) / 10 * 10);
}

TEST_F(Overview, ThePartPastTheRecordingIsBackgroundAndTheWindowIsInverted) {
    AddDots(3 * 3600, 150);  // three hours
    Tick(1000);
    overview.TaskRun(mdlFunLib::TickCount());
    EXPECT_FALSE(overview.bFullCTGRedraw);
    // Requests within 500 ms of a redraw wait for the next slot.
    overview.bFullCTGRedraw = true;
    clock.AdvanceMs(400);
    overview.TaskRun(mdlFunLib::TickCount());
    EXPECT_TRUE(overview.bFullCTGRedraw);
    Tick(100);
    overview.TaskRun(mdlFunLib::TickCount());
    ASSERT_FALSE(overview.bFullCTGRedraw);
    // Count the columns of the lower section's heart-rate area that differ from its right edge.
    const QImage& lower = sect1->Image();
    const int rows = static_cast<int>(overview.FullDrawCTG.Geometry().fFHRBottom);
    const auto differs = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < rows; ++y)
                if (lower.pixel(x, y) != lower.pixel(kWidth - 1, y)) {
                    ++n;
                    break;
                }
        return n;
    };
    // Hour 2 to 3 holds trace (and the inverted window at its end); hour 3 to 4 is background.
    EXPECT_GT(differs(0, kWidth / 2 - 60), 100);
    EXPECT_EQ(differs(kWidth / 2 + 10, kWidth - 1), 0);
    // The CTG pane at the end (hour 2:50 to 3:00): the band inverts those columns.
    const int x = overview.FullDrawCTG.DotToPixel(3 * 3600 - 300 - kSect);
    EXPECT_NE(lower.pixel(x, 2), lower.pixel(kWidth - 1, 2));
}

}  // namespace
