// The four scoring standards: their grade rules at the thresholds, their tables and their ini.
#include <gtest/gtest.h>

#include <memory>

#include "Viewer/analysis/clsGradeStd.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// Every standard graded on the two items they share, the others held at neutral values.
int32_t GradeShared(int nStandard, int32_t b, int32_t r, int item) {
    // Reads through the base class, so one lambda serves all four standards; only the baseline and
    // amplitude grades are common to them.
    auto pick = [item](const clsGradeStd& s) { return item == 0 ? s.nFHRBaselineGrade : s.nLTVRangeGrade; };
    // Each standard's Grade takes its own argument list, so every case fills the remaining items
    // with zeros. Any number other than 0, 1 or 2 lands on the NST standard.
    switch (nStandard) {
        case 0: {
            clsStdKREBS s;
            s.Grade(b, r, 0, 0, 0, 0);
            return pick(s);
        }
        case 1: {
            clsStdFischer s;
            s.Grade(b, r, 0, 0, 0, 0, 0);
            return pick(s);
        }
        case 2: {
            clsStdFischerEx s;
            s.Grade(b, r, 0, 0, 0, 0);
            return pick(s);
        }
        default: {
            clsStdNST s;
            s.Grade(b, r, 0, 0, 0);
            return pick(s);
        }
    }
}

struct SharedCase {
    int standard;
    int item;  // 0 baseline, 1 LTV amplitude
    int32_t value;
    int32_t grade;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SharedCase.
void PrintTo(const SharedCase& c, std::ostream* os) {
    *os << "standard " << c.standard << (c.item == 0 ? " baseline " : " amplitude ") << c.value;
}

class SharedItemTest : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedItemTest, GradesAtTheDefaultThresholds) {
    const SharedCase& c = GetParam();
    // The item not under test stays inside its full-score band. A row of item 1 with value 26 is
    // graded as Grade(140, 26, ...).
    const int32_t b = c.item == 0 ? c.value : 140, r = c.item == 1 ? c.value : 15;
    EXPECT_EQ(GradeShared(c.standard, b, r, c.item), c.grade);
}

std::vector<SharedCase> SharedCases() {
    std::vector<SharedCase> v;
    // The pairs straddle each limit from both sides: 2 in the middle band, 1 in the bands beside
    // it, 0 beyond them.
    const std::pair<int32_t, int32_t> baseline[] = {{99, 0},  {100, 1}, {119, 1}, {120, 2},
                                                    {160, 2}, {161, 1}, {180, 1}, {181, 0}};
    for (int s = 0; s < 4; ++s)
        for (const auto& [value, grade] : baseline) v.push_back({s, 0, value, grade});
    // Run against standard 1 only. Too large an amplitude drops to 1, not to 0 as too small a one
    // does.
    const std::pair<int32_t, int32_t> range[] = {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {25, 2}, {26, 1}};
    for (const auto& [value, grade] : range) v.push_back({1, 1, value, grade});
    // Standard 2 has a wider top band, so 30 still scores 2 where standard 1 already gives 1 at
    // 26.
    v.push_back({2, 1, 30, 2});
    v.push_back({2, 1, 31, 1});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Standards, SharedItemTest, ::testing::ValuesIn(SharedCases()));

