// The single-port serial link's reassembly of the monitor's frames: bytes of any kind in reads of
// any size. Whatever is forwarded is one well-formed inner frame of the identified monitor's
// length, and no more than one frame's bytes ever wait.
#include "Vido/cltCalvoraDev.h"
#include "common/mdlDefine.h"
#include "fuzz/SerialFuzz.h"

// Each read comes 10 ms after the last; an empty read is a quiet gap in which a frame begun is
// given up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::SerialRig r;
    vido::cltCalvoraDev link(r.rs485, r.attr);
    const vido::clsDevice& dev = *link.Item(QStringLiteral("Dev255"));
    link.SendData = [&dev](uint8_t, const QByteArray& buf, int32_t n) {
        fuzz::CheckForwarded(buf, n, dev.nRequireLen);
    };
    vido::Calvora_TaskInit(link, r.port, r.timer);
    fuzz::ForEachRead(data, size, [&](const QByteArray& bytes) {
        r.port.Feed(bytes);
        r.clock.AdvanceMs(bytes.isEmpty() ? vido::cltCalvoraDev::kStaleMs : 10);
        r.timer.Fire();
        FUZZ_CHECK(link.PendingBytes() <= conMaxFrameLen + 1);
    });
    vido::Calvora_TaskOver(r.port, r.timer);
    fuzz::Env::Get().ClearLog();
    return 0;
}
