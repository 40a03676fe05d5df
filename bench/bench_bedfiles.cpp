// Opening a recording into a bed in a month folder of the archive that holds 10,000 files: each of
// the bed's three files (trace, trend, NIBP list) looks for its spare copies before it loads, in
// one listing of the folder. The look-up sits beside the plain load of the same files, its floor.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsTrc.h"
#include "common/mdlDefine.h"
#include "common/vb/Date.h"

namespace {

constexpr int kFilesInFolder = 10000;
constexpr int kDots = 3600;

// The folder: other exams' files around one exam of an hour with its trend and NIBP list.
struct MonthFolder {
    QTemporaryDir dir;
    QString stem;
    MonthFolder() {
        stem = dir.path() + QStringLiteral("/17-Anna-20240305");
        for (int i = 0; i < kFilesInFolder - 3; ++i) {
            static const char* const ext[] = {".trc", ".mvs", ".nbp", ".rpt1", ".ptg"};
            QFile f(dir.path() + QStringLiteral("/%1-Patient-202403%2%3")
                                     .arg(i)
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(QLatin1String(ext[i % 5])));
            if (f.open(QIODevice::WriteOnly)) f.write("x");
        }
        gLangStr.assign(1000, QString());
        clsCTG ctg;
        clsEventList events;
        clsExamInfo exam;
        for (int i = 0; i < kDots; ++i) ctg.AddData(140, 255, 20, 255, 255, 255);
        clsTrc trc;
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        (void)trc.SaveToFile(stem + QStringLiteral(".trc"));
        clsMVSTrend trend;
        clsNIBPList nibp;
        const vb::Date t0 = vb::MakeDate(2024, 3, 5, 8, 0, 0);
        for (int i = 0; i < 60; ++i) {
            (void)trend.AddData(t0 + i / 1440.0, 80, 98, 120, 80, 90, 16, 37, 255);
            (void)nibp.AddData(t0 + i / 1440.0, 120, 80, 90);
        }
        (void)trend.SaveToFile(stem + QStringLiteral(".mvs"));
        (void)nibp.SaveToFile(stem + QStringLiteral(".nbp"));
    }
};

MonthFolder& Folder() {
    static MonthFolder folder;
    return folder;
}

// The three stores a bed loads, bound as the bed binds them.
struct BedStores {
    clsCTG ctg;
    clsEventList events;
    clsExamInfo exam;
    clsTrc trc;
    clsMVSTrend trend;
    clsNIBPList nibp;
    explicit BedStores(const QString& stem) {
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        trc.SetFileName(stem + QStringLiteral(".trc"));
        trend.sFileName = stem + QStringLiteral(".mvs");
        nibp.sFileName = stem + QStringLiteral(".nbp");
    }
};

void BM_SpareCopies_InAFolderOf10000(benchmark::State& state) {
    const QString trc = Folder().stem + QStringLiteral(".trc");
    for (auto _ : state) benchmark::DoNotOptimize(recording::SpareCopies(trc));
}
BENCHMARK(BM_SpareCopies_InAFolderOf10000)->Unit(benchmark::kMicrosecond);

// What a bed's open reads: the newest readable of each file and its copies, the folder listed
// once for the three (clsDevice::LoadFiles).
void BM_BedOpen_ThreeFilesOneListing(benchmark::State& state) {
    BedStores bed(Folder().stem);
    for (auto _ : state) {
        const recording::FolderNames names(Folder().stem);
        benchmark::DoNotOptimize(bed.trc.LoadNewest(true, nullptr, &names));
        benchmark::DoNotOptimize(bed.trend.LoadNewest(nullptr, &names));
        benchmark::DoNotOptimize(bed.nibp.LoadNewest(nullptr, &names));
    }
    if (bed.ctg.Count() != kDots) state.SkipWithError("the trace did not load");
}
BENCHMARK(BM_BedOpen_ThreeFilesOneListing)->Unit(benchmark::kMicrosecond);

// The same, each file listing the folder for itself.
void BM_LoadNewest_ThreeFiles(benchmark::State& state) {
    BedStores bed(Folder().stem);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bed.trc.LoadNewest());
        benchmark::DoNotOptimize(bed.trend.LoadNewest());
        benchmark::DoNotOptimize(bed.nibp.LoadNewest());
    }
    if (bed.ctg.Count() != kDots) state.SkipWithError("the trace did not load");
}
BENCHMARK(BM_LoadNewest_ThreeFiles)->Unit(benchmark::kMicrosecond);

// The floor: the same three files loaded by name, no copy looked for.
void BM_Floor_LoadFile_ThreeFiles(benchmark::State& state) {
    BedStores bed(Folder().stem);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bed.trc.LoadFile(false));
        benchmark::DoNotOptimize(bed.trend.LoadFile(false));
        benchmark::DoNotOptimize(bed.nibp.LoadFile(false));
    }
    if (bed.ctg.Count() != kDots) state.SkipWithError("the trace did not load");
}
BENCHMARK(BM_Floor_LoadFile_ThreeFiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
