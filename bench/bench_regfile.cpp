// The settings store's .reg files: an import and an export of many values, and an import of one
// long value written over many continued lines. Each grows with its argument; the time per value or
// per line must stay flat (the store is read and written once, continued lines are joined once).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/funlib/RegFile.h"
#include "common/funlib/Settings.h"
#include "common/funlib/UnicodeText.h"

namespace {

const QString kApp = QStringLiteral("Calvora");

// A settings folder of its own for the whole run.
struct Folder {
    QTemporaryDir dir;
    Folder() { qputenv("CALVORA_CONFIG_DIR", dir.path().toLocal8Bit()); }
    [[nodiscard]] QString File(const QString& name) const { return dir.filePath(name); }
};

Folder& TheFolder() {
    static Folder f;
    return f;
}

QString Header() {
    return QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + mdlFunLib::RegKeyOfApp(kApp);
}

void WriteFile(const QString& path, const QString& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(mdlFunLib::EncodeUtf16Le(text));
}

// n values spread over sections of 100.
QString ManyValues(int64_t n) {
    QString text = Header() + QStringLiteral("]\r\n");
    for (int64_t i = 0; i < n; ++i) {
        if (i % 100 == 0)
            text += QStringLiteral("\r\n[%1\\Dev%2]\r\n").arg(mdlFunLib::RegKeyOfApp(kApp)).arg(i / 100);
        text += QStringLiteral("\"sKey%1\"=\"value %1\"\r\n").arg(i);
    }
    return text;
}

// One text value of n continued lines of 16 bytes each.
QString LongValue(int64_t n) {
    QString text = Header() + QStringLiteral("\\AppEx]\r\n\"sLong\"=hex(1):");
    for (int64_t i = 0; i < n; ++i)
        text += QStringLiteral("41,00,42,00,43,00,44,00,45,00,46,00,47,00,48,00,\\\r\n  ");
    return text + QStringLiteral("00,00\r\n");
}

void BM_ImportManyValues(benchmark::State& state) {
    const QString file = TheFolder().File(QStringLiteral("many.reg"));
    WriteFile(file, ManyValues(state.range(0)));
    for (auto _ : state) {
        QFile::remove(mdlFunLib::SettingsFile(kApp));
        benchmark::DoNotOptimize(mdlFunLib::ImportRegFile(file, kApp).nValues);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportManyValues)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ExportManyValues(benchmark::State& state) {
    const QString in = TheFolder().File(QStringLiteral("many.reg"));
    const QString out = TheFolder().File(QStringLiteral("out.reg"));
    WriteFile(in, ManyValues(state.range(0)));
    QFile::remove(mdlFunLib::SettingsFile(kApp));
    mdlFunLib::ImportRegFile(in, kApp);
    for (auto _ : state) benchmark::DoNotOptimize(mdlFunLib::ExportRegFile(out, kApp).nValues);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportManyValues)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ImportContinuedLines(benchmark::State& state) {
    const QString file = TheFolder().File(QStringLiteral("long.reg"));
    WriteFile(file, LongValue(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mdlFunLib::ImportRegFile(file, kApp).nValues);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportContinuedLines)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
