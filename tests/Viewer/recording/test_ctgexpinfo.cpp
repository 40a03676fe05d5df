// The analysis result record and the peak list.
#include <gtest/gtest.h>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TestEnv.h"

namespace {

// One stored text for the grade standard setting and the number a new record must hold for it. A
// null pointer leaves the key unwritten, which is a different case from storing an empty text.
struct StandardCase {
    const char* stored;  // nullptr: key absent
    int32_t expected;
};

class GradeStandardTest : public ::testing::TestWithParam<StandardCase> {};

// The setting is written before the record is constructed, because nothing else is called on the
// record and construction alone must pick the value up.
TEST_P(GradeStandardTest, ResetTakesTheConfiguredStandardClamped) {
    testsupport::TestEnv env;
    if (GetParam().stored)
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("CTGExper"),
                                 QStringLiteral("nGradeStandard"), QString::fromLatin1(GetParam().stored));
    clsCTGExpInfo r;
    EXPECT_EQ(r.nGradeStandard, GetParam().expected);
}

// The accepted range is 0 to 3, and an absent key gives 2. So "7" is pulled down to 3 and "-2" up
// to 0, while "1abc" counts by its leading digits as 1.
INSTANTIATE_TEST_SUITE_P(Settings, GradeStandardTest,
                         ::testing::Values(StandardCase{nullptr, 2}, StandardCase{"0", 0},
                                           StandardCase{"3", 3}, StandardCase{"7", 3}, StandardCase{"-2", 0},
                                           StandardCase{"1abc", 1}));

TEST(CTGExpInfo, ResetPutsTheNoResultState) {
    testsupport::TestEnv env;
    clsCTGExpInfo r;
    r.nAccCount = 4;
    r.fSTVms = 6.5F;
    r.sExamStyle = QStringLiteral("NST");
    r.tDoGrade = 45000.5;
    // These must succeed, otherwise the empty result and the grade of -1 checked after Reset would
    // prove nothing.
    ASSERT_TRUE(r.SetResult(5, QStringLiteral("x")));
    ASSERT_TRUE(r.SetGrade(0, 2));
    r.Reset();
    EXPECT_EQ(r.nStartDotPtr, 0);
    EXPECT_EQ(r.nTimeLen, 0);
    // Missing counts are -1 and not 0, since 0 is a real count that ShowLong prints as "0".
    EXPECT_EQ(r.nAccCount, -1);
    EXPECT_EQ(r.nPDCount, -1);
    EXPECT_EQ(r.nCervix, -1);
    EXPECT_EQ(r.nTotalGrade, -1);
    EXPECT_FLOAT_EQ(r.fSTVms, -1.0F);
    EXPECT_FLOAT_EQ(r.fFHRGoodRate, -1.0F);
    EXPECT_TRUE(r.sExamStyle.isEmpty());
    EXPECT_EQ(r.tDoGrade, vb::kNullDate);
    EXPECT_EQ(r.tStart, vb::kNullDate);
    EXPECT_TRUE(r.GetResult(5).isEmpty());
    EXPECT_EQ(r.GetGrade(0), -1);
    // A record never analysed prints empty fields.
    EXPECT_TRUE(clsCTGExpInfo::ShowLong(r.nAccCount).isEmpty());
    EXPECT_TRUE(r.ShowSTVms().isEmpty());
}

TEST(CTGExpInfo, ItemsOutsideZeroToFiveAreRefused) {
    testsupport::TestEnv env;
    clsCTGExpInfo r;
    // The nearest numbers on either side of the valid items. Reading them gives the same empty
    // text and -1 as an item that was not set.
    for (const int n : {-1, 6}) {
        EXPECT_FALSE(r.SetResult(n, QStringLiteral("x")));
        EXPECT_FALSE(r.SetGrade(n, 3));
        EXPECT_TRUE(r.GetResult(n).isEmpty());
        EXPECT_EQ(r.GetGrade(n), -1);
    }
    EXPECT_TRUE(r.SetGrade(5, 2));
    EXPECT_EQ(r.GetGrade(5), 2);
}

TEST(CTGExpInfo, TextConversionsKeepEmptyAsMissing) {
    EXPECT_EQ(clsCTGExpInfo::ShowLong(-1), QString());
    EXPECT_EQ(clsCTGExpInfo::ShowLong(0), QStringLiteral("0"));
    // Only -1 stands for missing; other negative numbers are printed.
    EXPECT_EQ(clsCTGExpInfo::ShowLong(-3), QStringLiteral("-3"));
    // Empty text means missing and gives -1, but text with no leading number gives 0. Otherwise
    // the leading whole number counts, so "2.5" becomes 2.
    EXPECT_EQ(clsCTGExpInfo::GetLong(QString()), -1);
    EXPECT_EQ(clsCTGExpInfo::GetLong(QStringLiteral("7")), 7);
    EXPECT_EQ(clsCTGExpInfo::GetLong(QStringLiteral("12abc")), 12);
    EXPECT_EQ(clsCTGExpInfo::GetLong(QStringLiteral("abc")), 0);
    EXPECT_EQ(clsCTGExpInfo::GetLong(QStringLiteral("2.5")), 2);
    EXPECT_EQ(clsCTGExpInfo::ShowDate(vb::kNullDate), QString());
    // Dates count in days, so this is one second after the null date, and it must already print as
    // a real date.
    EXPECT_FALSE(clsCTGExpInfo::ShowDate(vb::kNullDate + 1.0 / 86400).isEmpty());

    // Empty and unreadable text both return the null date, so only this flag tells them apart:
    // true for empty, false for unreadable.
    bool ok = false;
    EXPECT_EQ(clsCTGExpInfo::GetDate(QString(), &ok), vb::kNullDate);
    EXPECT_TRUE(ok);
    EXPECT_EQ(clsCTGExpInfo::GetDate(QStringLiteral("2024-03-05 10:20:30"), &ok),
              vb::MakeDate(2024, 3, 5, 10, 20, 30));
    EXPECT_TRUE(ok);
    EXPECT_EQ(clsCTGExpInfo::GetDate(QStringLiteral("no date"), &ok), vb::kNullDate);
    EXPECT_FALSE(ok);
}

