// The recording stores on the main road: a day of CTG dots appended one by one, the block verbs on
// full stores, and the event search and dot-time lookup on a full event list. Each sits beside
// its floor: the plain memory move or binary search of the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "common/mdlDefine.h"

namespace {

constexpr int kDay = 86400;
constexpr int kEvents = 1024;

void FillCTG(clsCTG& ctg, int n) {
    ctg.Reset();
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i % 200);
        ctg.AddData(v, v, v, v, v, v);
    }
}

// Six channels of plain memory, the floor of every block verb.
struct PlainChannels {
    std::array<std::vector<uint8_t>, 6> ch;
    PlainChannels() {
        for (auto& c : ch) c.assign(kDay, 7);
    }
};

void BM_CTG_AppendDay(benchmark::State& state) {
    clsCTG ctg(kDay);
    for (auto _ : state) {
        ctg.Reset();
        for (int i = 0; i < kDay; ++i) {
            const auto v = static_cast<uint8_t>(i);
            ctg.AddData(v, v, v, v, v, v);
        }
        benchmark::DoNotOptimize(ctg.Count());
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_CTG_AppendDay)->Unit(benchmark::kMicrosecond);

void BM_Floor_AppendDay_Memcpy(benchmark::State& state) {
    PlainChannels src, dst;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) std::memcpy(dst.ch[c].data(), src.ch[c].data(), kDay);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_Floor_AppendDay_Memcpy)->Unit(benchmark::kMicrosecond);

// The same day written dot by dot into six plain arrays: what a per-dot append costs at least.
void BM_Floor_AppendDay_Loop(benchmark::State& state) {
    PlainChannels dst;
    for (auto _ : state) {
        for (int i = 0; i < kDay; ++i) {
            const auto v = static_cast<uint8_t>(i);
            for (auto& c : dst.ch) c[static_cast<size_t>(i)] = v;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_Floor_AppendDay_Loop)->Unit(benchmark::kMicrosecond);

// Half a day joined to half a day: in front (argument 0) every dot of the store moves or is copied
// once; behind (argument 1) only the other half is copied.
void BM_CTG_JoinBuf(benchmark::State& state) {
    const bool bAfter = state.range(0) != 0;
    clsCTG ctg(kDay), other(kDay);
    FillCTG(ctg, kDay / 2);
    FillCTG(other, kDay / 2);
    for (auto _ : state) {
        ctg.SetCount(kDay / 2);
        benchmark::DoNotOptimize(ctg.JoinBuf(other, bAfter));
    }
    state.SetBytesProcessed(state.iterations() * 6LL * (bAfter ? kDay / 2 : kDay));
}
BENCHMARK(BM_CTG_JoinBuf)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Floor_JoinBefore_Memmove(benchmark::State& state) {
    PlainChannels a, b;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) {
            std::memmove(a.ch[c].data() + kDay / 2, a.ch[c].data(), kDay / 2);
            std::memcpy(a.ch[c].data(), b.ch[c].data(), kDay / 2);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_Floor_JoinBefore_Memmove)->Unit(benchmark::kMicrosecond);

// The first half of a full day cut off into another store, the rest moved down.
void BM_CTG_CutBuf(benchmark::State& state) {
    clsCTG ctg(kDay), other(kDay);
    FillCTG(ctg, kDay);
    for (auto _ : state) {
        ctg.SetCount(kDay);
        benchmark::DoNotOptimize(ctg.CutBuf(other, kDay / 2));
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_CTG_CutBuf)->Unit(benchmark::kMicrosecond);

void BM_Floor_Cut_Memmove(benchmark::State& state) {
    PlainChannels a, b;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) {
            std::memcpy(b.ch[c].data(), a.ch[c].data(), kDay / 2);
            std::memmove(a.ch[c].data(), a.ch[c].data() + kDay / 2, kDay / 2);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 6LL * kDay);
}
BENCHMARK(BM_Floor_Cut_Memmove)->Unit(benchmark::kMicrosecond);

// An hour removed from the start of a full day: the remaining 23 hours move down.
void BM_CTG_RemoveSect(benchmark::State& state) {
    clsCTG ctg(kDay);
    FillCTG(ctg, kDay);
    for (auto _ : state) {
        ctg.SetCount(kDay);
        benchmark::DoNotOptimize(ctg.RemoveSect(0, 3599));
    }
    state.SetBytesProcessed(state.iterations() * 6LL * (kDay - 3600));
}
BENCHMARK(BM_CTG_RemoveSect)->Unit(benchmark::kMicrosecond);

void BM_Floor_RemoveSect_Memmove(benchmark::State& state) {
    PlainChannels a;
    for (auto _ : state) {
        for (int c = 0; c < 6; ++c) std::memmove(a.ch[c].data(), a.ch[c].data() + 3600, kDay - 3600);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 6LL * (kDay - 3600));
}
BENCHMARK(BM_Floor_RemoveSect_Memmove)->Unit(benchmark::kMicrosecond);

// A full event list over a day: a mark every 84 dots, a time anchor (gap) every 64th mark.
std::vector<int32_t> EventDots() {
    std::vector<int32_t> d(kEvents);
    for (int i = 0; i < kEvents; ++i) d[static_cast<size_t>(i)] = i * (kDay / kEvents);
    return d;
}

void FillEvents(clsEventList& list) {
    const auto dots = EventDots();
    for (int i = 0; i < kEvents; ++i)
        list.AddData(i % 64 == 0 ? 9 : 3, 45000.0 + i / 1440.0, dots[static_cast<size_t>(i)], "mark");
}

void BM_EventList_FindAfter(benchmark::State& state) {
    clsEventList list(kEvents);
    FillEvents(list);
    int32_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindAfter(key));
        key = (key + 7919) % kDay;
    }
}
BENCHMARK(BM_EventList_FindAfter);

void BM_EventList_GetRealTime(benchmark::State& state) {
    clsEventList list(kEvents);
    FillEvents(list);
    int32_t dot = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.GetRealTime(dot, 0));
        dot = (dot + 7919) % kDay;
    }
}
BENCHMARK(BM_EventList_GetRealTime);

void BM_Floor_BinarySearch(benchmark::State& state) {
    const auto dots = EventDots();
    int32_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::lower_bound(dots.begin(), dots.end(), key));
        key = (key + 7919) % kDay;
    }
}
BENCHMARK(BM_Floor_BinarySearch);

}  // namespace

BENCHMARK_MAIN();
