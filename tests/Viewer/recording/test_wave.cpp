// The waveform ring: wrap of the write index, the staging rules and reading across the end.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Viewer/recording/clsWave.h"

namespace {

std::vector<uint8_t> Second(int rate, int first) {
    std::vector<uint8_t> s(static_cast<size_t>(rate));
    std::iota(s.begin(), s.end(), static_cast<uint8_t>(first));
    return s;
}

std::vector<uint8_t> Read(const clsWave& w, int n, int from) {
    std::vector<uint8_t> out(static_cast<size_t>(n), 0);
    EXPECT_EQ(w.GetBuf(out.data(), n, from), n);
    return out;
}

TEST(WaveRing, StartsBlankAndWrapsAfterItsLastSecond) {
    clsWave w;
    w.Init(125, 30);
    EXPECT_EQ(w.nWP, 0);
    EXPECT_EQ(w.RingSize(), 3750);
    EXPECT_EQ(Read(w, 3750, 0), std::vector<uint8_t>(3750, 255));
    for (int s = 0; s < 30; ++s) {
        const auto sec = Second(125, s);
        EXPECT_EQ(w.SetNewBuf(sec.data()), 125);
        EXPECT_EQ(w.AddBuf(true), 125);
    }
    EXPECT_EQ(w.nWP, 0);
    EXPECT_EQ(Read(w, 3, 0), (std::vector<uint8_t>{0, 1, 2}));
    const auto next = Second(125, 100);
    w.SetNewBuf(next.data());
    w.AddBuf(true);  // the 31st second overwrites the first
    EXPECT_EQ(w.nWP, 125);
    EXPECT_EQ(Read(w, 2, 0), (std::vector<uint8_t>{100, 101}));
    EXPECT_EQ(Read(w, 2, 125), (std::vector<uint8_t>{1, 2}));
}

TEST(WaveRing, StagingRules) {
    clsWave w;
    w.Init(4, 5);
    const auto a = Second(4, 10), b = Second(4, 20), c = Second(4, 30);

    w.SetNewBuf(a.data());
    w.AddBuf(true);
    w.AddBuf(true);  // no new second staged: a second of 255
    EXPECT_EQ(Read(w, 8, 0), (std::vector<uint8_t>{10, 11, 12, 13, 255, 255, 255, 255}));

    w.SetNewBuf(a.data());
    w.SetNewBuf(b.data());  // the later call replaces the first
    w.AddBuf(true);
    EXPECT_EQ(Read(w, 4, 8), (std::vector<uint8_t>{20, 21, 22, 23}));

    w.SetNewBuf(c.data());
    w.AddBuf(false);  // a bad second: 255 now, the staged samples wait
    w.AddBuf(true);
    EXPECT_EQ(Read(w, 8, 12), (std::vector<uint8_t>{255, 255, 255, 255, 30, 31, 32, 33}));
    EXPECT_EQ(w.nWP, 0);
    w.Reset();
    EXPECT_EQ(w.nWP, 0);
    EXPECT_EQ(Read(w, 1, 8)[0], 20);  // samples stay
}

TEST(WaveRing, IndexesCorrectByOneRingAndReadsWrap) {
    clsWave w;
    w.Init(5, 4);  // ring of 20
    for (int s = 0; s < 4; ++s) {
        const auto sec = Second(5, s * 5);
        w.SetNewBuf(sec.data());
        w.AddBuf(true);
    }
    EXPECT_EQ(w.FixNum(-1), 19);
    EXPECT_EQ(w.FixNum(20), 0);
    EXPECT_EQ(w.FixNum(19), 19);
    EXPECT_EQ(w.FixNum(-20), 0);
    EXPECT_EQ(Read(w, 10, 16), (std::vector<uint8_t>{16, 17, 18, 19, 0, 1, 2, 3, 4, 5}));
    // Past what one correction can bring back: no sample rather than a read outside the ring.
    EXPECT_EQ(Read(w, 3, 39), (std::vector<uint8_t>{19, 255, 255}));
    EXPECT_EQ(Read(w, 2, -21), (std::vector<uint8_t>{255, 0}));
}

}  // namespace
