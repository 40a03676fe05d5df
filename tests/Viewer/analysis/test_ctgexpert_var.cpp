// Variability, fetal-movement accelerations, the scoring step, the work-trace copies and the
// centre and median helpers.
#include <gtest/gtest.h>

#include <ostream>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/recording/clsEventList.h"
#include "common/vb/Date.h"
#include "tests/Viewer/analysis/AnalysisFixture.h"
#include "tests/support/FakeClock.h"

namespace {

using analysistest::AnalyserTest;
using analysistest::Span;

// 145 and 135 in turns of ten dots: the one-minute mean is 140 throughout and a rise starts at
// every 145 stretch from dot 40 on.
Span SquareWave(int n) {
    Span s(n);
    for (int i = 0; i < n; ++i) s.fhr[static_cast<size_t>(i)] = (i / 10) % 2 == 0 ? 145 : 135;
    return s;
}

TEST_F(AnalyserTest, ConstantRateHasNoVariability) {
    Span s(300);
    ASSERT_EQ(Run(s), 0);
    const clsCTGExpInfo& r = x->CTGExpInfo;
    EXPECT_EQ(r.nLTVFreq, 0);
    EXPECT_EQ(r.nLTVRange, 0);
    EXPECT_EQ(r.nVAStart, -1);
    EXPECT_FLOAT_EQ(r.fSTVbpm, 0.0F);
    EXPECT_FLOAT_EQ(r.fSTVms, 0.0F);
    std::vector<uint8_t> w(300);
    ASSERT_TRUE(x->GetFHRTrace(w, 300));
    EXPECT_EQ(w[29], 255);  // the first and last half minute have no mean
    EXPECT_EQ(w[30], 140);
    EXPECT_EQ(w[269], 140);
    EXPECT_EQ(w[270], 255);
}

TEST_F(AnalyserTest, StepIsOneRiseAndOneBeatToBeatChange) {
    Span s(300);
    s.Fhr(0, 149, 130).Fhr(150, 299, 150);
    ASSERT_EQ(Run(s), 0);
    const clsCTGExpInfo& r = x->CTGExpInfo;
    // A single rise has no later one within its minute: no window.
    EXPECT_EQ(r.nLTVFreq, 0);
    EXPECT_EQ(r.nLTVRange, 0);
    EXPECT_EQ(r.nVAStart, -1);
    // 79 usable sample points (dot 0 never is): 78 changes, one of them 130 -> 150 at dots 146, 150.
    EXPECT_FLOAT_EQ(r.fSTVbpm, 20.0F / 78);
    EXPECT_NEAR(r.fSTVms, (60000.0 / 130 - 400.0) / 78, 1e-4);
}

TEST_F(AnalyserTest, OscillationGivesFrequencyAndAmplitudeOfItsLiveliestMinute) {
    Span s = SquareWave(300);
    ASSERT_EQ(Run(s), 0);
    const clsCTGExpInfo& r = x->CTGExpInfo;
    EXPECT_EQ(r.nVAStart, 40);
    EXPECT_EQ(r.nLTVFreq, 2);  // rises at 60 and 80 follow the one at 40 within a minute
    EXPECT_EQ(r.nLTVRange, 10);

    // Analysed again without a reset of the record, a span without a window shows none.
    Span flat(300);
    ASSERT_EQ(Run(flat), 0);
    EXPECT_EQ(r.nVAStart, -1);
    EXPECT_EQ(r.nLTVRange, 0);
}

struct GapCase {
    int gap;  // a 255 dot, or -1
    int32_t nVAStart, nLTVFreq;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << "gap at " << c.gap;
}

class RiseGapTest : public AnalyserTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(RiseGapTest, RiseRunningIntoAGapIsNotCounted) {
    Span s(300);
    s.Fhr(100, 104, 150).Fhr(120, 124, 150).Fhr(140, 144, 150);
    if (GetParam().gap >= 0) s.fhr[static_cast<size_t>(GetParam().gap)] = 255;
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(x->CTGExpInfo.nVAStart, GetParam().nVAStart);
    EXPECT_EQ(x->CTGExpInfo.nLTVFreq, GetParam().nLTVFreq);
}

// Three rises within a minute; a gap right after the first one's top spoils it.
INSTANTIATE_TEST_SUITE_P(Gaps, RiseGapTest, ::testing::Values(GapCase{-1, 100, 2}, GapCase{105, 120, 1}));

struct StvCase {
    int dot;  // the one dot at 141 in a span of 140
    float bpm;
};

void PrintTo(const StvCase& c, std::ostream* os) {
    *os << "141 at dot " << c.dot;
}

class StvPositionTest : public AnalyserTest, public ::testing::WithParamInterface<StvCase> {};

TEST_P(StvPositionTest, SampledEveryThreeAndThreeQuarterSeconds) {
    Span s(120);
    s.fhr[static_cast<size_t>(GetParam().dot)] = 141;
    ASSERT_EQ(Run(s), 0);
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fSTVbpm, GetParam().bpm);
}

