#pragma once
// The main of a benchmark that draws charts: an offscreen GUI application (fonts need one), the
// settings from an empty store of their own, and the chart's settings globals with their defaults.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "tests/support/ChartSettings.h"

inline int ChartBenchMain(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir config;
    qputenv("CALVORA_CONFIG_DIR", config.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    const testsupport::ChartSettings globals;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
