#pragma once
// The gateway's own array helpers; nothing here is shared with the viewer's module of that name.
#include <cstdint>
#include <span>

namespace vido::mdlApp {

// The lowest index holding the largest value: the most frequent slot of a counting table.
// 0 for an empty array.
[[nodiscard]] int32_t MaxIndex(std::span<const int32_t> buf);
// The largest value (the first element when all are equal); 0 for an empty array.
[[nodiscard]] int32_t MaxValue(std::span<const int32_t> buf);

}  // namespace vido::mdlApp