TEST(CTGExpInfo, ShowDateUsesTheUsersFormatToTheSecond) {
    testsupport::TestEnv env;
    // Declared before the guard that puts its address into gAppAttr, so it is destroyed after that
    // guard.
    clsAppAttr attr;
    attr.SetDateFormat(3);
    const testsupport::ScopedGlobal setAttr(gAppAttr, &attr);
    EXPECT_EQ(clsCTGExpInfo::ShowDate(vb::MakeDate(2024, 3, 5, 10, 20, 30)),
              QStringLiteral("2024-03-05 10:20:30"));
    EXPECT_EQ(clsCTGExpInfo::ShowDate(vb::kNullDate), QString());
}

TEST(CTGExpInfo, ShowSTVmsAndTimeLen) {
    testsupport::TestEnv env;
    const testsupport::ScopedLocale english("en_US.UTF-8");  // the shown decimal mark is the user's
    clsCTGExpInfo r;
    EXPECT_EQ(r.ShowSTVms(), QString());
    // Zero is a measured value and is printed; only the -1 left by Reset shows as empty.
    r.fSTVms = 0;
    EXPECT_EQ(r.ShowSTVms(), QStringLiteral("0.00"));
    // A float holds 6.125 exactly, so this is a true tie, and it must round up to 6.13 and not to
    // the even 6.12.
    r.fSTVms = 6.125F;
    EXPECT_EQ(r.ShowSTVms(), QStringLiteral("6.13"));
    r.nTimeLen = 1500;
    EXPECT_EQ(r.ShowTimeLen(), QStringLiteral("25:00"));
    // 3725 is 1 hour, 2 minutes and 5 seconds.
    r.nTimeLen = 3725;  // the hour drops out
    EXPECT_EQ(r.ShowTimeLen(), QStringLiteral("02:05"));
}

// A peak's class and subclass, with the index in gLangStr of the text its label must show.
struct PeakCase {
    int32_t nStyle, nStyleEx, nText;
};
constexpr int32_t kAcc = clsCTGPeak::kAcceleration, kDec = clsCTGPeak::kDeceleration,
                  kUC = clsCTGPeak::kContraction;

class PeakInfoTest : public ::testing::TestWithParam<PeakCase> {};

// Only the expected entry of the text table is filled, so a label built from another index lacks
// its "T" text and fails. For an acceleration of subclass 16 the result is "T160 : 25bpmX40s"; a
// contraction shows its height in percent.
TEST_P(PeakInfoTest, LabelTakesTheTypeTextOfTheClass) {
    const testsupport::ScopedGlobal keepTable(gLangStr, std::vector<QString>(1000));
    gLangStr[static_cast<size_t>(GetParam().nText)] = QStringLiteral("T%1").arg(GetParam().nText);
    clsCTGPeak p;
    p.nStyle = GetParam().nStyle;
    p.nStyleEx = GetParam().nStyleEx;
    p.nHeight = 25;
    p.nKeep = 40;
    const QString unit = p.nStyle == clsCTGPeak::kContraction ? QStringLiteral("%") : QStringLiteral("bpm");
    EXPECT_EQ(p.ShowInfo(), QStringLiteral("T%1 : 25%2X40s").arg(GetParam().nText).arg(unit));
}

// Contractions ignore the subclass, so 0 and 128 both give text 168. Text 190 is the fallback: 96
// is 64 + 32, and although it contains the bit of text 162 it matches no single subclass.
INSTANTIATE_TEST_SUITE_P(Classes, PeakInfoTest,
                         ::testing::Values(PeakCase{kAcc, 16, 160}, PeakCase{kAcc, 32, 161},
                                           PeakCase{kDec, 64, 162}, PeakCase{kDec, 128, 163},
                                           PeakCase{kDec, 256, 164}, PeakCase{kDec, 512, 165},
                                           PeakCase{kDec, 1024, 166}, PeakCase{kDec, 2048, 167},
                                           PeakCase{kUC, 0, 168}, PeakCase{kUC, 128, 168},
                                           PeakCase{kAcc, 0, 190}, PeakCase{kDec, 96, 190}));

// Positions start at 1, and entries without a key count too, so the keyed second entry is found by
// its key. A refused duplicate returns null and leaves the count at 2, and a position past the end
// also gives null.
TEST(CTGPeakList, KeepsOrderKeysAndClears) {
    cltCTGPeak list;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    clsCTGPeak* a = list.Add();
    clsCTGPeak* b = list.Add(QStringLiteral("Dec1"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->nStyle, 0);
    EXPECT_EQ(a->nMidVal, 0);
    EXPECT_EQ(list.Add(QStringLiteral("dec1")), nullptr);  // keys compare without case
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), a);
    EXPECT_EQ(list.Item(QStringLiteral("DEC1")), b);
    EXPECT_EQ(list.Item(3), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
