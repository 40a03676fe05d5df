#pragma once
// The analysis of a section of a trace as the scoring report runs it, shared by the analysis and
// chart probes: the options that choose the standard and the FHR channel, and the run itself.
#include <QStringList>
#include <cstdint>

class clsCTGExpert;

namespace probe {

struct LoadedTrace;

struct AnalysisOptions {
    int32_t nStandard = -1;  // -1: the stored standard
    int nChannel = 0;        // 1 or 2; 0: FHR1, or FHR2 when only that one was recorded
};

// Takes "--standard N" (0..3) and "--channel 1|2" out of the arguments.
[[nodiscard]] AnalysisOptions TakeAnalysisOptions(QStringList& args);

// Analyses dots nFrom .. nFrom + nLen - 1 of the chosen channel into the analyser's record and peak
// list; the analyser's result, and the channel it scored in *nChannel.
int32_t AnalyseSection(clsCTGExpert& expert, const LoadedTrace& rec, int32_t nFrom, int32_t nLen,
                       const AnalysisOptions& opt, int* nChannel);

}  // namespace probe
