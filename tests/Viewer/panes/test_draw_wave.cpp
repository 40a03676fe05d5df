// The waveform sweep: how many samples a call draws (pacing by the fractional clock, keeping half a
// second in reserve, catching up after 3.5 seconds), where it draws them, gaps, peaks, the wrap.
#include <QCoreApplication>
#include <QPaintEvent>
#include <algorithm>
#include <vector>

#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsDrawWave.h"
#include "Viewer/recording/clsWave.h"
#include "tests/Viewer/panes/ListWorld.h"

namespace panetest {
namespace {

constexpr int kBack = 0x000000;
constexpr int kFore = 0x00FF00;

class Sweep : public PaneWorld {
protected:
    // A wave of the given rate on a picture w x 100, min/max/base and step as the view configures.
    void Make(int rate, uint8_t min, uint8_t max, uint8_t base, int step, int w = 200, bool fill = false) {
        wave.Init(rate, 30);
        pic = new PanePicture(&back);
        pic->resize(w, 100);
        pic->show();
        draw.Init(&wave, min, max, base, "W");
        draw.DrawInit(pic, kFore, kBack, fill, 0.1, 0, step);
    }
    // Appends whole seconds of samples (a constant value) to the ring.
    void AddSeconds(int n, uint8_t v) {
        std::vector<uint8_t> sec(static_cast<size_t>(wave.nDataRate), v);
        for (int i = 0; i < n; ++i) {
            (void)wave.SetNewBuf(sec.data());
            wave.AddBuf(true);
        }
    }
    void AddSamples(const std::vector<uint8_t>& s) {
        std::vector<uint8_t> sec(static_cast<size_t>(wave.nDataRate), 255);
        std::copy(s.begin(), s.end(), sec.begin());
        (void)wave.SetNewBuf(sec.data());
        wave.AddBuf(true);
    }
    int Call(uint32_t ms) {
        clock.AdvanceMs(ms);
        return draw.DrawWave();
    }
    [[nodiscard]] bool Drawn(int x) const {
        for (int y = 11; y < 100; ++y)
            if (pic->Image().pixelColor(x, y) == QColor(0, 255, 0)) return true;
        return false;
    }

    // Some pixel of the caption "W" (drawn in the fore colour) at the picture's top left.
    [[nodiscard]] bool CaptionShown() const {
        for (int y = 4; y < 10; ++y)
            for (int x = 4; x < 20; ++x)
                if (pic->Image().pixelColor(x, y) == QColor(0, 255, 0)) return true;
        return false;
    }

