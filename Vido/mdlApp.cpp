/*
 * Finds the position of an array's largest entry, from which the value is read.
 */
#include "Vido/mdlApp.h"

namespace vido::mdlApp {

int32_t MaxIndex(std::span<const int32_t> buf) {
    int32_t best = 0;
    // Equal values do not replace the best: {3, 7, 7} gives 1.
    for (size_t i = 1; i < buf.size(); ++i)
        if (buf[i] > buf[static_cast<size_t>(best)]) best = static_cast<int32_t>(i);
    return best;
}

int32_t MaxValue(std::span<const int32_t> buf) {
    if (buf.empty()) return 0;
    return buf[static_cast<size_t>(MaxIndex(buf))];
}

}  // namespace vido::mdlApp
