#pragma once
// The link frame the gateway writes to the viewers:
// [L, 16-bit little-endian = payload length + 4][device number][style][sum of the payload][0][payload].
// Every frame names device 255, the viewer's one live bed, whichever monitor the data came from.
#include <QByteArray>
#include <cstdint>

#include "common/LinkFrame.h"
#include "common/vb/Bytes.h"

namespace vido {

using linkframe::kFrameHeadLen;
using linkframe::kLiveDeviceNo;
using linkframe::kStyleFetal;
using linkframe::kStyleMaternal;
using linkframe::kStyleOuter;

// The frame around a payload; empty when the payload is empty, its length does not fit the 16-bit
// length field or the style is not a byte.
[[nodiscard]] QByteArray Tovra_Frame(int32_t nFrameStyle, vb::ByteSpan payload);

// Wraps SourceBuf[0 .. nSourceBufLen-1] in place into an inner frame and adds the head's 6 bytes to
// nSourceBufLen; the buffer grows when it has no room for them. A fetal payload's own device
// number (byte 0) becomes 255. nDevNo has no effect. Length 0 does nothing; a length the buffer
// does not hold, or a frame the length field cannot carry, is logged and changes nothing.
void Tovra_PackData(uint8_t nDevNo, int32_t nFrameStyle, QByteArray& SourceBuf, int32_t& nSourceBufLen);

}  // namespace vido
