// The CTG analysis and scoring of a whole day (86,400 dots of FHR and UA with accelerations,
// decelerations, contractions and movement marks), beside its floor: one plain pass over the
// same bytes. Both take a fresh copy of the UA channel, which the analysis smooths in place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/recording/clsEventList.h"

namespace {

constexpr int kDay = 86400;

struct Day {
    std::vector<uint8_t> fhr = std::vector<uint8_t>(kDay), ua = std::vector<uint8_t>(kDay);
    clsEventList marks{1024};

    Day() {
        for (int i = 0; i < kDay; ++i) {
            double f = 140 + 6 * std::sin(2 * std::numbers::pi * i / 40.0);
            if (i % 1200 < 30) f += 25;                      // an acceleration every 20 minutes
            if (i % 1020 >= 500 && i % 1020 < 540) f -= 30;  // a deceleration every 17 minutes
            const int c = i % 180;                           // a contraction every 3 minutes
            const double u = c < 60 ? 12 + 40 * std::sin(std::numbers::pi * c / 60.0) : 12;
            fhr[static_cast<size_t>(i)] = static_cast<uint8_t>(f);
            ua[static_cast<size_t>(i)] = static_cast<uint8_t>(u);
        }
        for (int i = 0; i < 144; ++i)
            marks.AddData(clsEventList::kMarkFetalMovement, 45000.0, i * 600, QString());
    }
};

void BM_Analysis_AnalyseAndGradeDay(benchmark::State& state) {
    const Day d;
    clsCTGExpert x;
    x.SetGradeStandard(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> ua;
    for (auto _ : state) {
        ua = d.ua;
        x.GetFMovInfo(d.marks, 0, kDay - 1);
        if (x.Analyse(d.fhr, ua, kDay) != 0) state.SkipWithError("analysis refused the day");
        benchmark::DoNotOptimize(x.CTGExpInfo.nTotalGrade);
    }
    state.SetBytesProcessed(state.iterations() * 2LL * kDay);
}
BENCHMARK(BM_Analysis_AnalyseAndGradeDay)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Floor_OnePassOverTheDay(benchmark::State& state) {
    const Day d;
    std::vector<uint8_t> ua;
    for (auto _ : state) {
        ua = d.ua;
        uint64_t sum = 0;
        for (int i = 0; i < kDay; ++i) sum += d.fhr[static_cast<size_t>(i)] + ua[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * 2LL * kDay);
}
BENCHMARK(BM_Floor_OnePassOverTheDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
