// The event list: order-keeping insertion, the bisection search, the section and block verbs, and
// the wall-clock time of a dot from the time anchors.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Viewer/recording/clsEventList.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/support/ScopedGlobal.h"

namespace {

const vb::Date kDay = vb::MakeDate(2024, 3, 5);

vb::Date At(int h, int m, int s) {
    return kDay + vb::TimeSerial(h, m, s);
}

// A list with one mark (id 1, text "d<dot>") per dot.
void Marks(clsEventList& list, const std::vector<int>& dots) {
    for (int d : dots)
        ASSERT_EQ(list.AddData(clsEventList::kMarkEvent, kDay, d, "d" + QString::number(d)), 1);
}

std::vector<int> Dots(const clsEventList& list) {
    std::vector<int> v;
    for (int i = 0; i < list.Count(); ++i) {
        int32_t id = 0, dot = 0;
        vb::Date t = 0;
        QString s;
        EXPECT_EQ(list.GetData(i, id, t, dot, s), 1);
        v.push_back(dot);
    }
    return v;
}

QString TextOf(const clsEventList& list, int i) {
    int32_t id = 0, dot = 0;
    vb::Date t = 0;
    QString s;
    list.GetData(i, id, t, dot, s);
    return s;
}

TEST(EventList, FindAfterGivesTheFirstMarkAtOrAfterTheDot) {
    clsEventList list(16);
    EXPECT_EQ(list.FindAfter(0), -1);
    Marks(list, {0, 5, 5, 9});
    const std::pair<int, int> cases[] = {{5, 1}, {6, 3}, {10, -1}, {0, 0}, {-7, 0}, {9, 3}, {1, 1}};
    for (auto [key, index] : cases) EXPECT_EQ(list.FindAfter(key), index) << key;

    // Equal dots across every split of a longer list: always the first of them.
    clsEventList many(64);
    std::vector<int> dots;
    for (int i = 0; i < 40; ++i) dots.push_back(i / 4 * 10);  // 0,0,0,0,10,10,10,10,...
    Marks(many, dots);
    for (int key = -1; key <= 100; ++key) {
        int want = -1;
        for (int i = 0; i < 40; ++i)
            if (dots[static_cast<size_t>(i)] >= key) {
                want = i;
                break;
            }
        EXPECT_EQ(many.FindAfter(key), want) << key;
    }
}

TEST(EventList, InsertKeepsDotOrderAndGoesBeforeEqualDots) {
    clsEventList list(4);
    Marks(list, {0, 5, 9});
    list.bSaveFlag = false;
    EXPECT_TRUE(list.InsertEvent(clsEventList::kMarkText, kDay, 5, "new"));
    EXPECT_EQ(Dots(list), (std::vector<int>{0, 5, 5, 9}));
    EXPECT_EQ(TextOf(list, 1).trimmed(), "new");
    EXPECT_EQ(TextOf(list, 2).trimmed(), "d5");
    EXPECT_TRUE(list.bSaveFlag);
    EXPECT_FALSE(list.InsertEvent(clsEventList::kMarkText, kDay, 12, "full"));
    EXPECT_EQ(list.Count(), 4);

    clsEventList tail(4);
    Marks(tail, {0, 5, 9});
    EXPECT_TRUE(tail.InsertEvent(clsEventList::kMarkText, kDay, 12, "last"));
    EXPECT_EQ(Dots(tail), (std::vector<int>{0, 5, 9, 12}));
}

TEST(EventList, TextsAreExactlySixtyCharacters) {
    clsEventList list(4);
    const QString seventy = QString(60, u'a') + QString(10, u'b');
    list.AddData(clsEventList::kMarkText, kDay, 0, seventy);
    EXPECT_EQ(TextOf(list, 0), QString(60, u'a'));
    list.SetEvent(0, clsEventList::kMarkText, kDay, 0, "short");
    EXPECT_EQ(TextOf(list, 0), "short" + QString(55, u' '));
    EXPECT_EQ(TextOf(list, 0).size(), 60);

    // Old records carry 20 characters; they become those 20 and 40 blanks. Count is the caller's.
    OldEventRecord old[2];
    old[0].nID = clsEventList::kMarkRecordStart;
    old[0].tTime = At(8, 0, 0);
    old[0].nDotPtr = 0;
    old[0].SetText(QString(20, u'x'));
    old[1].nID = clsEventList::kMarkText;
    old[1].nDotPtr = 7;
    old[1].SetText("mark");
    list.Reset();
    EXPECT_EQ(list.LoadBuf10(old, 2), 2);
    EXPECT_EQ(list.Count(), 0);
    list.SetCount(2);
    EXPECT_EQ(TextOf(list, 0), QString(20, u'x') + QString(40, u' '));
    EXPECT_EQ(Dots(list), (std::vector<int>{0, 7}));
    EXPECT_EQ(list.LoadBuf10(old, 5), 0);  // more than the capacity
}

TEST(EventList, IndexesOutsideTheMarksChangeNothing) {
    clsEventList list(8);
    Marks(list, {1, 2, 3});
    list.bSaveFlag = false;
    for (int bad : {3, 4, -1}) {
        list.DelEvent(bad);
        list.SetEvent(bad, 9, kDay, 100, "x");
        int32_t id = 77, dot = 77;
        vb::Date t = 77;
        QString s = "keep";
        EXPECT_EQ(list.GetData(bad, id, t, dot, s), 0);
        EXPECT_EQ(id, 77);
        EXPECT_EQ(s, "keep");
    }
    EXPECT_EQ(Dots(list), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(list.bSaveFlag);

    list.DelEvent(2);  // the last mark: only the count drops
    EXPECT_EQ(Dots(list), (std::vector<int>{1, 2}));
    EXPECT_TRUE(list.bSaveFlag);
    list.DelEvent(0);
    EXPECT_EQ(Dots(list), (std::vector<int>{2}));
}

struct SectCase {
    std::vector<int> marks;
    int from, to;
    bool ok;
    std::vector<int> left;
};

class EventRemoveSect : public ::testing::TestWithParam<SectCase> {};

TEST_P(EventRemoveSect, FollowsTheRemovedDots) {
    const SectCase& c = GetParam();
    clsEventList list(16);
    Marks(list, c.marks);
    EXPECT_EQ(list.RemoveSect(c.from, c.to), c.ok);
    EXPECT_EQ(Dots(list), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventRemoveSect,
    ::testing::Values(
        // Marks inside go, the mark at the section's end lands on the dot before it, later ones move back.
        SectCase{{2, 10, 15, 19, 30}, 10, 19, true, {2, 9, 20}},
        // No mark at or after the end: the marks inside the section go with it.
        SectCase{{2, 10, 15}, 10, 19, true, {2}}, SectCase{{2, 10, 15}, 0, 19, true, {}},
        // Nothing at or after the section's start.
        SectCase{{2, 5}, 10, 19, false, {2, 5}},
        // Only later marks: they move back.
        SectCase{{2, 40}, 10, 19, true, {2, 30}}, SectCase{{}, 10, 19, false, {}}));

TEST(EventList, JoinCutAndClearMoveWholeRecords) {
    clsEventList ab(8), x(8);
    Marks(ab, {1, 2});
    Marks(x, {7});
    EXPECT_TRUE(ab.JoinBuf(x, false));
    EXPECT_EQ(Dots(ab), (std::vector<int>{7, 1, 2}));  // dot pointers are the caller's to move
    EXPECT_TRUE(ab.JoinBuf(x, true));
    EXPECT_EQ(Dots(ab), (std::vector<int>{7, 1, 2, 7}));
    clsEventList none(8);
    EXPECT_FALSE(ab.JoinBuf(none, true));

    clsEventList empty(8), other(8);
    EXPECT_FALSE(empty.ClearBefore(0));
    EXPECT_FALSE(empty.CutBuf(other, 0));
    Marks(other, {100});
    EXPECT_TRUE(ab.CutBuf(other, 1));
    EXPECT_EQ(Dots(other), (std::vector<int>{7}));
    EXPECT_EQ(Dots(ab), (std::vector<int>{1, 2, 7}));
    EXPECT_FALSE(ab.CutBuf(other, 4));
    EXPECT_TRUE(ab.CutBuf(other, ab.Count()));
    EXPECT_EQ(ab.Count(), 0);
    EXPECT_EQ(Dots(other), (std::vector<int>{1, 2, 7}));
    EXPECT_TRUE(other.ClearBefore(2));
    other.MoveDotPtr(-7);
    EXPECT_EQ(Dots(other), (std::vector<int>{0}));

    // A target smaller than the cut refuses it, and neither list changes; filling exactly is fine.
    clsEventList big(8), small(2);
    Marks(big, {1, 2, 3});
    Marks(small, {9});
    EXPECT_FALSE(big.CutBuf(small, 3));
    EXPECT_EQ(Dots(small), (std::vector<int>{9}));
    EXPECT_EQ(big.Count(), 3);
    EXPECT_TRUE(big.CutBuf(small, 2));
    EXPECT_EQ(Dots(small), (std::vector<int>{1, 2}));
    EXPECT_EQ(Dots(big), (std::vector<int>{3}));
    clsEventList six(8);
    Marks(six, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(six.JoinBuf(small, true));
    EXPECT_EQ(six.Count(), 8);
}

TEST(EventList, RealTimeCountsFromTheLastAnchorAtOrBeforeTheDot) {
    ASSERT_EQ(conCTGDotPerSecond, 1);
    clsEventList list(16);
    EXPECT_EQ(list.GetRealTime(5, 0), 2.0);
    EXPECT_EQ(list.GetNewlyEventIndex(5), 0);

    list.AddData(clsEventList::kMarkEvent, At(7, 0, 0), 50, "");               // a mark that is no anchor
    list.AddData(clsEventList::kMarkRecordStart, At(8, 0, 0), 100, "start");   // 1
    list.AddData(clsEventList::kMarkText, At(12, 0, 0), 150, "text");          // 2, its time plays no part
    list.AddData(clsEventList::kMarkGap, At(9, 0, 0), 200, "");                // 3
    list.AddData(clsEventList::kMarkVitalCodes, At(23, 0, 0), 210, "vitals");  // 4
    const struct {
        int dot;
        vb::Date want;
        int anchor;
    } cases[] = {
        {160, At(8, 1, 0), 1},  {40, At(6, 59, 50), 0},  // before every anchor: mark 0, whatever its id
        {100, At(8, 0, 0), 1},  {199, At(8, 1, 39), 1}, {200, At(9, 0, 0), 3},
        {230, At(9, 0, 30), 3}, {99, At(7, 0, 49), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.GetRealTime(c.dot, 0), c.want) << c.dot;
        EXPECT_EQ(list.GetNewlyEventIndex(c.dot), c.anchor) << c.dot;
        // Starting the walk at the anchor gives the same time.
        EXPECT_EQ(list.GetRealTime(c.dot, c.anchor), c.want) << c.dot;
    }
    // A walk that starts after every anchor before the dot falls back to mark 0.
    EXPECT_EQ(list.GetRealTime(160, 2), At(7, 1, 50));
    EXPECT_EQ(list.GetRealTime(160, -5), At(8, 1, 0));

    // Two dots per second: half seconds round to the even second.
    const testsupport::ScopedGlobal twoDots(conCTGDotPerSecond, 2);
    EXPECT_EQ(list.GetRealTime(103, 0), At(8, 0, 2));  // 1.5 s -> 2
    EXPECT_EQ(list.GetRealTime(105, 0), At(8, 0, 2));  // 2.5 s -> 2
}

TEST(EventList, RealTimeFollowsTheMarksAfterEveryChange) {
    clsEventList list(16);
    list.AddData(clsEventList::kMarkRecordStart, At(8, 0, 0), 0, "");
    list.AddData(clsEventList::kMarkGap, At(9, 0, 0), 200, "");
    EXPECT_EQ(list.GetRealTime(230, 0), At(9, 0, 30));
    list.DelEvent(1);
    EXPECT_EQ(list.GetRealTime(230, 0), At(8, 3, 50));
    EXPECT_TRUE(list.InsertEvent(clsEventList::kMarkRecordStart, At(10, 0, 0), 220, ""));
    EXPECT_EQ(list.GetRealTime(230, 0), At(10, 0, 10));
    list.MoveDotPtr(5);
    EXPECT_EQ(list.GetRealTime(230, 0), At(10, 0, 5));
    // Out of order (appended without the order check): the walk's own rule still holds, taking
    // every anchor at or before the dot up to the first one after it.
    list.AddData(clsEventList::kMarkRecordStart, At(6, 0, 0), 1, "");
    EXPECT_EQ(list.GetRealTime(230, 0), At(6, 3, 49));
    EXPECT_EQ(list.GetRealTime(3, 0), At(7, 59, 58));
}

TEST(EventList, TakenRecordsBecomeTheMarksAndTheListKeepsItsCapacity) {
    clsEventList list(4);
    Marks(list, {1, 2});
    const vb::Date before = list.GetRealTime(100, 0);
    const auto record = [](int32_t id, vb::Date t, int32_t dot) {
        EventRecord r;
        r.nID = id;
        r.tTime = t;
        r.nDotPtr = dot;
        return r;
    };
    std::vector<EventRecord> recs{record(10, At(8, 0, 0), 0), record(3, At(8, 0, 5), 5)};
    std::vector<EventRecord> tooMany(5);
    EXPECT_FALSE(list.TakeRecords(recs, 3)) << "a count the records do not hold";
    EXPECT_FALSE(list.TakeRecords(tooMany, 5)) << "more marks than the capacity";
    EXPECT_EQ(Dots(list), (std::vector<int>{1, 2}));

    ASSERT_TRUE(list.TakeRecords(recs, 2));
    EXPECT_EQ(Dots(list), (std::vector<int>{0, 5}));
    // The time index follows the taken anchors.
    EXPECT_EQ(list.GetRealTime(100, 0), At(8, 1, 40));
    EXPECT_NE(before, At(8, 1, 40));
    // Two more marks fit, a fifth not.
    Marks(list, {7, 8});
    EXPECT_EQ(list.AddData(clsEventList::kMarkEvent, kDay, 9, ""), 0);
}

// Mark times come from trace files as they are: a time outside the calendar gives a time outside
// the calendar, never a wrapped-around date or a fault in the arithmetic.
TEST(EventList, RealTimeOfAnAnchorOutsideTheCalendarStaysOutside) {
    const vb::Date bad[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            1e300,
                            -1e300,
                            1e12,
                            -4e6};
    for (vb::Date t : bad) {
        clsEventList list(4);
        list.AddData(10, t, 100, "");
        EXPECT_FALSE(vb::ToQDateTime(list.GetRealTime(160, 0)).isValid()) << t;
        EXPECT_FALSE(vb::ToQDateTime(list.GetRealTime(40, 0)).isValid()) << t;
    }
}

}  // namespace
