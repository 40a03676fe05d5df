// The gateway's byte stream as the link server reads it: the input arrives in reads cut where its
// bytes say, through the outer-frame parser, the bed's dispatch of the inner frames and the
// fetal-monitor decoder (identification while unlinked, version 0x11 once linked).
#include "Viewer/link/StreamCutter.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "common/LinkFrame.h"
#include "fuzz/LinkBed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clsDevice& bed = fuzz::LinkBed();
    static const livelink::OneLiveBed beds(bed);
    static cltHost hosts;
    static livelink::TovraComm comm(beds, hosts, 0);
    static clsHost* peer = [] {
        clsHost* h = hosts.Add(cltHost::Key(1));
        h->sHostIP = QStringLiteral("127.0.0.1");
        h->nSockIndex = 1;
        return h;
    }();
    peer->SetLinked(true);
    // The first byte sets the read size; the same bytes go through twice, so that a frame that
    // identified the monitor is decoded the second time.
    const size_t step = size > 0 ? 1 + data[0] * 41U : 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = 0; at < size; at += step) {
            const size_t n = std::min(step, size - at);
            (void)comm.sckServer_Decode(1, vb::ByteSpan(data + at, n));
            // Kept bytes never exceed one unfinished frame.
            FUZZ_CHECK(peer->DecodeCount < linkframe::kMaxL + 2);
        }
    }
    if (bed.bLinked) bed.SetLinked(false);
    fuzz::Env::Get().ClearLog();
    return 0;
}
