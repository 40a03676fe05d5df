/*
 * Checks both ranges before the first write, then works in two passes: the inputs are spread out
 * first, and the gaps are averaged from out itself.
 */
#include "Viewer/link/InterpolateWave.h"

#include "common/vb/Convert.h"

namespace fetalwave {

namespace {

constexpr uint8_t kNoSample = 255;

}  // namespace

int32_t InterpolateWave(vb::ByteSpan buf, int64_t nFirst, int32_t k, std::span<uint8_t> out) {
    if (k < 2) return 0;
    const int64_t nOut = 2 * static_cast<int64_t>(k) - 2;
    if (nFirst < 0 || nFirst + k > static_cast<int64_t>(buf.size()) || nOut > static_cast<int64_t>(out.size()))
        return -1;
    const auto in = [&](int64_t i) { return buf[static_cast<size_t>(nFirst + i)]; };
    for (int64_t i = 0; i <= k - 2; ++i) out[static_cast<size_t>(2 * i)] = in(i);
    out[static_cast<size_t>(nOut - 1)] = in(k - 1);
    // With k = 4, inputs 10, 13, 20, 30 give 10, 12, 13, 16, 20, 30: the means 11.5 and 16.5 go to
    // the even neighbour.
    for (int64_t j = 1; j <= nOut - 3; j += 2) {
        const uint8_t a = out[static_cast<size_t>(j - 1)];
        const uint8_t b = out[static_cast<size_t>(j + 1)];
        out[static_cast<size_t>(j)] =
            a == kNoSample || b == kNoSample ? kNoSample : static_cast<uint8_t>(vb::RoundHalfEven((a + b) / 2.0));
    }
    return static_cast<int32_t>(nOut);
}

}  // namespace fetalwave
