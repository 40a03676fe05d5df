/*
 * Builds the fixed five-byte download orders. The public builders differ only in command and
 * argument and share Build, which writes the whole buffer; those taking a caller's number pass
 * through BuildChecked first.
 */
#include "common/mdlDown.h"

#include "common/funlib/Text.h"

namespace mdlDown {

namespace {

constexpr uint8_t kDownloadMode = 0xF1;
constexpr uint8_t kSend = 0xF2;
constexpr uint8_t kAck = 0xF3;
constexpr uint8_t kReSend = 0xF4;

uint8_t Build(Order& Buf, uint8_t nCommand, uint8_t nArgument) {
    Buf = {0xFF, 0xFF, nCommand, nArgument, 0};
    // Sums indexes 0 to 3 and keeps the low byte: FF + FF + F1 + 01 is 0x2F0, so the exit order
    // ends in F0.
    Buf[4] = static_cast<uint8_t>(mdlFunLib::ByteSum(Buf, 0, 3));
    return Buf[4];
}

std::optional<uint8_t> BuildChecked(Order& Buf, uint8_t nCommand, int32_t nArgument) {
    // Checked before the narrowing cast, which would turn 256 into 0.
    if (nArgument < 0 || nArgument > 255) return std::nullopt;
    return Build(Buf, nCommand, static_cast<uint8_t>(nArgument));
}

}  // namespace

uint8_t GetExitDownloadModeOrder(Order& Buf) {
    return Build(Buf, kDownloadMode, 0x01);
}

uint8_t GetGoDownloadModeOrder(Order& Buf) {
    return Build(Buf, kDownloadMode, 0x02);
}

uint8_t GetFileListOrder(Order& Buf) {
    // Argument 0 asks for the list, so GetFileDataOrder with file number 0 yields the same bytes.
    return Build(Buf, kSend, 0x00);
}

std::optional<uint8_t> GetFileDataOrder(Order& Buf, int32_t nFileNo) {
    return BuildChecked(Buf, kSend, nFileNo);
}

std::optional<uint8_t> GetACKOrder(Order& Buf, int32_t nFrameIndex) {
    return BuildChecked(Buf, kAck, nFrameIndex);
}

std::optional<uint8_t> GetReSendOrder(Order& Buf, int32_t nFrameIndex) {
    return BuildChecked(Buf, kReSend, nFrameIndex);
}

QByteArray ToBytes(const Order& Buf) {
    return QByteArray(reinterpret_cast<const char*>(Buf.data()), static_cast<qsizetype>(Buf.size()));
}

}  // namespace mdlDown
