// The CTG chart: a full draw of a 20-minute pane 1,200 pixels wide and of a 2-hour span, and the
// incremental draw of one new second, each beside its floor: filling the same area of the picture
// once. The recording has both heart rates, UA and a start mark; the settings are the defaults.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "bench/ChartBenchMain.h"
#include "common/vb/Date.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 480;

// Heart rates wandering around 140 with decelerations, contractions every three minutes.
void Record(clsCTG& ctg, int nDots) {
    for (int i = ctg.Count(); i < nDots; ++i) {
        const double t = i / 60.0;
        const auto fhr = static_cast<uint8_t>(140 + 12 * std::sin(t * 1.7) + 6 * std::sin(i * 0.9));
        const auto ua = static_cast<uint8_t>(15 + 60 * std::pow(std::max(0.0, std::sin(t * 2.1)), 4));
        ctg.AddData(fhr, static_cast<uint8_t>(fhr - 10), ua, 255, 255, 255);
    }
}

struct Chart {
    clsCTG ctg{86400};
    clsEventList events;
    clsExamInfo exam;
    clsDrawCTG draw;
    QImage img{kWidth, kHeight, QImage::Format_RGB32};
    QPainter p{&img};
    ChartPicture pic{p};

    Chart(int nDots, int32_t nFixTimeLen) {
        events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
        Record(ctg, nDots);
        draw.SetCTG(ctg, events, exam);
        draw.DrawCTGInit(pic, nFixTimeLen);
    }
};

void FullDraw(benchmark::State& state, int32_t nSeconds) {
    Chart c(nSeconds, nSeconds);
    for (auto _ : state) c.draw.DrawCTG(c.pic, true);
}

void BM_Chart_FullDraw20Minutes(benchmark::State& state) {
    FullDraw(state, 1200);
}
BENCHMARK(BM_Chart_FullDraw20Minutes)->Unit(benchmark::kMicrosecond);

void BM_Chart_FullDraw2Hours(benchmark::State& state) {
    FullDraw(state, 7200);
}
BENCHMARK(BM_Chart_FullDraw2Hours)->Unit(benchmark::kMicrosecond);

void BM_Floor_FillPaneOnce(benchmark::State& state) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    for (auto _ : state) p.fillRect(0, 0, kWidth, kHeight, QColor(255, 255, 255));
}
BENCHMARK(BM_Floor_FillPaneOnce)->Unit(benchmark::kMicrosecond);

// Each second the pane adds one dot, one column at 60 pixels a minute; when the pane is full it
// starts again from half full (not timed).
void BM_Chart_IncrementalSecond(benchmark::State& state) {
    Chart c(600, 1200);
    c.draw.DrawCTG(c.pic, true);
    for (auto _ : state) {
        if (c.ctg.Count() >= 1200) {
            state.PauseTiming();
            c.ctg.SetCount(600);
            c.draw.DrawCTG(c.pic, true);
            state.ResumeTiming();
        }
        Record(c.ctg, c.ctg.Count() + 1);
        c.draw.DrawCTG(c.pic, false);
    }
}
BENCHMARK(BM_Chart_IncrementalSecond)->Unit(benchmark::kMicrosecond);

void BM_Floor_FillOneColumn(benchmark::State& state) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    int x = 0;
    for (auto _ : state) {
        p.fillRect(x, 0, 1, kHeight, QColor(255, 255, 255));
        x = (x + 1) % kWidth;
    }
}
BENCHMARK(BM_Floor_FillOneColumn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return ChartBenchMain(argc, argv);
}
