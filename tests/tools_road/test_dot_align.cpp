// The mapping of recorded dots onto the seconds of the recording that the whole-road checks rest on:
// a faithful run, a second recorded twice, a second left out, and dots that are no run at all.
#include <gtest/gtest.h>

#include "tests/support/DotAlign.h"

namespace {

using testsupport::AlignDots;
using testsupport::RealCtg;

// Channels whose dot i holds FHR1 fhr[i], FHR2 255 and UA i.
RealCtg Channels(const std::vector<int>& fhr, const std::vector<int>& ua) {
    RealCtg c;
    for (size_t i = 0; i < fhr.size(); ++i) {
        c.fhr1.append(static_cast<char>(fhr[i]));
        c.fhr2.append(static_cast<char>(255));
        c.ua.append(static_cast<char>(ua[i]));
    }
    return c;
}

// A recording of 20 seconds: heart rate 140 throughout (as real ones often hold it), UA counting up.
RealCtg Recording() {
    std::vector<int> fhr(20, 140), ua;
    for (int i = 0; i < 20; ++i) ua.push_back(10 + i);
    return Channels(fhr, ua);
}

// The recorded dots as rows of the recording.
RealCtg DotsOfRows(const std::vector<int>& rows) {
    std::vector<int> fhr, ua;
    for (int r : rows) {
        fhr.push_back(140);
        ua.push_back(10 + r);
    }
    return Channels(fhr, ua);
}

struct Case {
    const char* name;
    std::vector<int> rows;  // the rows the dots hold
    int nFirstRow;          // the earliest row allowed
    bool bMatched;
    int nRepeats, nSkips;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

class DotAlign : public ::testing::TestWithParam<Case> {};

TEST_P(DotAlign, MapsEachDotOntoItsSecond) {
    const Case& c = GetParam();
    const RealCtg dots = DotsOfRows(c.rows);
    const auto a = AlignDots(Recording(), c.nFirstRow, 19, dots, 0, static_cast<int>(c.rows.size()));
    EXPECT_EQ(a.bMatched, c.bMatched) << a.sWhy.toStdString();
    if (!c.bMatched) {
        EXPECT_FALSE(a.sWhy.isEmpty());
        return;
    }
    EXPECT_EQ(a.rows, c.rows);
    EXPECT_EQ(a.nRepeats, c.nRepeats);
    EXPECT_EQ(a.nSkips, c.nSkips);
}

INSTANTIATE_TEST_SUITE_P(Runs, DotAlign,
                         ::testing::Values(Case{"Faithful", {3, 4, 5, 6, 7}, 0, true, 0, 0},
                                           Case{"ASecondTwice", {3, 4, 4, 5, 6}, 0, true, 1, 0},
                                           Case{"ASecondLeftOut", {3, 4, 6, 7}, 0, true, 0, 1},
                                           Case{"TwoSecondsLeftOutInARow", {3, 4, 7, 8}, 0, false, 0, 0},
                                           Case{"BackwardsInTime", {5, 4, 3}, 0, false, 0, 0},
                                           Case{"BeforeTheEarliestRow", {1, 2, 3}, 2, false, 0, 0}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(DotAlignValues, ADotOfOtherValuesIsNamed) {
    RealCtg dots = DotsOfRows({3, 4, 5, 6});
    dots.fhr1[2] = static_cast<char>(141);
    const auto a = AlignDots(Recording(), 0, 19, dots, 0, 4);
    EXPECT_FALSE(a.bMatched);
    EXPECT_TRUE(a.sWhy.contains(QStringLiteral("dot 2 (141/255/15)"))) << a.sWhy.toStdString();
    // A part of the dots can still be compared on its own.
    EXPECT_TRUE(AlignDots(Recording(), 0, 19, dots, 3, 1).bMatched);
    EXPECT_TRUE(testsupport::NullDots(Channels({255, 255}, {255, 255}), 0, 2));
    EXPECT_FALSE(testsupport::NullDots(dots, 0, 1));
}

}  // namespace
