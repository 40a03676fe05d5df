// The trace file of a full day: six channels of 86,400 dots and 1,024 marks, saved (with the
// backup copy of the file it replaces) and loaded through the trace object, each beside its floor:
// writing or reading the same number of bytes in one call, and for the save also the flush and
// rename a crash-safe replacement needs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <QFile>
#include <QTemporaryDir>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"

namespace {

constexpr int kDay = 86400;
constexpr int kEvents = 1024;
constexpr qint64 kFileBytes = 4096 + 6LL * kDay + 76LL * kEvents;

struct Day {
    QTemporaryDir dir;
    clsCTG ctg{kDay};
    clsEventList events{kEvents};
    clsExamInfo exam;
    clsTrc trc;
    QString file;

    Day() {
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        exam.sName = QStringLiteral("Benchmark");
        exam.nFHR1Exist = exam.nFHR2Exist = exam.nUAExist = exam.nAFMExist = exam.nMHRExist =
            exam.nMSpO2Exist = 1;
        for (int i = 0; i < kDay; ++i) {
            const auto v = static_cast<uint8_t>(60 + i % 150);
            ctg.AddData(v, v, static_cast<uint8_t>(i % 100), 0, v, 98);
        }
        for (int i = 0; i < kEvents; ++i)
            events.AddData(clsEventList::kMarkText, 45000.0 + i / 1440.0, i * 84,
                           QStringLiteral("mark %1").arg(i));
        file = dir.path() + QStringLiteral("/day.trc");
        trc.SetFileName(file);
    }
};

void BM_Trace_SaveDay(benchmark::State& state) {
    Day d;
    for (auto _ : state) {
        if (!d.trc.SaveFile()) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Trace_SaveDay)->Unit(benchmark::kMicrosecond);

void BM_Floor_WriteDayInOneCall(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes(kFileBytes, '\x55');
    const QString file = dir.path() + QStringLiteral("/day.bin");
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Floor_WriteDayInOneCall)->Unit(benchmark::kMicrosecond);

// The floor of a crash-safe save: the one-call write into a temporary file, its flush to the
// disk, the rename over the old file and the flush of the folder that makes the rename last.
void BM_Floor_WriteFlushRenameDay(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray bytes(kFileBytes, '\x55');
    const QByteArray file = QFile::encodeName(dir.path() + QStringLiteral("/day.bin"));
    const QByteArray temp = file + ".saving";
    for (auto _ : state) {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 &&
                        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || std::rename(temp.constData(), file.constData()) != 0) state.SkipWithError("write failed");
        const int dfd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Floor_WriteFlushRenameDay)->Unit(benchmark::kMicrosecond);

void BM_Trace_LoadDay(benchmark::State& state) {
    Day d;
    if (!d.trc.SaveFile()) state.SkipWithError("save failed");
    for (auto _ : state) {
        if (!d.trc.LoadFile(false)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(d.ctg.Count());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Trace_LoadDay)->Unit(benchmark::kMicrosecond);

void BM_Floor_ReadDayInOneCall(benchmark::State& state) {
    Day d;
    if (!d.trc.SaveFile()) state.SkipWithError("save failed");
    for (auto _ : state) {
        QFile f(d.file);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("open failed");
        const QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_Floor_ReadDayInOneCall)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
