// One second of a live bed view's panes with every module, as its 100 ms tick runs them: the
// numeric area once, the three sweeps on each of the ten ticks, the CTG pane's new second, and a
// repaint of the trend, NIBP and event lists; beside it, the length of the second itself (1 s) is
// what this must stay far below, and each part is measured alone too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "Viewer/bed/clsDevice.h"
#include "tests/support/ChartSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/panes/ListPane.h"
#include "Viewer/panes/NumArea.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/panes/clsDrawWave.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"
#include "common/vb/Date.h"

namespace {

// The view's time, moved by the benchmark: 100 ms a tick.
class SimClock final : public platform::Clock {
public:
    uint32_t Milliseconds() override { return ms; }
    // The wall clock stands still at 09:00; only the millisecond counter moves.
    QDateTime Now() override { return QDateTime(QDate(2026, 3, 14), QTime(9, 0)); }
    uint32_t ms = 1000;
};

// Member order matters: the painter needs ctgImg built before it and must end before the image
// goes, and the lists and sweeps are destroyed while their parent widget back still exists.
struct LiveBed {
    SimClock clock;
    clsDevice bed;
    QWidget back;
    // Plain pointers, since back is the Qt parent of these widgets and deletes them.
    PanePicture* waves[3];
    clsDrawWave draw[3];
    QImage numArea{121, 560, QImage::Format_RGB32};
    QImage ctgImg{900, 380, QImage::Format_RGB32};
    QPainter ctgPainter{&ctgImg};
    ChartPicture ctgPic{ctgPainter};
    clsDrawCTG ctg;
    std::unique_ptr<ListPane> lists[3];
    int nSecond = 0;

    LiveBed() {
        platform::SetClock(&clock);
        bed.bInitDevice = true;
        bed.bHaveFMAP = bed.bHaveECG = bed.bHaveSpO2 = bed.bHaveNIBP = true;
        clsRTNum& rt = bed.RTNum;
        rt.nFHR1 = 142, rt.nFHR2 = 131, rt.nUA = 18, rt.nHR = 84, rt.nSpO2 = 98;
        rt.nSYS = 120, rt.nDIA = 80, rt.nMAP = 93, rt.nRR = 18, rt.nTemp1 = 120;
        back.resize(1200, 760);
        // The sweeps are given the bed's own rings, the same ones AddSecond fills, so new samples
        // reach them without another call.
        clsWave* rings[3] = {&bed.ECGWave, &bed.RespWave, &bed.PlethWave};
        const uint8_t scale[3][3] = {{1, 254, 128}, {0, 254, 0}, {0, 100, 0}};
        for (int i = 0; i < 3; ++i) {
            waves[i] = new PanePicture(&back);
            waves[i]->setGeometry(0, 190 * i, 540, 180);
            waves[i]->show();
            draw[i].Init(rings[i], scale[i][0], scale[i][1], scale[i][2], QStringLiteral("W"));
        }
        back.show();
        for (int i = 0; i < 3; ++i) draw[i].DrawInit(waves[i], 0x00FF00, 0, i != 0, 0.1, 0, i == 0 ? 2 : 1);
        const vb::Date t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
        bed.EventList.AddData(clsEventList::kMarkRecordStart, t0, 0, QString());
        // Ten minutes of history before the panes are set up: 600 CTG values and trend entries,
        // and 10 NIBP readings, at seconds 0, 60 and so on up to 540.
        for (int i = 0; i < 600; ++i) AddSecond();
        ctg.SetCTG(bed.CTG, bed.EventList, bed.ExamInfo);
        ctg.DrawCTGInit(ctgPic, 1200);
        ctg.DrawCTG(ctgPic, true);
        lists[0] = std::make_unique<MVSListPane>(&back);
        lists[1] = std::make_unique<NIBPListPane>(&back);
        lists[2] = std::make_unique<EventListPane>(&back);
        for (auto& l : lists) {
            l->picBack->resize(540, 380);
            l->SetDevice(&bed);
            l->Init(0);
            l->Resize();
        }
        for (int i = 0; i < 3; ++i) Ticks(10);  // past the start-up pause
    }
    // Runs before the members are destroyed, so the global clock pointer is withdrawn while clock
    // still exists.
    ~LiveBed() { platform::SetClock(nullptr); }

