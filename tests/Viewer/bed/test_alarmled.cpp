// The bed indicator: patterns by link state and level, blink phases on whole multiples of 500 ms
// after the common start, level 2 in step across beds, and the wrap of the tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Viewer/bed/clsAlarmLED.h"

namespace {

// Holds just the last colour written to each side, so a test sees the final state and not how
// often it was painted; -1 marks a side that has not been written yet.
struct FakeButton final : LEDControl {
    void SetBackColor(int32_t n) override { back = n; }
    void SetForeColor(int32_t n) override { fore = n; }
    int32_t back = -1;
    int32_t fore = -1;
};

// Runs the indicator on 100 ms ticks from nStart and records the picture at each whole 500 ms.
std::vector<int32_t> Pictures(clsAlarmLED& led, int32_t nStart, int nHalfSeconds) {
    // The result has nHalfSeconds + 1 entries: the picture straight after TaskInit, then one per
    // half second. With 8 half seconds that is 40 calls of TaskRun and 9 pictures.
    std::vector<int32_t> out;
    led.TaskInit(nStart);
    out.push_back(led.nAlarmPicID);
    for (int t = 100; t <= nHalfSeconds * 500; t += 100) {
        // The tick is kept to 16 bits as the indicator will see it. Starting at 65000, t = 500
        // gives 65500 and t = 600 gives 65600 & 0xFFFF = 64, so the wrap falls inside the second
        // half second.
        led.TaskRun((nStart + t) & 0xFFFF);
        // The picture is read after TaskRun at the same tick, so a change due exactly at 500 ms
        // must already show in the second entry, as the 505 of Level3 does.
        if (t % 500 == 0) out.push_back(led.nAlarmPicID);
    }
    return out;
}

// nBack and nFore are compared only once, straight after TaskInit, so they describe the phase a
// pattern starts with. The pictures list needs nine entries to match the runs of eight half
// seconds.
struct PatternCase {
    const char* name;
    bool bLinked;
    int32_t nLevel;
    int32_t nBack;
    int32_t nFore;
    std::vector<int32_t> pictures;  // every 500 ms from the start
};

class LEDPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(LEDPattern, ShowsTheLevelsPattern) {
    const PatternCase& c = GetParam();
    FakeButton button;
    clsAlarmLED led;
    led.SetDevLED(&button);
    led.bLinked = c.bLinked;
    led.nLevel = c.nLevel;
    led.TaskInit(0);
    EXPECT_EQ(button.back, c.nBack);
    EXPECT_EQ(button.fore, c.nFore);
    // Across the wrap of the tick the phases keep their lengths.
    clsAlarmLED wrapped;
    // No button is attached to this indicator, so its run also covers painting without one; only
    // nAlarmPicID is compared.
    wrapped.bLinked = c.bLinked;
    wrapped.nLevel = c.nLevel;
    // Pictures calls TaskInit again, which restarts the pattern at tick 0 after the colour check
    // above.
    EXPECT_EQ(Pictures(led, 0, 8), c.pictures);
    EXPECT_EQ(Pictures(wrapped, 65000, 8), c.pictures);
}

// Unlinked carries level 3 yet expects a steady 504: a lost link outranks the level. Level2
// changes every 1000 ms, hence pairs of equal pictures, while Level3 changes every 500 ms and
// alternates at each entry.
INSTANTIATE_TEST_SUITE_P(Indicator, LEDPattern,
                         ::testing::Values(PatternCase{"Unlinked",
                                                       false,
                                                       3,
                                                       clsAlarmLED::kBlack,
                                                       clsAlarmLED::kWhite,
                                                       {504, 504, 504, 504, 504, 504, 504, 504, 504}},
                                           PatternCase{"Level0",
                                                       true,
                                                       0,
                                                       clsAlarmLED::kGreen,
                                                       clsAlarmLED::kBlack,
                                                       {503, 503, 503, 503, 503, 503, 503, 503, 503}},
                                           PatternCase{"Level1",
                                                       true,
                                                       1,
                                                       clsAlarmLED::kYellow,
                                                       clsAlarmLED::kBlack,
                                                       {502, 502, 502, 502, 502, 502, 502, 502, 502}},
                                           PatternCase{"Level2",
                                                       true,
                                                       2,
                                                       clsAlarmLED::kYellow,
                                                       clsAlarmLED::kBlack,
                                                       {502, 502, 505, 505, 502, 502, 505, 505, 502}},
                                           PatternCase{"Level3",
                                                       true,
                                                       3,
                                                       clsAlarmLED::kRed,
                                                       clsAlarmLED::kBlack,
                                                       {501, 505, 501, 505, 501, 505, 501, 505, 501}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(Indicator, OffPhaseIsBlackWithWhiteText) {
    FakeButton button;
    clsAlarmLED led;
    led.SetDevLED(&button);
    led.bLinked = true;
    led.nLevel = 3;
    led.TaskInit(0);
    led.TaskRun(500);
    EXPECT_EQ(button.back, clsAlarmLED::kBlack);
    EXPECT_EQ(button.fore, clsAlarmLED::kWhite);
    EXPECT_EQ(led.nAlarmPicID, 505);
}

TEST(Indicator, EnteringLevelTwoMidCycleWaitsToBlinkInStep) {
    clsAlarmLED early, late;
    for (clsAlarmLED* l : {&early, &late}) {
        l->bLinked = true;
        l->nLevel = 2;
    }
    // Overrides the level 2 set in the loop, so this bed starts steady and joins the blinking
    // later.
    late.nLevel = 1;
    early.TaskInit(0);
    late.TaskInit(0);
    std::string seen;
    for (int t = 100; t <= 4000; t += 100) {
        // The level changes before TaskRun of the same tick. A cycle counted from this entry would
        // go dark only at 1300 and still show 502 at 1000; the expected 505 there proves that the
        // phase comes from the common start.
        if (t == 300) late.nLevel = 2;
        early.TaskRun(t);
        late.TaskRun(t);
        if (t % 500 == 0) {
            seen += std::to_string(late.nAlarmPicID) + ' ';
            if (t >= 2000) {
                EXPECT_EQ(late.nAlarmPicID, early.nAlarmPicID) << t;
            }
        }
    }
    // Yellow steady until 1000, off 1000..2000, then on with the other bed.
    EXPECT_EQ(seen, "502 505 505 502 502 505 505 502 ");
}

TEST(Indicator, UnknownLevelOnlyTurnsTheTextBlack) {
    FakeButton button;
    clsAlarmLED led;
    led.SetDevLED(&button);
    led.bLinked = false;
    led.TaskInit(0);
    // The unlinked start has left a black back, white text and picture 504. Level 4 has no
    // pattern, so back and picture must survive from that state and only the text colour may
    // change.
    led.bLinked = true;
    led.nLevel = 4;
    led.TaskRun(1000);
    EXPECT_EQ(button.back, clsAlarmLED::kBlack);
    EXPECT_EQ(button.fore, clsAlarmLED::kBlack);
    EXPECT_EQ(led.nAlarmPicID, 504);
}

}  // namespace
