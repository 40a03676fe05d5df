// One package of the maternal-monitor protocol into a live bed. The first byte switches the debug
// list on (bit 0) and picks the bed's modules (bits 1 to 3); the rest is the package. Whatever
// arrives, nothing is read or written outside the package and the bed, the derived flags are 0 or
// 1, and the debug list holds each key once.
#include <memory>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/link/clsPMProtocol.h"
#include "common/platform/Ports.h"
#include "fuzz/FuzzEnv.h"

namespace {

class DebugApp final : public platform::AppPort {
public:
    [[nodiscard]] int DebugLevel() const override { return debug; }
    void LogEvent(const QString&, const QString&, const QString&) override {}
    void Over() override {}
    int debug = 0;
};

struct World {
    World() {
        mdlDefine::LoadAlarmSetting();
        platform::SetAppPort(&app);
        bed.Init(255, 0, clsDevice::kLive, false, fuzz::Env::Get().Dir() + QStringLiteral("/data/dev255"), QString());
        pm.InitDevice(bed);
    }
    DebugApp app;
    clsDevice bed;
    clsPMProtocol pm;
};

bool Flag(int32_t v) {
    return v == 0 || v == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    if (size == 0) return 0;
    w.app.debug = data[0] & 1;
    w.bed.nConfig = static_cast<uint8_t>(data[0] & 0x1C);
    w.bed.GetConfig();
    w.bed.RTNum.nLeadStatus = w.bed.RTNum.nSpO2Sensor = w.bed.RTNum.nTemp1Sensor = w.bed.RTNum.nTemp2Sensor = 0;
    QString sFailure;
    const int32_t nMsgs = w.bed.DevMsg.Count;
    const bool ok = w.pm.Decode(w.bed, vb::ByteSpan(data + 1, size - 1), &sFailure);
    // A refused package always says why: a message in the bed's ring or the failure text.
    FUZZ_CHECK(ok || !sFailure.isEmpty() || w.bed.DevMsg.Count > nMsgs);
    const clsRTNum& r = w.bed.RTNum;
    FUZZ_CHECK(Flag(r.nLeadStatus) && Flag(r.nSpO2Sensor) && Flag(r.nTemp1Sensor) && Flag(r.nTemp2Sensor));
    for (int i = 1; i <= w.bed.DevInfo.Count(); ++i)
        FUZZ_CHECK(w.bed.DevInfo.Item(w.bed.DevInfo.Item(i)->sKey) == w.bed.DevInfo.Item(i));
    // Each ECG package starts the list afresh, so it never grows past one of each package's keys.
    FUZZ_CHECK(w.bed.DevInfo.Count() <= 18 + 9 + 10 + 12);
    fuzz::Env::Get().ClearLog();
    return 0;
}