    // The monitor's second: waves, a CTG dot, a trend entry and now and then an NIBP reading.
    void AddSecond() {
        // One second of samples: 125 for the ECG, 60 shared by respiration and plethysmogram. The
        // ECG has a spike at samples 10 and 72, thus two beats a second. The sine runs on over the
        // second's border: the last phase of second 0 is 5.9, the first of second 1 is 6.0.
        std::vector<uint8_t> ecg(125), r(60);
        for (int i = 0; i < 125; ++i) ecg[i] = static_cast<uint8_t>(i % 62 == 10 ? 230 : 128);
        for (int i = 0; i < 60; ++i)
            r[i] = static_cast<uint8_t>(50 + 40 * std::sin((nSecond * 60 + i) * 0.1));
        (void)bed.ECGWave.SetNewBuf(ecg.data());
        bed.ECGWave.AddBuf(true);
        (void)bed.RespWave.SetNewBuf(r.data());
        bed.RespWave.AddBuf(true);
        (void)bed.PlethWave.SetNewBuf(r.data());
        bed.PlethWave.AddBuf(true);
        // Swings between 130 and 150 with a period of about 126 seconds; the second rate, 10
        // lower, stays well inside a uint8_t.
        const auto fhr = static_cast<uint8_t>(140 + 10 * std::sin(nSecond * 0.05));
        // The benchmark library picks the number of passes, so the recording is cut back to 600
        // values on reaching 86000 instead of growing without end.
        if (bed.CTG.Count() >= 86000) bed.CTG.SetCount(600);
        bed.CTG.AddData(fhr, static_cast<uint8_t>(fhr - 10), 20, 255, 255, 255);
        // Dates count in days, so second 600 adds 600 / 86400 and gives 08:10:00. nSecond is not
        // set back when the CTG is cut.
        const vb::Date t = vb::MakeDate(2026, 3, 14, 8, 0, 0) + nSecond / 86400.0;
        // The cap of 1000 entries bounds the stored trend however long the benchmarks run; the
        // NIBP list below has the same cap but gains just one reading in 60 seconds.
        if (bed.MVSTrend.Count() < 1000) bed.MVSTrend.AddData(t, 84, 98, 120, 80, 93, 18, 120, 255);
        if (nSecond % 60 == 0 && bed.NIBPList.Count() < 1000) bed.NIBPList.AddData(t, 120, 80, 93);
        ++nSecond;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // Time moves before the draw, so each sweep sees 100 ms more than at its last call;
            // ten ticks match the samples of one AddSecond.
            clock.ms += 100;
            for (clsDrawWave& d : draw) benchmark::DoNotOptimize(d.DrawWave());
        }
    }
    void NumArea() {
        // Builds the items from the bed anew on each call, so the measured time covers collecting
        // the values as well as drawing them.
        numarea::Draw(numArea, numarea::Items(bed, true), true, 10, 2, conFontName, conFontSize);
    }
};

// Borrowed from main, which sets it before the benchmarks run and clears it afterwards. They all
// share this one bed, so data added by one is still there for the next.
LiveBed* g_bed = nullptr;

// New data goes in first, then the panes draw it. The counter inverts passes per second of
// processor time into seconds per pass: 5 ms a pass gives 0.005 of the second it stands for.
void BM_Panes_OneSecondOfALiveBedView(benchmark::State& state) {
    LiveBed& b = *g_bed;
    for (auto _ : state) {
        b.AddSecond();
        b.NumArea();
        b.Ticks(10);
        b.ctg.DrawCTG(b.ctgPic, false);
        for (auto& l : b.lists) l->Draw();
    }
    // The part of the second itself that the panes' work takes.
    state.counters["share_of_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Panes_OneSecondOfALiveBedView)->Unit(benchmark::kMicrosecond);

// Adds no data between passes, so the same values are drawn each time.
void BM_Panes_NumericArea(benchmark::State& state) {
    for (auto _ : state) g_bed->NumArea();
}
BENCHMARK(BM_Panes_NumericArea)->Unit(benchmark::kMicrosecond);

// The sweeps need fresh samples for every ten ticks, so this time includes the cost of AddSecond.
void BM_Panes_ThreeSweepsOneSecond(benchmark::State& state) {
    for (auto _ : state) {
        g_bed->AddSecond();
        g_bed->Ticks(10);
    }
}
BENCHMARK(BM_Panes_ThreeSweepsOneSecond)->Unit(benchmark::kMicrosecond);

// Repaints the MVS list alone. Its length depends on what ran before: 600 entries after the setup,
// up to 1000 once other benchmarks have added seconds.
void BM_Panes_ListRepaint(benchmark::State& state) {
    for (auto _ : state) g_bed->lists[0]->Draw();
}
BENCHMARK(BM_Panes_ListRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which chooses its platform plugin on construction; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir config;
    // Set before ChartSettings is created, and config is declared first so that the folder
    // outlives both the settings and the application.
    qputenv("CALVORA_CONFIG_DIR", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const testsupport::ChartSettings globals;
    {
        // The inner block destroys the bed's widgets while the QApplication still exists, as Qt
        // requires.
        LiveBed bed;
        g_bed = &bed;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_bed = nullptr;
    }
    return 0;
}
