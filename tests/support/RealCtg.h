#pragma once
// The real recordings of ../shared/data/ctg-real (one CSV per recording, one row per second) read
// into byte channels, and turned into a trace file through the trace builders.
#include <QByteArray>
#include <QString>
#include <vector>

#include "tests/support/TraceBuilders.h"

namespace testsupport {

struct RealCtg {
    QByteArray fhr1, fhr2, ua;  // one byte per second, 255 = no value
    [[nodiscard]] bool Empty() const { return fhr1.isEmpty(); }
};

// A recording by its name ("train01"); empty when the file is missing or holds no rows.
[[nodiscard]] RealCtg ReadRealCtg(const QString& name);
// The same from a CSV of that form at any path.
[[nodiscard]] RealCtg ReadRealCtgFile(const QString& path);

// A version 3.0 trace file of the recording with FHR1, FHR2 and UA present, a start-of-recording
// mark at tStart on dot 0 and the further marks given.
[[nodiscard]] QByteArray RealCtgTrace(const RealCtg& ctg, double tStart,
                                      const std::vector<TrcEvent>& marks = {});

// The recording of the chart's golden images: train01 starting 2026-03-14 08:00:00, with marks of
// most kinds between minutes 32 and 47. Empty when the recording is missing.
[[nodiscard]] QByteArray GoldenChartTrace();

}  // namespace testsupport