// Sample points 0, 4, 8, 11, 15, 19, 22, 26, ...: 31 usable ones, 30 changes. Dot 4 is the
// first usable sample and changes only once.
INSTANTIATE_TEST_SUITE_P(Positions, StvPositionTest,
                         ::testing::Values(StvCase{4, 1.0F / 30}, StvCase{8, 2.0F / 30},
                                           StvCase{11, 2.0F / 30}, StvCase{22, 2.0F / 30}, StvCase{10, 0.0F},
                                           StvCase{12, 0.0F}, StvCase{23, 0.0F}));

TEST_F(AnalyserTest, BeatToBeatChangeInMillisecondsAndBpm) {
    Span s(120);
    s.Fhr(0, 13, 120).Fhr(14, 119, 150);  // sample points 11 and 15
    ASSERT_EQ(Run(s), 0);
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fSTVbpm, 30.0F / 30);
    EXPECT_NEAR(x->CTGExpInfo.fSTVms, 100.0 / 30, 1e-4);
}

// Marks of a recording whose span starts at dot 1000: movements (id 2) at 1100 and 1400 inside,
// others outside or of another kind.
clsEventList Marks() {
    clsEventList e(16);
    e.AddData(clsEventList::kMarkFetalMovement, 45000.0, 900, QString());
    e.AddData(clsEventList::kMarkFetalMovement, 45000.0, 1100, QString());
    e.AddData(clsEventList::kMarkText, 45000.0, 1200, QString());
    e.AddData(clsEventList::kMarkFetalMovement, 45000.0, 1400, QString());
    e.AddData(clsEventList::kMarkFetalMovement, 45000.0, 1700, QString());
    return e;
}

TEST_F(AnalyserTest, MovementAccelerationsAreAveragedOverEveryMark) {
    const testsupport::FakeClock clock;
    ASSERT_EQ(x->GetFMovInfo(Marks(), 1000, 1599), 2);
    x->SetGradeStandard(3);
    Span s(600);
    s.Fhr(110, 129, 160);  // 10 dots after the first mark: 20 dots, 20 bpm
    s.Fhr(440, 459, 160);  // 40 after the second: too late for it
    ASSERT_EQ(Run(s), 0);
    const clsCTGExpInfo& r = x->CTGExpInfo;
    EXPECT_EQ(r.nFMovCount, 2);
    EXPECT_EQ(r.GetResult(2), "10");  // mean duration over both marks
    EXPECT_EQ(r.GetResult(3), "10");  // mean height
    EXPECT_EQ(r.GetResult(4), "2");
    EXPECT_EQ(r.GetGrade(2), 1);
    EXPECT_EQ(r.GetGrade(3), 1);
    EXPECT_EQ(r.GetGrade(4), 1);
    EXPECT_EQ(r.GetResult(0), "140");
    EXPECT_EQ(r.GetGrade(0), 2);
    EXPECT_EQ(r.GetResult(5), "");  // five items: the sixth stays empty
    EXPECT_EQ(r.GetGrade(5), 0);
    EXPECT_EQ(r.nTotalGrade, r.GetGrade(0) + r.GetGrade(1) + 3);
    EXPECT_NEAR(r.tDoGrade, vb::FromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), 1e-7);
    EXPECT_EQ(x->GetGradeItem(4, 2), "10");
}

