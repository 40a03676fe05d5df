#pragma once
// The real recordings (one CSV per recording, one row per second) read into byte channels, and
// turned into a trace file through the trace builders. They are not part of the project: they are
// read from $CALVORA_SHARED_DIR, by default ../shared/data/ctg-real beside the source tree, and a
// check that needs them skips with RealCtgMissing() when they are not there. The tests that must
// always run play the simulator's synthetic recording instead (SyntheticCtg.h).
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "tests/support/TraceBuilders.h"

namespace testsupport {

struct RealCtg {
    QByteArray fhr1, fhr2, ua;  // one byte per second, 255 = no value
    [[nodiscard]] bool Empty() const { return fhr1.isEmpty(); }
};

// The folder of the real recordings.
[[nodiscard]] QString RealCtgDir();
// The one message a check skips with when the real recordings are missing.
[[nodiscard]] std::string RealCtgMissing();

// A recording by its name ("train01"); empty when the file is missing or holds no rows.
[[nodiscard]] RealCtg ReadRealCtg(const QString& name);
// The same from a CSV of that form at any path.
[[nodiscard]] RealCtg ReadRealCtgFile(const QString& path);

// Writes the recording as such a CSV (second,fhr1,fhr2,ua); false when the file cannot be written.
bool WriteCtgCsv(const QString& path, const RealCtg& ctg);

// A version 3.0 trace file of the recording with FHR1, FHR2 and UA present, a start-of-recording
// mark at tStart on dot 0 and the further marks given.
[[nodiscard]] QByteArray RealCtgTrace(const RealCtg& ctg, double tStart,
                                      const std::vector<TrcEvent>& marks = {});

// The recording of the chart's golden images: train01 starting 2026-03-14 08:00:00, with marks of
// most kinds between minutes 32 and 47. Empty when the recording is missing.
[[nodiscard]] QByteArray GoldenChartTrace();

}  // namespace testsupport
