// The viewer core's work for one second of one live bed: a fetal monitor of version 0x11 with the
// fetal, ECG and SpO2 packages (ECG, respiration and plethysmogram waves), its outer frame through
// the link server's parser and the decoders, ten main-timer ticks of indicator and supply check,
// and the bed's per-second task (presence, alarms, recording, the staggered save), beside the
// same bytes merely copied. The clock is moved one second per pass, so the bed records a dot every
// pass as it does live; the processor time of one pass is reported as a share of the second it
// stands for.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/link/LinkDecoders.h"
#include "Viewer/link/StreamCutter.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FetalFrames.h"

namespace {

constexpr int kLiveBed = 255;
// Distinct seconds of monitor data, played in a loop.
constexpr int kSeconds = 300;
// A recording of a day fills the store; the bed starts again well before.
constexpr int kSecondsPerRecording = 4 * 3600;

struct SilentPlayer final : AlarmSoundPlayer {
    void Play(const QString&, int32_t) override {}
};

// The live bed 255 with the globals its task reads, its files in a temporary program folder.
class OneLive final : public livelink::LiveBeds {
public:
    OneLive() {
        platform::SetProgramFolder(m_dir.path());
        mdlDefine::LoadAlarmSetting();
        gBioValueList = new cltBioValue();
        gAlarmSound = new clsAlarmSound(std::make_unique<SilentPlayer>());
        livelink::InitDecoders();
        Restart();
    }
    ~OneLive() override {
        m_bed.reset();
        livelink::OverDecoders();
        delete gAlarmSound;
        gAlarmSound = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        mdlDefine::FreeAlarmSetting();
    }
    OneLive(const OneLive&) = delete;
    OneLive& operator=(const OneLive&) = delete;

    // A fresh bed, as after an archive: nothing recorded, supply clock a second behind.
    void Restart() {
        m_bed = std::make_unique<clsDevice>();
        m_bed->Init(kLiveBed, 0, clsDevice::kLive, true, m_dir.path() + QStringLiteral("/dev255"), QString());
        m_bed->StartMonitor();
        m_bed->nReceiveData = platform::clock().Milliseconds() - 1000;
    }
    [[nodiscard]] std::vector<int32_t> LiveDeviceNos() const override { return {kLiveBed}; }
    [[nodiscard]] clsDevice* LiveBed(int32_t n) const override {
        return n == kLiveBed ? m_bed.get() : nullptr;
    }
    [[nodiscard]] clsDevice& Bed() const { return *m_bed; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<clsDevice> m_bed;
};

// Seconds of a monitor whose values move as a real one's do: heart rates and contractions slowly,
// the maternal values now and then.
std::vector<QByteArray> Seconds() {
    using namespace testsupport;
    std::vector<QByteArray> out;
    for (int s = 0; s < kSeconds; ++s) {
        const auto fhr1 = static_cast<uint8_t>(130 + s % 23);
        const auto fhr2 = static_cast<uint8_t>(145 - s % 17);
        const auto toco = static_cast<uint8_t>(10 + (s % 90 < 45 ? s % 90 : 90 - s % 90));
        const QByteArray payload =
            V11Payload(101, 0x1F,
                       {FMAPPackage(fhr1, fhr2, toco, 0, 0x70),
                        ECGPackage(conECGRate, conRESPRate, static_cast<uint8_t>(s),
                                   static_cast<uint8_t>(75 + s % 9), 18, 165, 170, 0x70),
                        SpO2Package(conPlethRate, static_cast<uint8_t>(s), static_cast<uint8_t>(96 + s % 3),
                                    static_cast<uint8_t>(75 + s % 9), 1)},
                       static_cast<uint8_t>(s), 3, 0, static_cast<uint8_t>(s % 60 == 0 ? 4 : 0));
        out.push_back(Outer(Inner(payload)));
    }
    return out;
}

// One pass stands for one second of the bed: its processor time as a share of that second (0.01 is
// 1 %), beside the second's length.
void ReportShareOfSecond(benchmark::State& state) {
    state.counters["second_ms"] = 1000;
    state.counters["cpu_share_of_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One second of the bed as the main timer lives it: the monitor's frame arrives, ten ticks of
// indicator and supply check follow, the per-second task runs on the last.
void PlaySecond(OneLive& beds, testsupport::FakeClock& clock, const QByteArray& second) {
    const livelink::CutResult r = livelink::CutFrames(vb::AsSpan(second), beds, QStringLiteral("127.0.0.1"));
    benchmark::DoNotOptimize(r.nKeepFrom);
    clsDevice& bed = beds.Bed();
    for (int tick = 0; tick < 10; ++tick) {
        clock.AdvanceMs(100);
        const uint32_t nNowMs = clock.Ms();
        bed.LED.TaskRun(mdlFunLib::TickOf(nNowMs));
        bed.CheckSupply(nNowMs);
    }
    bed.TaskRun(mdlFunLib::TickCount());
    gAlarmSound->TaskRun();
}

// The identification second and the start rule's first seconds, before anything is measured.
constexpr int kUntilRecording = 4;

void BM_OneSecondOfALiveBed(benchmark::State& state) {
    testsupport::FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(8, 0, 0)), 10000);
    OneLive beds;
    const std::vector<QByteArray> seconds = Seconds();
    const auto warmUp = [&] {
        for (int i = 0; i < kUntilRecording; ++i) PlaySecond(beds, clock, seconds[static_cast<size_t>(i)]);
    };
    warmUp();
    if (!beds.Bed().bRecord) state.SkipWithError("the bed does not record");
    size_t s = kUntilRecording;
    int recorded = 0;
    for (auto _ : state) {
        if (recorded == kSecondsPerRecording) {
            state.PauseTiming();
            beds.Restart();
            warmUp();
            recorded = 0;
            state.ResumeTiming();
        }
        PlaySecond(beds, clock, seconds[s]);
        s = (s + 1) % seconds.size();
        ++recorded;
    }
    ReportShareOfSecond(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * seconds.front().size());
}
BENCHMARK(BM_OneSecondOfALiveBed);

// The floor: the same second's bytes copied once.
void BM_CopyOneSecondOfALiveBed(benchmark::State& state) {
    const std::vector<QByteArray> seconds = Seconds();
    std::vector<char> to(static_cast<size_t>(seconds.front().size()));
    for (auto _ : state) {
        std::memcpy(to.data(), seconds.front().constData(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    ReportShareOfSecond(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * seconds.front().size());
}
BENCHMARK(BM_CopyOneSecondOfALiveBed);

}  // namespace

BENCHMARK_MAIN();
