// The scoring report's arithmetic as tables: where the further values stand, the analysed section,
// the total, the automatic diagnosis and the scoring table's boxes.
#include <gtest/gtest.h>

#include "Viewer/analysis/forms/Rpt1Logic.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the free functions in rpt1 against hand-worked numbers, without opening the report form.
// Row tops, the analysed span, the total, the automatic text and the box rectangles are computed
// from plain arguments, so a table row pairs inputs with the expected result. The row positions
// also depend on the show flags in a clsRpt1Attr, which the loop sets before the call. Results
// that depend on language texts get those texts set first.
TEST(Rpt1Logic, FurtherValueRowsStackTheShownGroups) {
    testsupport::TestEnv env;
    clsRpt1Attr attr;
    const struct {
        int cervix, stv, dec, uc;
        // A hidden row takes no height, so its top equals that of the row after it. Row 0 follows
        // the cervix flag, row 1 STV, rows 2 to 4 the decelerations and rows 5 to 8 the
        // contractions.
        std::array<int, 9> tops;
    } cases[] = {
        // every group: 300 a row, 60 after cervix, STV and the decelerations
        {1, 1, 1, 1, {240, 600, 960, 1260, 1560, 1920, 2220, 2520, 2820}},
        // no cervix, no decelerations: STV first, contractions right after its gap
        {0, 1, 0, 1, {240, 240, 600, 600, 600, 600, 900, 1200, 1500}},
        {0, 0, 0, 0, {240, 240, 240, 240, 240, 240, 240, 240, 240}},
    };
    for (const auto& c : cases) {
        attr.nCervix = c.cervix;
        attr.nSTV = c.stv;
        attr.nDecStyle = c.dec;
        attr.nUC = c.uc;
        EXPECT_EQ(rpt1::ItemTops(240, attr), c.tops) << c.cervix << c.stv << c.dec << c.uc;
    }
}

TEST(Rpt1Logic, ItemsReadAndWriteTheirFields) {
    clsCTGExpInfo info;
    // The rows get different values so that two swapped fields would show; 12.5 is exact in a
    // float and survives the way back to double.
    for (int k = 0; k < rpt1::kItemRows; ++k) rpt1::SetItemValue(info, k, k == 1 ? 12.5 : k + 1);
    EXPECT_EQ(info.nCervix, 1);
    EXPECT_FLOAT_EQ(info.fSTVms, 12.5F);
    EXPECT_EQ(info.nEDCount, 3);
    EXPECT_EQ(info.nVDCount, 5);
    EXPECT_EQ(info.nUCInterval, 9);
    for (int k = 0; k < rpt1::kItemRows; ++k) EXPECT_DOUBLE_EQ(rpt1::ItemValue(info, k), k == 1 ? 12.5 : k + 1);
}

// from..to are the dots analysed, n their steps: 5 minutes of dots give 299 steps and are refused.
TEST(Rpt1Logic, TheAnalysedSectionEndsAtItsLastDotOrTheRecordings) {
    const struct {
        int32_t show, end, count;
        int32_t to, n;
        bool enough;
    } cases[] = {
        {0, 300, 1000, 299, 299, false}, {0, 301, 1000, 300, 300, true}, {60, 1260, 1000, 999, 939, true},
        {0, 1200, 300, 299, 299, false}, {0, 1200, 0, -1, -1, false},
    };
    for (const auto& c : cases) {
        // The last dot is the smaller of end and count, less one: 60 to 1260 with 1000 recorded
        // gives 999, and 999 - 60 = 939 steps.
        const rpt1::AnalysisSpan s = rpt1::SpanOf(c.show, c.end, c.count, 60);
        EXPECT_EQ(s.nFrom, c.show);
        EXPECT_EQ(s.nTo, c.to) << c.show << " " << c.end << " " << c.count;
        EXPECT_EQ(s.n, c.n);
        EXPECT_EQ(s.bEnough, c.enough);
    }
    EXPECT_EQ(rpt1::ChartEnd(120, 1200, 1), 1320);
    EXPECT_EQ(rpt1::ChartEnd(120, 1200, 2), 2520);
}

TEST(Rpt1Logic, TotalAndAutomaticDiagnosis) {
    EXPECT_EQ(rpt1::TotalGrade({"1", "", "2", "0"}), 3);
    // With no grade entered the total is -1, which keeps it apart from a real total of 0.
    EXPECT_EQ(rpt1::TotalGrade({"", ""}), -1);
    EXPECT_EQ(rpt1::TotalGrade({"0"}), 0);
    const struct {
        const char *style, *result, *total, *want;
    } cases[] = {
        {"NST", "Reactive", "8", "NST Reactive; 8 points"},
        {"NST", "Reactive", "", "NST Reactive"},
        {"", "", "8", "8 points"},
        {"OCT", "", "", "OCT"},
        {"", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rpt1::AutoFillText(c.style, c.result, c.total, " points"), c.want) << c.want;
    const testsupport::ScopedLang lang{{170, "Reactive"}, {174, "Unsatisfactory"}, {175, "Negative"}};
    EXPECT_EQ(rpt1::ExamResults("NST").size(), 5);
    EXPECT_EQ(rpt1::ExamResults("NST").front(), "Reactive");
    EXPECT_EQ(rpt1::ExamResults("NST").back(), "Unsatisfactory");
    EXPECT_EQ(rpt1::ExamResults("CST"), rpt1::ExamResults("OCT"));
    EXPECT_EQ(rpt1::ExamResults("CST").size(), 4);
    EXPECT_EQ(rpt1::ExamResults("CST").front(), "Negative");
    EXPECT_TRUE(rpt1::ExamResults("other").isEmpty());
    EXPECT_EQ(rpt1::ItemLabel(1), QStringLiteral("[ms]"));  // its text is not set here
}

TEST(Rpt1Logic, ScoringTableBoxesSitInTheirRows) {
    // Five items and a heading share the height: 600 / 6 = 100. Column 4 is 170 wide, so its box
    // is inset by 17 and centred in row 1 at 100 + (100 - 20) / 2 = 140.
    const rpt1::GradeLayout g = rpt1::GradeTableLayout(1000, 600, 5, 20);
    EXPECT_DOUBLE_EQ(g.fRowHeight, 100);
    EXPECT_DOUBLE_EQ(g.colLeft[4], 730);
    EXPECT_DOUBLE_EQ(g.colLeft[5], 900);
    ASSERT_EQ(g.resultBox.size(), 5U);
    EXPECT_EQ(g.resultBox[0], QRectF(747, 140, 136, 20));
    EXPECT_EQ(g.gradeBox[4], QRectF(910, 540, 80, 20));
}

}  // namespace
