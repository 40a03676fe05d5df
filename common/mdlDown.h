#pragma once
// The 5-byte orders a monitor understands in download mode: FF FF <command> <argument> <sum>,
// the sum being the low byte of the sum of the first four bytes. The viewer's download and the
// gateway build every such order here.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

namespace mdlDown {

using Order = std::array<uint8_t, 5>;

// Each builder fills Buf and returns its sum byte.
uint8_t GetExitDownloadModeOrder(Order& Buf);
uint8_t GetGoDownloadModeOrder(Order& Buf);
uint8_t GetFileListOrder(Order& Buf);

// The argument must fit in one byte: outside 0..255 no order results (empty result) and Buf keeps
// what it held, so a caller can never send an order for a wrapped-around number.
[[nodiscard]] std::optional<uint8_t> GetFileDataOrder(Order& Buf, int32_t nFileNo);
[[nodiscard]] std::optional<uint8_t> GetACKOrder(Order& Buf, int32_t nFrameIndex);
[[nodiscard]] std::optional<uint8_t> GetReSendOrder(Order& Buf, int32_t nFrameIndex);

// The order as the bytes written to a socket or a serial port.
[[nodiscard]] QByteArray ToBytes(const Order& Buf);

}  // namespace mdlDown
