#pragma once
// 16-bit millisecond tick arithmetic: ticks wrap every 65,536 ms and every holder keeps them in
// signed 32-bit integers.
#include <cstdint>

namespace vb {

[[nodiscard]] constexpr int32_t TickDiff(int32_t nNow, int32_t nThen) {
    // In 64 bits, so that values outside the tick range a caller may hold cannot overflow.
    return static_cast<int32_t>((static_cast<int64_t>(nNow) + 65536 - nThen) & 0xFFFF);
}
// nNow - nThen read as the nearer way round the wrap: -32768..32767 ms.
[[nodiscard]] constexpr int32_t TickOffset(int32_t nNow, int32_t nThen) {
    const int32_t d = TickDiff(nNow, nThen);
    return d >= 32768 ? d - 65536 : d;
}
[[nodiscard]] constexpr int32_t TickAdd(int32_t nTick, int32_t nMs) {
    return static_cast<int32_t>((static_cast<int64_t>(nTick) + nMs) & 0xFFFF);
}

}  // namespace vb
