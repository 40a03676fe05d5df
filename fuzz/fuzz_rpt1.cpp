// The analysis-result file (.rpt1, .rpt12), version 1.0 and the old text format. A file that loads is
// saved and loaded again: the same peaks and result, and the same bytes when saved once more.
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsRpt1.h"
#include "fuzz/FuzzEnv.h"

namespace {

struct Bound {
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    clsRpt1 rpt;
    explicit Bound(const QString& file) {
        rpt.SetCTGExpInfo(info);
        rpt.SetCTGPeakList(peaks);
        rpt.Init(file);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    Bound first(env.Write(QStringLiteral("in.rpt1"), data, size));
    if (first.rpt.LoadFile()) {
        const QString out = env.Dir() + QStringLiteral("/out.rpt1");
        FUZZ_CHECK(first.rpt.SaveToFile(out));
        Bound second(out);
        FUZZ_CHECK(second.rpt.LoadFile());
        FUZZ_CHECK(second.peaks.Count() == first.peaks.Count());
        FUZZ_CHECK(second.rpt.Encode() == first.rpt.Encode());
    }
    env.ClearLog();
    return 0;
}
