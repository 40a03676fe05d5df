// The CTG channel store: capacity edges, block copies, and the join, cut, clear and remove verbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Viewer/recording/clsCTG.h"
#include "common/mdlDefine.h"

namespace {

using Dots = std::vector<std::array<uint8_t, 6>>;

// Dot i of a store built by Fill carries i + base in FHR1 and the channel number added on top in
// the other channels, so a misplaced channel or dot shows.
uint8_t Value(int base, int i, int ch) {
    return static_cast<uint8_t>((base + i) % 200 + ch);
}

void Fill(clsCTG& ctg, int n, int base) {
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(ctg.AddData(Value(base, i, 0), Value(base, i, 1), Value(base, i, 2), Value(base, i, 3),
                              Value(base, i, 4), Value(base, i, 5)),
                  1);
}

Dots Read(const clsCTG& ctg) {
    const int n = ctg.Count();
    std::array<std::vector<uint8_t>, 6> b;
    for (auto& c : b) c.assign(static_cast<size_t>(n) + 1, 0);
    if (n > 0) {
        EXPECT_EQ(
            ctg.GetBuf(b[0].data(), b[1].data(), b[2].data(), b[3].data(), b[4].data(), b[5].data(), n, 0),
            n);
    }
    Dots d(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 6; ++c)
            d[static_cast<size_t>(i)][static_cast<size_t>(c)] = b[c][static_cast<size_t>(i)];
    return d;
}

// The FHR1 bytes, which name the dots by their origin.
std::vector<int> Fhr1(const clsCTG& ctg) {
    std::vector<int> v;
    for (const auto& d : Read(ctg)) {
        v.push_back(d[0]);
        for (int c = 1; c < 6; ++c) EXPECT_EQ(d[static_cast<size_t>(c)], d[0] + c) << "channel " << c;
    }
    return v;
}

TEST(CTGStore, AppendsUpToTheCapacityAndNoFurther) {
    clsCTG ctg;  // the configured capacity
    ASSERT_EQ(ctg.Capacity(), conMaxCTGDot);
    ctg.AddNullData(conMaxCTGDot - 1);
    EXPECT_EQ(ctg.Count(), conMaxCTGDot - 1);
    EXPECT_TRUE(ctg.bSaveFlag);
    EXPECT_EQ(ctg.AddData(1, 2, 3, 4, 5, 6), 1);
    EXPECT_EQ(ctg.Count(), conMaxCTGDot);
    EXPECT_EQ(ctg.AddData(1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(ctg.Count(), conMaxCTGDot);

    clsCTG small(8);
    Fill(small, 5, 0);
    small.bSaveFlag = false;
    small.AddNullData(5);  // three places left
    EXPECT_EQ(small.Count(), 8);
    EXPECT_TRUE(small.bSaveFlag);
    EXPECT_EQ(Read(small)[7], (std::array<uint8_t, 6>{255, 255, 255, 255, 255, 255}));
    small.Reset();
    EXPECT_EQ(small.Count(), 0);
    EXPECT_FALSE(small.bSaveFlag);
    EXPECT_EQ(small.tLastRecord, 2.0);
}

TEST(CTGStore, BlockCopiesRefuseWhatDoesNotFit) {
    clsCTG ctg(10);
    std::array<std::vector<uint8_t>, 6> b;
    for (int c = 0; c < 6; ++c) b[c].assign(10, static_cast<uint8_t>(c + 1));
    auto set = [&](int n, int from) {
        return ctg.SetBuf(b[0].data(), b[1].data(), b[2].data(), b[3].data(), b[4].data(), b[5].data(), n,
                          from);
    };
    auto get = [&](int n, int from) {
        return ctg.GetBuf(b[0].data(), b[1].data(), b[2].data(), b[3].data(), b[4].data(), b[5].data(), n,
                          from);
    };
    EXPECT_EQ(set(4, 6), 4);  // ends exactly at the capacity
    EXPECT_EQ(set(5, 6), 0);
    EXPECT_EQ(set(2, -1), 0);
    EXPECT_EQ(ctg.Count(), 0);  // SetBuf leaves the count to the caller
    EXPECT_FALSE(ctg.bSaveFlag);
    ctg.SetCount(10);
    EXPECT_EQ(get(3, 7), 3);  // nLen + nFrom = Count
    EXPECT_EQ(get(4, 7), 0);
    EXPECT_EQ(get(1, -1), 0);
}

TEST(CTGStore, TakenChannelsBecomeTheRecordingAndAppendingGoesOnAfterThem) {
    clsCTG ctg(10);
    Fill(ctg, 8, 100);
    // A reader's channels of 4 dots (dot i of channel c is 50 + i + c).
    std::array<clsCTG::Dots, 6> ch;
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < 4; ++i) ch[c].push_back(Value(50, i, c));
    auto refused = ch;
    refused[3].pop_back();
    EXPECT_FALSE(ctg.TakeChannels(refused, 4)) << "a channel of another length";
    auto tooMany = ch;
    for (auto& c : tooMany) c.resize(11, 0);
    EXPECT_FALSE(ctg.TakeChannels(tooMany, 11)) << "more dots than the capacity";
    EXPECT_EQ(ctg.Count(), 8);
    EXPECT_EQ(Fhr1(ctg).front(), 100);

    ASSERT_TRUE(ctg.TakeChannels(ch, 4));
    EXPECT_EQ(Fhr1(ctg), (std::vector<int>{50, 51, 52, 53}));
    // The store keeps its whole capacity: six more dots fit, the seventh not.
    Fill(ctg, 6, 60);
    EXPECT_EQ(ctg.AddData(1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(Fhr1(ctg), (std::vector<int>{50, 51, 52, 53, 60, 61, 62, 63, 64, 65}));
    // The channels handed back were the store's: a second load through them works the same.
    for (auto& c : ch) c.assign(2, 9);
    ASSERT_TRUE(ctg.TakeChannels(ch, 2));
    EXPECT_EQ(ctg.Count(), 2);
}

TEST(CTGStore, CountSetFromOutsideIsKeptWithinTheCapacity) {
    clsCTG ctg(10);
    ctg.SetCount(11);
    EXPECT_EQ(ctg.Count(), 10);
    ctg.SetCount(-3);
    EXPECT_EQ(ctg.Count(), 0);
    ctg.SetCount(86400);
    // Later verbs stay inside the channels: nothing beyond dot 9 is read or moved.
    EXPECT_TRUE(ctg.ClearBefore(4));
    EXPECT_EQ(ctg.Count(), 6);
    EXPECT_TRUE(ctg.RemoveSect(0, 3));
    EXPECT_EQ(ctg.Count(), 2);
}

TEST(CTGStore, SetNullDataKeepsCountAndFlag) {
    clsCTG ctg(10);
    Fill(ctg, 6, 0);
    ctg.bSaveFlag = false;
    ctg.SetNullData(2, 3);
    EXPECT_EQ(ctg.Count(), 6);
    EXPECT_FALSE(ctg.bSaveFlag);
    const Dots d = Read(ctg);
    EXPECT_EQ(d[1][0], 1);
    EXPECT_EQ(d[2][5], 255);
    EXPECT_EQ(d[4][0], 255);
    EXPECT_EQ(d[5][0], 5);
    ctg.SetNullData(8, 100);  // reaches past the capacity: only the part inside is blanked
    EXPECT_EQ(ctg.Count(), 6);
}

TEST(CTGStore, SetNullDataStaysInsideTheChannels) {
    // Ranges reaching over either end of the channels blank only the dots inside them.
    struct Case {
        int from, count;
        std::vector<int> blank;  // the dots of ten that become 255
    };
    const Case cases[] = {{8, 100, {8, 9}}, {-3, 5, {0, 1}}, {-5, 3, {}}, {10, 4, {}}, {12, -4, {}}};
    for (const Case& c : cases) {
        clsCTG ctg(10);
        Fill(ctg, 10, 0);
        ctg.SetNullData(c.from, c.count);
        ASSERT_EQ(ctg.Count(), 10);
        const Dots d = Read(ctg);
        for (int i = 0; i < 10; ++i) {
            const bool blank = std::find(c.blank.begin(), c.blank.end(), i) != c.blank.end();
            EXPECT_EQ(d[static_cast<size_t>(i)][0], blank ? 255 : i)
                << c.from << "," << c.count << " dot " << i;
        }
    }
}

TEST(CTGStore, JoinPutsTheOtherRecordingAfterOrBefore) {
    clsCTG a(10), x(10);
    Fill(a, 2, 0);    // a, b = 0, 1
    Fill(x, 3, 100);  // x, y, z = 100, 101, 102
    clsCTG before(10), after(10), empty(10), emptyOther(10);
    ASSERT_TRUE(before.JoinBuf(a, true));
    ASSERT_TRUE(after.JoinBuf(a, true));
    before.bSaveFlag = after.bSaveFlag = false;

    EXPECT_TRUE(before.JoinBuf(x, false));
    EXPECT_EQ(Fhr1(before), (std::vector<int>{100, 101, 102, 0, 1}));
    EXPECT_TRUE(after.JoinBuf(x, true));
    EXPECT_EQ(Fhr1(after), (std::vector<int>{0, 1, 100, 101, 102}));
    EXPECT_FALSE(after.bSaveFlag);
    EXPECT_EQ(x.Count(), 3);

    EXPECT_TRUE(empty.JoinBuf(x, false));  // into an empty store "before" appends
    EXPECT_EQ(Fhr1(empty), (std::vector<int>{100, 101, 102}));
    EXPECT_FALSE(after.JoinBuf(emptyOther, true));
    clsCTG nine(10);
    Fill(nine, 8, 0);
    EXPECT_FALSE(nine.JoinBuf(x, true));  // 8 + 3 > 10
    EXPECT_EQ(nine.Count(), 8);
    clsCTG seven(10);
    Fill(seven, 7, 0);
    EXPECT_TRUE(seven.JoinBuf(x, true));  // 7 + 3 fills the store exactly
    EXPECT_EQ(Fhr1(seven), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 100, 101, 102}));
    EXPECT_TRUE(a.JoinBuf(a, false));  // a store joined with itself doubles
    EXPECT_EQ(Fhr1(a), (std::vector<int>{0, 1, 0, 1}));
}

TEST(CTGStore, CutMovesTheHeadIntoTheOtherStore) {
    clsCTG src(10), dst(10);
    EXPECT_TRUE(src.CutBuf(dst, 0));  // empty store, nothing to cut
    EXPECT_EQ(dst.Count(), 0);
    Fill(src, 6, 0);
    Fill(dst, 9, 50);
    EXPECT_FALSE(src.CutBuf(dst, 7));
    EXPECT_EQ(dst.Count(), 9);
    EXPECT_TRUE(src.CutBuf(dst, 2));
    EXPECT_EQ(Fhr1(dst), (std::vector<int>{0, 1}));
    EXPECT_EQ(Fhr1(src), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(src.CutBuf(dst, src.Count()));
    EXPECT_EQ(src.Count(), 0);
    EXPECT_EQ(Fhr1(dst), (std::vector<int>{2, 3, 4, 5}));

    // A target smaller than the cut refuses it, and neither store changes.
    clsCTG big(10), small(4);
    Fill(big, 8, 0);
    Fill(small, 2, 50);
    EXPECT_FALSE(big.CutBuf(small, 5));
    EXPECT_EQ(Fhr1(small), (std::vector<int>{50, 51}));
    EXPECT_EQ(big.Count(), 8);
    EXPECT_TRUE(big.CutBuf(small, 4));  // exactly the target's capacity
    EXPECT_EQ(Fhr1(small), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Fhr1(big), (std::vector<int>{4, 5, 6, 7}));
}

TEST(CTGStore, ClearBeforeDropsTheHead) {
    clsCTG ctg(10);
    Fill(ctg, 5, 0);
    EXPECT_FALSE(ctg.ClearBefore(6));
    EXPECT_FALSE(ctg.ClearBefore(-1));
    EXPECT_TRUE(ctg.ClearBefore(2));
    EXPECT_EQ(Fhr1(ctg), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(ctg.ClearBefore(ctg.Count()));
    EXPECT_EQ(ctg.Count(), 0);
}

struct RemoveCase {
    int from, to;
    bool ok;
    std::vector<int> left;
};

class CTGRemoveSect : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(CTGRemoveSect, OnTenDots) {
    const RemoveCase& c = GetParam();
    clsCTG ctg(10);
    Fill(ctg, 10, 0);
    EXPECT_EQ(ctg.RemoveSect(c.from, c.to), c.ok);
    EXPECT_EQ(Fhr1(ctg), c.left);
}

const std::vector<int> kAll{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
INSTANTIATE_TEST_SUITE_P(Table, CTGRemoveSect,
                         ::testing::Values(RemoveCase{2, 4, true, {0, 1, 5, 6, 7, 8, 9}},
                                           RemoveCase{2, 8, true, {0, 1, 9}},
                                           RemoveCase{0, 0, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           RemoveCase{2, 9, false, kAll},  // no dot follows the section
                                           RemoveCase{3, 2, true, kAll},   // empty section
                                           RemoveCase{4, 2, false, kAll}, RemoveCase{-1, 3, false, kAll},
                                           RemoveCase{2, 2147483647, false, kAll}));

}  // namespace
