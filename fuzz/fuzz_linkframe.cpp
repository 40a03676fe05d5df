// The reading of a link frame's head that every frame reader of both programs goes through, on its
// own: the input after its first byte is walked as a run of frames. The first byte picks the bound
// on L (the viewer's, or a gateway's from its constants) and the styles asked for. Every verdict
// agrees with the bytes, and a placed frame never reaches beyond the buffer.
#include "common/LinkFrame.h"
#include "common/mdlFunLib.h"
#include "fuzz/FuzzEnv.h"

namespace {

linkframe::Cut Read(vb::ByteSpan buf, int32_t nMaxL, int styles) {
    switch (styles) {
        case 1:
            return linkframe::ReadFrame(buf, nMaxL, {linkframe::kStyleMaternal, linkframe::kStyleFetal});
        case 2:
            return linkframe::ReadFrame(buf, nMaxL, {linkframe::kStyleFetal});
        default:
            return linkframe::ReadFrame(buf, nMaxL);
    }
}

void CheckVerdict(vb::ByteSpan buf, int32_t nMaxL, int styles, const linkframe::Cut& f) {
    using linkframe::Verdict;
    if (buf.size() < 2) {
        FUZZ_CHECK(f.verdict == Verdict::kShort && f.L == 0);
        return;
    }
    FUZZ_CHECK(f.L == linkframe::ReadL(buf, 0));
    const bool bLengthOK = f.L >= linkframe::kMinL && f.L <= nMaxL;
    FUZZ_CHECK((f.verdict == Verdict::kBadLength) == !bLengthOK);
    if (!bLengthOK) return;
    const bool bThere = buf.size() >= static_cast<size_t>(f.Size());
    FUZZ_CHECK(f.Placed() == bThere);
    if (!bThere) {
        FUZZ_CHECK(f.verdict == Verdict::kShort && f.payload.empty());
        return;
    }
    FUZZ_CHECK(f.payload.data() == buf.data() + linkframe::kFrameHeadLen);
    FUZZ_CHECK(f.payload.size() == static_cast<size_t>(f.L) - 4);
    FUZZ_CHECK(f.nDevNo == buf[2] && f.nStyle == buf[3]);
    const bool bSumOK =
        mdlFunLib::ByteSum(buf, linkframe::kFrameHeadLen, static_cast<int64_t>(f.L) + 1) == buf[4];
    FUZZ_CHECK((f.verdict == Verdict::kBadSum) == !bSumOK);
    const bool bStyleOK = styles == 0 || f.nStyle == linkframe::kStyleFetal ||
                          (styles == 1 && f.nStyle == linkframe::kStyleMaternal);
    if (bSumOK) FUZZ_CHECK((f.verdict == Verdict::kBadStyle) == !bStyleOK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int styles = data[0] % 3;
    const int32_t nMaxL = (data[0] & 0x80) != 0 ? 0xFFFF : linkframe::kMaxL;
    const vb::ByteSpan stream(data + 1, size - 1);
    size_t at = 0;
    for (;;) {
        const vb::ByteSpan buf = stream.subspan(at);
        const linkframe::Cut f = Read(buf, nMaxL, styles);
        CheckVerdict(buf, nMaxL, styles, f);
        if (!f.Placed()) break;
        at += static_cast<size_t>(f.Size());
        FUZZ_CHECK(at <= stream.size());
    }
    return 0;
}
