// One second of 32 fetal monitors (version 0x11 with fetal, ECG and SpO2 packages) through the link
// server's parser and the beds' dispatch and decoder, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/link/LinkDecoders.h"
#include "Viewer/link/StreamCutter.h"
#include "common/mdlDefine.h"
#include "tests/support/FetalFrames.h"

namespace {

// Also the range of the device numbers: OneSecond casts the index to uint8_t for its frames, so
// more than 256 monitors would wrap onto numbers already used.
constexpr int kMonitors = 32;

// 32 live beds, device numbers 0..31, each identified and linked.
class Ward final : public livelink::LiveBeds {
public:
    // Alarm settings and decoders are set up before the first bed exists, and each bed gets its
    // own path below the temporary folder, /dev0 to /dev31.
    Ward() {
        mdlDefine::LoadAlarmSetting();
        livelink::InitDecoders();
        for (int i = 0; i < kMonitors; ++i) {
            auto bed = std::make_unique<clsDevice>();
            bed->Init(i, 0, clsDevice::kLive, false, m_dir.path() + QStringLiteral("/dev%1").arg(i),
                      QString());
            bed->StartMonitor();
            m_beds.push_back(std::move(bed));
        }
    }
    // Clears the beds by hand because members are destroyed only after this body, when the
    // decoders and alarm settings would already be released.
    ~Ward() override {
        m_beds.clear();
        livelink::OverDecoders();
        mdlDefine::FreeAlarmSetting();
    }
    [[nodiscard]] std::vector<int32_t> LiveDeviceNos() const override {
        std::vector<int32_t> v;
        for (int i = 0; i < kMonitors; ++i) v.push_back(i);
        return v;
    }
    [[nodiscard]] clsDevice* LiveBed(int32_t n) const override {
        // Numbers outside 0..31 give nullptr instead of indexing past the vector.
        return n >= 0 && n < kMonitors ? m_beds[static_cast<size_t>(n)].get() : nullptr;
    }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<clsDevice>> m_beds;
};

// Joins one frame per monitor into a single buffer, with index i passed to payload, inner and
// outer layer alike, so frame 5 goes to bed 5 of the Ward.
QByteArray OneSecond() {
    using namespace testsupport;
    QByteArray all;
    for (int i = 0; i < kMonitors; ++i) {
        const QByteArray payload =
            V11Payload(101, 0x1F,
                       {FMAPPackage(140, 150, 30, 0, 0x70),
                        ECGPackage(conECGRate, conRESPRate, 10, 72, 18, 165, 170, 0x70),
                        SpO2Package(conPlethRate, 5, 97, 88, 1)},
                       static_cast<uint8_t>(i));
        all += Outer(Inner(payload, 200, static_cast<uint8_t>(i)), static_cast<uint8_t>(i));
    }
    return all;
}

void BM_DecodeOneSecondOf32Monitors(benchmark::State& state) {
    Ward ward;
    const QByteArray second = OneSecond();
    (void)livelink::CutFrames(vb::AsSpan(second), ward, QStringLiteral("127.0.0.1"));  // identification
    // Every pass feeds the same bytes to the same beds, so their state carries over; the first,
    // identifying pass was made above, outside the timing.
    for (auto _ : state) {
        const livelink::CutResult r =
            livelink::CutFrames(vb::AsSpan(second), ward, QStringLiteral("127.0.0.1"));
        benchmark::DoNotOptimize(r.nKeepFrom);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * second.size());
}
BENCHMARK(BM_DecodeOneSecondOf32Monitors);

void BM_CopyOneSecondOf32Monitors(benchmark::State& state) {
    const QByteArray second = OneSecond();
    std::vector<char> to(static_cast<size_t>(second.size()));
    for (auto _ : state) {
        std::memcpy(to.data(), second.constData(), to.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * second.size());
}
BENCHMARK(BM_CopyOneSecondOf32Monitors);

}  // namespace

BENCHMARK_MAIN();
