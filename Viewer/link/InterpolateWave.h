#pragma once
// Doubles a wave sent at half its rate: the fetal monitors of protocol version 0x12 send the
// respiration and pleth waves at half rate, with one more sample than half a second's worth.
#include <cstdint>
#include <span>

#include "common/vb/Bytes.h"

namespace fetalwave {

// The k samples buf[nFirst .. nFirst + k - 1] become 2k - 2 samples in out[0 ..]: each input but the
// last followed by the mean of it and the next (halves to even; 255, no sample, when either is
// 255), then the last input, with no mean between the last two. The number of samples written,
// or -1 (nothing written) when the inputs lie outside buf or the result does not fit out. Fewer
// than two inputs give no samples.
int32_t InterpolateWave(vb::ByteSpan buf, int64_t nFirst, int32_t k, std::span<uint8_t> out);

}  // namespace fetalwave
