// The gateway's automatic search for a serial port, which it runs every second while no monitor
// is on its port: the list of present ports, beside the floor of a fixed port (its device name
// alone). The list should cost a few times the floor, not the walk over every terminal of the
// system that the serial port's own list makes.
#include <benchmark/benchmark.h>

#include <QSerialPortInfo>
#include <QTemporaryDir>

#include "common/funlib/CommPorts.h"
#include "common/funlib/Settings.h"

namespace {

// A settings folder of its own for the whole run, with one port pointed at a file of its own.
struct Folder {
    QTemporaryDir dir;
    Folder() {
        qputenv("CALVORA_CONFIG_DIR", dir.path().toLocal8Bit());
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("CommPorts"), QStringLiteral("COM3"),
                                 dir.filePath(QStringLiteral("missing-port")));
    }
};

void Settings() {
    static Folder f;
}

// The floor: what a fixed port asks each second.
void BM_FixedPortDevice(benchmark::State& state) {
    Settings();
    for (auto _ : state) benchmark::DoNotOptimize(mdlFunLib::CommPortDevice(1));
}
BENCHMARK(BM_FixedPortDevice);

// The automatic search's list of present ports.
void BM_AutoSearchPorts(benchmark::State& state) {
    Settings();
    for (auto _ : state) benchmark::DoNotOptimize(mdlFunLib::EnumCommPorts());
}
BENCHMARK(BM_AutoSearchPorts);

// The system's list of every serial terminal, as the search once asked it, for comparison.
void BM_SystemSerialList(benchmark::State& state) {
    Settings();
    for (auto _ : state) benchmark::DoNotOptimize(QSerialPortInfo::availablePorts());
}
BENCHMARK(BM_SystemSerialList);

}  // namespace

BENCHMARK_MAIN();