TEST_F(AnalyserTest, NoMovementMarksScoreNothingOnTheirItems) {
    ASSERT_EQ(x->GetFMovInfo(clsEventList(4), 0, 599), 0);
    x->SetGradeStandard(3);
    Span s(600);
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(x->CTGExpInfo.GetResult(2), "0");
    EXPECT_EQ(x->CTGExpInfo.GetGrade(2), 0);
    EXPECT_EQ(x->CTGExpInfo.GetGrade(4), 0);
}

TEST_F(AnalyserTest, MarkNearTheEndSearchesOnlyInsideTheSpan) {
    clsEventList e(4);
    e.AddData(clsEventList::kMarkFetalMovement, 45000.0, 595, QString());
    ASSERT_EQ(x->GetFMovInfo(e, 0, 599), 1);
    x->SetGradeStandard(3);
    Span flat(600);
    ASSERT_EQ(Run(flat), 0);
    EXPECT_EQ(x->CTGExpInfo.GetResult(2), "0");
    Span s(600);
    s.Fhr(590, 599, 160);
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(x->CTGExpInfo.GetResult(2), "4");  // dots 595..598: the last dot is never usable
}

TEST_F(AnalyserTest, KrebsFillsAllSixItems) {
    x->SetGradeStandard(0);
    ASSERT_EQ(x->GetFMovInfo(Marks(), 1000, 1599), 2);
    Span s(600);
    s.Fhr(100, 130, 160);
    ASSERT_EQ(Run(s), 0);
    const clsCTGExpInfo& r = x->CTGExpInfo;
    const char* results[] = {"140", "0", "0", "1", "0", "2"};
    const int32_t grades[] = {2, 0, 0, 1, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.GetResult(i), results[i]) << i;
        EXPECT_EQ(r.GetGrade(i), grades[i]) << i;
    }
    EXPECT_EQ(r.nTotalGrade, 6);
}

TEST_F(AnalyserTest, TraceCopiesNeedAnAnalysisAndRoom) {
    std::vector<uint8_t> buf(200);
    EXPECT_FALSE(x->GetFHRTrace(buf, 10));
    Span s(120);
    ASSERT_EQ(Run(s), 0);
    EXPECT_TRUE(x->GetFHRTrace(buf, 120));
    EXPECT_FALSE(x->GetFHRTrace(buf, 121));
    EXPECT_FALSE(x->GetUATrace(std::span<uint8_t>(buf).first(50), 60));
    EXPECT_FALSE(x->GetUATrace(buf, -1));
}

TEST(CTGExpertHelpers, CentroidRefinesAroundTheFirstCentre) {
    const std::vector<uint8_t> b = {100, 100, 100, 140, 140, 140, 140, 140, 200, 255};
    // First centre of 0..254: 1200 / 9 = 133; then 123..143 holds only the 140s.
    EXPECT_EQ(clsCTGExpert::GetCentroid(b, 0, 9, 0, 254), 140);
    const std::vector<uint8_t> none(8, 255);
    EXPECT_EQ(clsCTGExpert::GetCentroid(none, 0, 7, 30, 240), 255);
    EXPECT_EQ(clsCTGExpert::GetCentroid(b, 3, 400, 0, 254), 140);  // 900 / 6 = 150, then 140..160
}

TEST(CTGExpertHelpers, SortBufReturnsTheMedianPosition) {
    struct {
        std::vector<uint8_t> in;
        uint8_t median;
    } const cases[] = {
        {{4, 3, 2, 1}, 3}, {{6, 5, 4, 3, 2, 1}, 3}, {{8, 1, 7, 2, 6, 3, 5, 4}, 5}, {{9}, 9}, {{}, 255}};
    for (const auto& c : cases) {
        std::vector<uint8_t> b = c.in;
        EXPECT_EQ(clsCTGExpert::SortBuf(b, static_cast<int32_t>(b.size())), c.median);
        EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
    }
    std::vector<uint8_t> b = {3, 2, 1};
    EXPECT_EQ(clsCTGExpert::SortBuf(b, 99), 2);  // a count beyond the buffer is cut to it
}

}  // namespace
