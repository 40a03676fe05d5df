// Doubling a half-rate wave: the means between inputs, no-sample inputs spreading to their means,
// and the last two inputs side by side.
#include <gtest/gtest.h>

#include <vector>

#include "Viewer/link/clsRS485.h"

namespace {

// Runs InterpolateWave on k inputs from nFirst, or on as many as in holds when k is negative. A
// failure becomes {-1}, distinct from the empty result of a single input.
std::vector<int> Doubled(const std::vector<uint8_t>& in, int64_t nFirst = 0, int32_t k = -1) {
    std::vector<uint8_t> out(64, 0xAA);
    const int32_t n = clsRS485::InterpolateWave(in, nFirst, k < 0 ? static_cast<int32_t>(in.size()) : k, out);
    if (n < 0) return {-1};
    return {out.begin(), out.begin() + n};
}

// k inputs give 2 * (k - 1) samples, as no mean is put between the last two: 254 beside 255 stays
// 254. Elsewhere a 255 makes the means on both sides 255.
TEST(InterpolateWave, MeansRoundHalvesToEvenAndNoSampleSpreads) {
    const struct {
        std::vector<uint8_t> in;
        std::vector<int> out;
    } cases[] = {
        {{3, 4, 9}, {3, 4, 4, 9}},  // 3.5 -> 4
        {{4, 5, 9}, {4, 4, 5, 9}},  // 4.5 -> 4
        {{5, 6, 9}, {5, 6, 6, 9}},  // 5.5 -> 6
        {{10, 20, 255, 40, 50}, {10, 15, 20, 255, 255, 255, 40, 50}},
        {{3, 4}, {3, 4}},
        {{7}, {}},
        {{254, 255}, {254, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(Doubled(c.in), c.out);
}

TEST(InterpolateWave, ThirtyOneInputsGiveSixtySamples) {
    std::vector<uint8_t> in(40, 0);
    // The inputs 0, 2, .. 60 lie at offsets 5 to 35, so each mean is a whole odd number and
    // rounding plays no part.
    for (int i = 0; i < 31; ++i) in[static_cast<size_t>(5 + i)] = static_cast<uint8_t>(2 * i);
    const std::vector<int> out = Doubled(in, 5, 31);
    ASSERT_EQ(out.size(), 60u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(out[static_cast<size_t>(2 * i)], 2 * i);
    for (int j = 1; j <= 57; j += 2) EXPECT_EQ(out[static_cast<size_t>(j)], j);
    EXPECT_EQ(out[58], 58);
    EXPECT_EQ(out[59], 60);
}

TEST(InterpolateWave, InputsOrOutputBeyondTheirBuffersWriteNothing) {
    // Offset 1 plus 3 inputs passes the end of a 3-byte buffer.
    EXPECT_EQ(Doubled({1, 2, 3}, 1, 3), std::vector<int>{-1});
    EXPECT_EQ(Doubled({1, 2, 3}, -1, 2), std::vector<int>{-1});
    std::vector<uint8_t> in(40, 1);
    std::vector<uint8_t> small(10, 0xAA);
    // 31 inputs need room for 60 samples; with only 10, not even the part that fits is written.
    EXPECT_EQ(clsRS485::InterpolateWave(in, 0, 31, small), -1);
    EXPECT_EQ(small, std::vector<uint8_t>(10, 0xAA));
}

}  // namespace