    clsWave wave;
    PanePicture* pic = nullptr;
    clsDrawWave draw;
};

TEST_F(Sweep, EcgBacklog150At100MsDrawsTwelveSamplesAndKeepsTheRest) {
    Make(125, 1, 254, 128, 2);
    AddSeconds(2, 128);  // 250 samples
    draw.Reset();        // empties the ring: start from a known clock
    AddSeconds(2, 128);
    const float c0 = draw.Clock();
    // Read 100 samples away so that 150 remain.
    clock.AdvanceMs(800);
    EXPECT_EQ(draw.DrawWave(), 100);
    const float c1 = draw.Clock();
    EXPECT_FLOAT_EQ(c1, c0 + 800);
    EXPECT_EQ(Call(100), 12);  // 100 / 8 = 12.5 -> 12, six columns
    EXPECT_FLOAT_EQ(draw.Clock(), c1 + 96);
    EXPECT_EQ(draw.X(), 50 + 6);
    EXPECT_EQ(Call(100), 12);  // 4 + 100 = 104 ms due -> 13 -> 12 (whole columns)
    EXPECT_FLOAT_EQ(draw.Clock(), c1 + 192);
}

struct PaceCase {
    const char* name;
    int nBacklog;
    bool bClockToNow;  // the clock was set to the current tick
    bool bCatchUp;     // the clock moved 100 ms back
};
class SweepPace : public Sweep, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(SweepPace, ThresholdsOfReserveAndCatchingUp) {
    const PaceCase& c = GetParam();
    Make(125, 1, 254, 128, 1);
    AddSeconds(4, 128);
    draw.Reset();           // read pointer and write index at 0, the clock at now
    wave.nWP = c.nBacklog;  // exactly this many samples waiting
    clock.AdvanceMs(1000);
    const float before = draw.Clock();
    const int now = Now();
    const int n = draw.DrawWave();
    if (c.bClockToNow) {
        EXPECT_EQ(n, 0);
        EXPECT_FLOAT_EQ(draw.Clock(), static_cast<float>(now));
    } else if (c.bCatchUp) {
        // 100 ms back: 1100 ms due, 137 samples drawn
        EXPECT_EQ(n, 137);
        EXPECT_FLOAT_EQ(draw.Clock(),
                        static_cast<float>(mdlFunLib::TickAdd(static_cast<int>(before), -100 + 137 * 8)));
    } else {
        EXPECT_EQ(n, std::min(125, c.nBacklog));
        EXPECT_FLOAT_EQ(draw.Clock(), before + static_cast<float>(n) * 8.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepPace,
                         ::testing::Values(PaceCase{"Reserve62", 62, true, false},
                                           PaceCase{"Reserve63", 63, false, false},
                                           PaceCase{"Backlog437", 437, false, false},
                                           PaceCase{"Backlog438", 438, false, true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(Sweep, NeverDrawsMoreThanArrivedAndLogsTheOverDraw) {
    Make(60, 0, 100, 0, 1);
    AddSeconds(1, 50);
    EXPECT_EQ(Call(5000), 60);  // 300 due, 60 there
    ASSERT_EQ(env.app.events.size(), 1u);
    EXPECT_EQ(env.app.events[0].sType, "Error");
    EXPECT_EQ(env.app.events[0].sSource, "clsDrawWave.DrawWave");
    EXPECT_EQ(env.app.events[0].sMessage, "OverDraw, nDataRate=60, Len=60, nDrawCount=300");
    EXPECT_EQ(Call(1000), 0);  // nothing left
}

TEST_F(Sweep, GapsAfter255AndANewSegmentAfterThem) {
    Make(60, 0, 100, 0, 1);
    // 50, 50, 255, 80, 80 ... then the rest of the second missing.
    AddSamples({50, 50, 50, 255, 80, 80});
    EXPECT_EQ(Call(1000), 60);
    EXPECT_TRUE(Drawn(1));   // the segment of the first samples becomes visible with the second
    EXPECT_FALSE(Drawn(3));  // the gap column is only erased
    // The next valid sample starts a new segment (visible with its second sample, from column 4):
    // nothing joins column 3 to 4.
    EXPECT_TRUE(Drawn(4));
    for (int y = 11; y < 100; ++y) ASSERT_NE(pic->Image().pixelColor(3, y), QColor(0, 255, 0)) << y;
}

TEST_F(Sweep, AColumnOfSeveralSamplesShowsTheFarthestFromBase) {
    const uint8_t a[] = {140, 100};
    EXPECT_EQ(clsDrawWave::Peak(a, 2, 128), 100);
    const uint8_t b[] = {138, 118};  // a tie of 10: the first wins
    EXPECT_EQ(clsDrawWave::Peak(b, 2, 128), 138);
}

TEST_F(Sweep, WrapsAtTheWidthLessOneAndKeepsTheLastColumnErased) {
    Make(60, 0, 100, 0, 1, 200, true);
    AddSeconds(4, 50);
    int total = 0;
    for (int i = 0; i < 60 && total < 240; ++i) total += Call(100);
    EXPECT_GE(total, 199);
    // Columns 0..198 drawn once in the first pass, 199 never; the sweep has started again.
    EXPECT_LT(draw.X(), 199);
    for (int x = draw.X() + 2; x < 199; ++x) ASSERT_TRUE(Drawn(x)) << x;
    EXPECT_FALSE(Drawn(199));
}

// What a call changes in the picture reaches the screen: every changed pixel lies in the region
// the picture repaints next; and that region is the few columns drawn and the caption, not the
// pane, until the sweep wraps. Sweeps of lines and of filled columns, over a wrap.
TEST_F(Sweep, RepaintsWhatChangedAndLittleElse) {
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    };
    for (const bool fill : {false, true}) {
        Make(60, 0, 100, 0, 1, 200, fill);
        PaintLog log;
        pic->installEventFilter(&log);
        QCoreApplication::processEvents();
        AddSeconds(5, 50);
        AddSamples({20, 80, 255, 255, 60, 40});
        int narrow = 0;
        for (int i = 0; i < 40; ++i) {
            const QImage before = pic->Image().copy();
            const int x0 = draw.X();
            log.painted = QRegion();
            if (Call(100) == 0) continue;
            QCoreApplication::processEvents();
            const QImage& after = pic->Image();
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y)) {
                        ASSERT_TRUE(log.painted.contains(QPoint(x, y)))
                            << fill << " call " << i << " at " << x << "," << y;
                    }
                }
            }
            if (draw.X() > x0) {
                ++narrow;
                // Past the caption's blank (ten letters wide), the columns alone: one rectangle.
                if (x0 > 100) {
                    EXPECT_EQ(log.painted.rectCount(), 1) << fill << " call " << i;
                }
                long long area = 0;
                for (const QRect& r : log.painted) area += static_cast<long long>(r.width()) * r.height();
                EXPECT_LT(area, after.width() * after.height() / 4) << fill << " call " << i;
            }
        }
        EXPECT_GT(narrow, 20) << fill;
        // A resized picture starts blank: the next call paints the caption again.
        pic->resize(180, 100);
        QCoreApplication::processEvents();
        ASSERT_FALSE(CaptionShown());
        AddSeconds(1, 50);
        EXPECT_GT(Call(100), 0);
        EXPECT_TRUE(CaptionShown()) << fill;
        pic->removeEventFilter(&log);
        delete pic;
    }
}

TEST_F(Sweep, DebugOverlayShowsTheBacklogBar) {
    env.app.debug = 1;
    Make(60, 0, 100, 0, 1);
    AddSeconds(2, 50);
    EXPECT_GT(Call(1000), 0);
    const QImage& img = pic->Image();
    EXPECT_EQ(img.pixelColor(1, 3), QColor(0, 255, 0));  // a green bar of the backlog
    EXPECT_EQ(draw.DebugMax(), 120);
}

}  // namespace
}  // namespace panetest
