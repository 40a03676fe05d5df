#include "Vido/TovraFrame.h"

#include <cstring>

#include "common/mdlFunLib.h"

namespace vido {

namespace {

constexpr int32_t kMaxL = 0xFFFF;

bool Fits(int32_t nFrameStyle, size_t nLen) {
    return nLen > 0 && nLen + 4 <= static_cast<size_t>(kMaxL) && nFrameStyle >= 0 && nFrameStyle <= 255;
}

}  // namespace

QByteArray Tovra_Frame(int32_t nFrameStyle, vb::ByteSpan payload) {
    return linkframe::Frame(nFrameStyle, payload);
}

void Tovra_PackData(uint8_t nDevNo, int32_t nFrameStyle, QByteArray& SourceBuf, int32_t& nSourceBufLen) {
    (void)nDevNo;
    if (nSourceBufLen == 0) return;
    if (nSourceBufLen < 0 || nSourceBufLen > SourceBuf.size() ||
        !Fits(nFrameStyle, static_cast<size_t>(nSourceBufLen))) {
        mdlFunLib::LogError(
            QStringLiteral("frmPool.Tovra_PackData"), QString(), 0,
            {6, QStringLiteral("Overflow (length %1, style %2)").arg(nSourceBufLen).arg(nFrameStyle)});
        return;
    }
    const int32_t nLen = nSourceBufLen;
    if (SourceBuf.size() < nLen + kFrameHeadLen) SourceBuf.resize(nLen + kFrameHeadLen);
    auto* p = reinterpret_cast<uint8_t*>(SourceBuf.data());
    if (nFrameStyle == kStyleFetal) p[0] = kLiveDeviceNo;
    std::memmove(p + kFrameHeadLen, p, static_cast<size_t>(nLen));
    linkframe::WriteHead(p, nFrameStyle, nLen);
    nSourceBufLen = nLen + kFrameHeadLen;
}

}  // namespace vido