TEST(GradeStd, KrebsCountsScoreAtTheirLimits) {
    clsStdKREBS s;
    // Decelerations score in reverse: none gives 2, one or two give 1, three give 0.
    struct {
        int32_t acc, dec, fmov, accGrade, decGrade, fmovGrade;
    } const cases[] = {{0, 0, 0, 0, 2, 0}, {4, 2, 4, 1, 1, 1}, {5, 3, 5, 2, 0, 2}, {1, 1, 1, 1, 1, 1}};
    for (const auto& c : cases) {
        s.Grade(140, 15, 7, c.acc, c.dec, c.fmov);
        EXPECT_EQ(s.nAccCountGrade, c.accGrade) << c.acc;
        EXPECT_EQ(s.nDecCountGrade, c.decGrade) << c.dec;
        EXPECT_EQ(s.nFMovCountGrade, c.fmovGrade) << c.fmov;
        // The three fixed 2s come from baseline 140, amplitude 15 and frequency 7. The row {5, 3,
        // 5} thus totals 6 + 2 + 0 + 2 = 10.
        EXPECT_EQ(s.nTotalGrade, 2 + 2 + 2 + c.accGrade + c.decGrade + c.fmovGrade);
    }
    // A count no rule covers (a record never counted) keeps the grade it had.
    s.Grade(140, 15, 7, -1, -1, -1);
    // These 1s are left over from the last row of the table, so that row must stay last and the
    // same object must be reused.
    EXPECT_EQ(s.nAccCountGrade, 1);
    EXPECT_EQ(s.nDecCountGrade, 1);
}

TEST(GradeStd, FrequencyAndNstItemsScoreAtTheirLimits) {
    clsStdKREBS k;  // F0 3, F1 7
    const std::pair<int32_t, int32_t> freq[] = {{2, 0}, {3, 1}, {6, 1}, {7, 2}};
    for (const auto& [f, g] : freq) {
        k.Grade(140, 15, f, 5, 0, 5);
        EXPECT_EQ(k.nLTVFreqGrade, g) << f;
    }
    clsStdNST n;  // K and H: 10, 15; M0 3
    const std::pair<int32_t, int32_t> minRule[] = {{9, 0}, {10, 1}, {14, 1}, {15, 2}};
    for (const auto& [v, g] : minRule) {
        // Duration and height share their limits, so one value is passed for both.
        n.Grade(140, 15, v, v, 3);
        EXPECT_EQ(n.nFMAccKeepGrade, g) << v;
        EXPECT_EQ(n.nFMAccHeightGrade, g) << v;
    }
    // Three movements already earn 2 here, while the Krebs standard needs five.
    const std::pair<int32_t, int32_t> fmov[] = {{0, 0}, {2, 1}, {3, 2}};
    for (const auto& [m, g] : fmov) {
        n.Grade(140, 15, 15, 15, m);
        EXPECT_EQ(n.nFMovCountGrade, g) << m;
    }
}

struct MaskCase {
    int32_t mask;
    int32_t fischerAcc, fischerDec, fischerExDec;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "mask " << c.mask;
}

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, ClassMasksScoreAccelerationsAndDecelerations) {
    const MaskCase& c = GetParam();
    clsStdFischer f;
    // One mask goes in as both acceleration and deceleration classes; each side scores only the
    // bits it knows.
    f.Grade(140, 15, 7, c.mask, c.mask, 1, 1);
    EXPECT_EQ(f.nAccStyleGrade, c.fischerAcc);
    EXPECT_EQ(f.nDecStyleGrade, c.fischerDec);
    // This standard takes the mask for decelerations only, hence no expected acceleration grade
    // for it in MaskCase.
    clsStdFischerEx e;
    e.Grade(140, 15, 7, 5, c.mask, 1);
    EXPECT_EQ(e.nDecStyleGrade, c.fischerExDec);
}

// With several bits set, the best acceleration class decides but the worst deceleration class
// does. 32 | 16 scores 2 for accelerations although 16 alone gives 1; 128 | 64 scores 0 for
// Fischer decelerations although 64 alone gives 1.
INSTANTIATE_TEST_SUITE_P(Classes, MaskTest,
                         ::testing::Values(MaskCase{0, 0, 2, 2}, MaskCase{32 | 16, 2, 2, 2},
                                           MaskCase{16, 1, 2, 2}, MaskCase{128 | 64, 0, 0, 0},
                                           MaskCase{64, 0, 1, 2}, MaskCase{512, 0, 1, 1},
                                           MaskCase{1024, 0, 0, 1}, MaskCase{32 | 512 | 64, 2, 1, 1}));

