// One package of the maternal-monitor protocol into the live bed. The first byte switches the debug
// list on (bit 0) and picks the bed's modules (bits 2 to 4); the rest is the package. Whatever
// arrives, nothing is read or written outside the package and the bed, a refused package says
// why, the derived flags are 0 or 1, and the debug list holds each key once.
#include "Viewer/link/clsPMProtocol.h"
#include "fuzz/LinkBed.h"

namespace {

bool Flag(int32_t v) {
    return v == 0 || v == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clsDevice& bed = fuzz::LinkBed();
    static fuzz::DebugSwitch app;
    if (size == 0) return 0;
    platform::SetAppPort(&app);
    app.debug = data[0] & 1;
    static const bool bIdentified = gPMProtocol->InitDevice(bed);
    FUZZ_CHECK(bIdentified);
    bed.nConfig = static_cast<uint8_t>(data[0] & 0x1C);
    bed.GetConfig();
    clsRTNum& r = bed.RTNum;
    r.nLeadStatus = r.nSpO2Sensor = r.nTemp1Sensor = r.nTemp2Sensor = 0;
    QString sFailure;
    // The ring's count stops at its size; its write index moves with every message.
    const int32_t nWP = bed.DevMsg.nWP();
    const bool ok = gPMProtocol->Decode(bed, vb::ByteSpan(data + 1, size - 1), &sFailure);
    FUZZ_CHECK(ok || !sFailure.isEmpty() || bed.DevMsg.nWP() != nWP);
    FUZZ_CHECK(Flag(r.nLeadStatus) && Flag(r.nSpO2Sensor) && Flag(r.nTemp1Sensor) && Flag(r.nTemp2Sensor));
    for (int i = 1; i <= bed.DevInfo.Count(); ++i)
        FUZZ_CHECK(bed.DevInfo.Item(bed.DevInfo.Item(i)->sKey) == bed.DevInfo.Item(i));
    // Each ECG package starts the list afresh: at most the keys of one package of each kind.
    FUZZ_CHECK(bed.DevInfo.Count() <= 18 + 9 + 10 + 12);
    platform::SetAppPort(nullptr);
    fuzz::Env::Get().ClearLog();
    return 0;
}
