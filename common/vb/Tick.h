#pragma once
// 16-bit millisecond tick arithmetic: ticks wrap every 65,536 ms and every holder keeps them in
// signed 32-bit integers.
#include <cstdint>

namespace vb {

[[nodiscard]] constexpr int32_t TickDiff(int32_t nNow, int32_t nThen) {
    return (nNow + 65536 - nThen) & 0xFFFF;
}
[[nodiscard]] constexpr int32_t TickAdd(int32_t nTick, int32_t nMs) {
    return (nTick + nMs) & 0xFFFF;
}

}  // namespace vb