TEST(GradeStd, TableTextsAtTheDefaults) {
    const testsupport::ScopedLang lang(
        {{186, "Baseline"}, {190, "Decelerations"}, {191, "LD"}, {193, "None"}});
    testsupport::TestEnv env;
    clsStdKREBS k;
    // The test never writes this file, so the built-in limits stay in force.
    k.Init(env.ProgramDir() + "/none.cfg");
    struct {
        int col, row;
        // Column 0 names the item and columns 1 to 3 show what earns grade 0, 1 and 2. Two
        // separate bands in one cell are joined by "@" or a comma.
        const char* text;
    } const cells[] = {{0, 0, "Baseline"},  {1, 0, "< 100 , > 180"}, {2, 0, "100 - 119@161 - 180"},
                       {3, 0, "120 - 160"}, {1, 1, "0 - 4"},         {2, 1, "5 - 9 , > 25"},
                       {3, 1, "10 - 25"},   {1, 2, "0 - 2"},         {3, 3, "> 4"},
                       {1, 4, "> 2"},       {2, 4, "1 - 2"},         {3, 4, "0"},
                       {2, 5, "1 - 4"}};
    for (const auto& c : cells) EXPECT_EQ(k.Cell(c.col, c.row), c.text) << c.col << "," << c.row;

    clsStdFischer f;
    f.Init(env.ProgramDir() + "/none.cfg");
    EXPECT_EQ(f.Cell(0, 4), "Decelerations");
    EXPECT_EQ(f.Cell(1, 4), "LD");
    EXPECT_EQ(f.Cell(3, 4), "None");
    // Five items at 2 each make 10. The trailing 3 and 0 are the counts shown in the table and add
    // nothing to the total.
    EXPECT_EQ(f.Grade(130, 12, 8, 32, 32, 3, 0), 10);
    // Indexed by column, then row: column 4 holds the graded value and column 5 its grade, so
    // Grade has to run first.
    clsGradeStd::GradeTable t;
    f.GetGradeBuf(t);
    EXPECT_EQ(t[4][3], "3");  // accelerations by class, their count shown
    EXPECT_EQ(t[5][3], "2");
    EXPECT_EQ(t[4][4], "0");
    // Fischer scores five items, which leaves the sixth row blank in every column.
    for (int c = 0; c < clsGradeStd::kCols; ++c) EXPECT_TRUE(t[c][5].isEmpty()) << c;
}

TEST(GradeStd, InitReadsTheStandardsOwnSection) {
    testsupport::TestEnv env;
    // Both sections set nFHRBaseline0, to 90 and 50, so reading the wrong one would show.
    const QString cfg = env.WriteProgramFile("std.cfg",
                                             "[Fischer]\nnFHRBaseline0=90\nnLTVFreq1=9.5\n"
                                             "nLTVRange1=abc\n[KREBS]\nnFHRBaseline0=50\n");
    clsStdFischer f;
    f.Init(cfg);
    EXPECT_EQ(f.nFHRBaseline0, 90);
    EXPECT_EQ(f.nLTVFreq1, 10);  // 9.5 to the even neighbour
    EXPECT_EQ(f.nLTVRange1, 0);  // no leading number
    // A key absent from the section keeps its default.
    EXPECT_EQ(f.nFHRBaseline1, 120);
    EXPECT_EQ(f.Cell(1, 0), "< 90 , > 180");
    // No section of its own exists in this file, and the [Fischer] one must not leak in: the
    // baseline limit stays 100, not 90.
    clsStdFischerEx e;
    e.Init(cfg);
    EXPECT_EQ(e.nFHRBaseline0, 100);
    // The limit is the first value past the top band, which is why 30 scores 2 and 31 scores 1
    // above.
    EXPECT_EQ(e.nLTVRange2, 31);
}

}  // namespace
