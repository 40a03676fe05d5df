// The partogram window's rules around its editor: the bounds of a new or changed record's time,
// the refusals 143 and 144, and how a partogram file opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Viewer/recording/PartogramEdit.h"
#include "Viewer/recording/clsPTG.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/TestEnv.h"

namespace {

const vb::Date tFirst = vb::MakeDate(2024, 3, 5, 6, 30, 0);

vb::Date Min(int n) {
    return vb::AddSeconds(tFirst, n * 60LL);
}

void Fill(cltPTG& list, std::initializer_list<int> minutes) {
    for (int m : minutes) list.Add()->tTime = Min(m);
}

struct AddCase {
    const char* name;
    std::vector<int> records;  // minutes after tFirst
    int nNow;                  // minutes after tFirst, plus 25 seconds
    int nRefusal;
    int nMin, nMax, nTime;  // minutes after tFirst (for a non-empty list)
};

class PartogramAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(PartogramAdd, BoundsAndRefusals) {
    const AddCase& c = GetParam();
    cltPTG list;
    for (int m : c.records) list.Add()->tTime = Min(m);
    const vb::Date tNow = vb::AddSeconds(Min(c.nNow), 25);
    const partogram::AddPlan plan = partogram::PlanAdd(list, tNow, 20);
    EXPECT_EQ(plan.nRefusal, c.nRefusal);
    if (c.nRefusal != 0) return;
    EXPECT_EQ(plan.tMin, Min(c.nMin));
    EXPECT_EQ(plan.tMax, Min(c.nMax));
    EXPECT_EQ(plan.tTime, Min(c.nTime));
}

constexpr int kDay = 24 * 60;

INSTANTIATE_TEST_SUITE_P(
    Cases, PartogramAdd,
    ::testing::Values(
        AddCase{"NowAfterTheLastRecord", {0, 60}, 150, 0, 61, kDay, 150},
        AddCase{"NowBeforeTheEarliestIsRaised", {0, 60}, 30, 0, 61, kDay, 61},
        // 23 h 59 min after the first: exactly one day after the first is the only time left.
        AddCase{"LastAtTwentyThreeFiftyNine", {0, kDay - 1}, kDay + 5, 0, kDay, kDay, kDay + 5},
        AddCase{"LastOneDayAfterTheFirst", {0, kDay}, kDay + 5, 144, 0, 0, 0},
        // Now past the bound: the suggested time lies after the latest, the editor shows it empty.
        AddCase{"NowPastTheBound", {0, 60}, kDay + 120, 0, 61, kDay, kDay + 120}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PartogramAddPlan, EmptyListFullListAndNowCutToTheMinute) {
    cltPTG list;
    const vb::Date tNow = vb::AddSeconds(Min(10), 42);
    partogram::AddPlan plan = partogram::PlanAdd(list, tNow, 20);
    EXPECT_EQ(plan.nRefusal, 0);
    EXPECT_EQ(plan.tMin, vb::MakeDate(2000, 1, 1));
    EXPECT_EQ(plan.tMax, tNow);
    EXPECT_EQ(plan.tTime, Min(10));
    for (int i = 0; i < 3; ++i) list.Add()->tTime = Min(i);
    EXPECT_EQ(partogram::PlanAdd(list, tNow, 3).nRefusal, 143);
    EXPECT_EQ(partogram::PlanAdd(list, tNow, 4).nRefusal, 0);
}

struct EditCase {
    const char* name;
    int n;
    int nMin, nMax;
};

class PartogramEditBounds : public ::testing::TestWithParam<EditCase> {};

TEST_P(PartogramEditBounds, StayAMinuteFromTheNeighboursAndWithinADay) {
    const EditCase& c = GetParam();
    cltPTG list;
    Fill(list, {0, 60, 120, 300});
    const partogram::Bounds b = partogram::EditBounds(list, c.n, Min(5000));
    EXPECT_EQ(b.tMin, Min(c.nMin));
    EXPECT_EQ(b.tMax, Min(c.nMax));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartogramEditBounds,
    ::testing::Values(
        // The first may range from one day before the last to a minute before the second.
        EditCase{"First", 1, 300 - kDay, 59}, EditCase{"Middle", 2, 1, 119}, EditCase{"Last", 4, 121, kDay}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PartogramEditBoundsSingle, ASingleRecordMayTakeAnyTimeUpToNow) {
    cltPTG list;
    Fill(list, {0});
    const partogram::Bounds b = partogram::EditBounds(list, 1, Min(90));
    EXPECT_EQ(b.tMin, vb::MakeDate(2000, 1, 1));
    EXPECT_EQ(b.tMax, Min(90));
}

TEST(PartogramOpen, MissingOrEmptyStartsAnewAndUnreadableIsKept) {
    testsupport::TestEnv env;
    ASSERT_TRUE(QDir().mkpath(env.DataDir()));
    const QString f = env.DataDir() + "/dev1.ptg";
    cltPTG list;
    EXPECT_EQ(partogram::OpenFile(list, f), partogram::FileState::kNew);
    ASSERT_TRUE(recordingtest::WriteBytes(f, QByteArray()));
    EXPECT_EQ(partogram::OpenFile(list, f), partogram::FileState::kNew);
    ASSERT_TRUE(recordingtest::WriteBytes(f, QByteArray(300, 'x')));
    EXPECT_EQ(partogram::OpenFile(list, f), partogram::FileState::kUnreadable);
    EXPECT_EQ(list.Count(), 0);
    Fill(list, {0, 60});
    ASSERT_TRUE(list.SaveFile());
    EXPECT_EQ(partogram::OpenFile(list, f), partogram::FileState::kLoaded);
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
