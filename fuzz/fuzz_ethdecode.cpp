// The gateway's cut of an Ethernet monitor's bytes into frames. The first input byte sets the size
// of the chunks the bytes arrive in; each chunk is stored and a decode pass runs on it. Whatever
// the bytes, the monitor's buffers stay within their limit, and everything forwarded is one outer
// frame a viewer accepts, made of whole inner frames of device 255.
#include <QByteArray>
#include <vector>

#include "Vido/clsDevice.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/cltEthDev.h"
#include "common/mdlDefine.h"
#include "fuzz/FuzzEnv.h"

namespace {

void CheckForwarded(const QByteArray& buf, int32_t nLen) {
    FUZZ_CHECK(nLen > 0 && nLen <= buf.size());
    FUZZ_CHECK(nLen <= conMaxFrameLen - 4);
    int32_t pos = 0;
    while (pos < nLen) {
        FUZZ_CHECK(nLen - pos >= 6);
        const int32_t L = static_cast<uint8_t>(buf[pos]) | (static_cast<uint8_t>(buf[pos + 1]) << 8);
        FUZZ_CHECK(L >= 5 && pos + L + 2 <= nLen);
        FUZZ_CHECK(static_cast<uint8_t>(buf[pos + 2]) == 255);
        const auto style = static_cast<uint8_t>(buf[pos + 3]);
        FUZZ_CHECK(style == 200 || style == 18);
        pos += L + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Env::Get();
    if (size == 0) return 0;
    vido::clsRS485 rs;
    vido::clsPMProtocol pm;
    vido::cltEthDev list(rs, pm, CheckForwarded);
    vido::clsDevice* d = nullptr;
    FUZZ_CHECK(list.AddDevice(QStringLiteral("127.0.0.5"), &d));
    const size_t chunk = 1 + data[0] * 16U;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    for (qsizetype from = 0; from < bytes.size(); from += static_cast<qsizetype>(chunk)) {
        const QByteArray part = bytes.mid(from, static_cast<qsizetype>(chunk));
        list.CacheData(d->nSockIndex, vb::AsSpan(part), static_cast<int32_t>(part.size()));
        (void)list.Decode(*d);
        FUZZ_CHECK(d->nReceiveLen >= 0 && d->nReceiveLen < vido::clsDevice::kBufLimit);
        FUZZ_CHECK(d->nSendLen() >= 0 && d->nSendLen() <= conMaxFrameLen - 4);
    }
    // The monitor closes: what it left is decoded to the end.
    list.DecodeRest(*d);
    FUZZ_CHECK(d->nReceiveLen >= 0 && d->nReceiveLen < vido::clsDevice::kBufLimit);
    FUZZ_CHECK(d->nSendLen() >= 0 && d->nSendLen() <= conMaxFrameLen - 4);
    fuzz::Env::Get().ClearLog();
    return 0;
}
