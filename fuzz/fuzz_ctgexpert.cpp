// The analysis thresholds file CTGExpert.cfg: whatever it holds, the thresholds keep the scan
// sound, and an analysis of a span with accelerations, a deceleration, a contraction and gaps runs
// to its end under every scoring standard with peaks inside the span.
#include <vector>

#include "Viewer/analysis/clsCTGExpert.h"
#include "fuzz/FuzzEnv.h"

namespace {

constexpr int32_t kDots = 600;

// Ten minutes at one dot a second.
struct Span {
    std::vector<uint8_t> fhr = std::vector<uint8_t>(kDots, 140), ua = std::vector<uint8_t>(kDots, 10);
    Span() {
        for (size_t i = 100; i < 130; ++i) fhr[i] = 160;
        for (size_t i = 400; i < 425; ++i) fhr[i] = 162;
        for (size_t i = 300; i < 340; ++i) fhr[i] = 115;
        for (size_t i = 250; i < 310; ++i) ua[i] = 50;
        fhr[450] = 255;
        ua[451] = 255;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    // The constructor reads the file of the program folder; later inputs are read again.
    static clsCTGExpert x;
    x.ReadThresholds(env.Write(QStringLiteral("CTGExpert.cfg"), data, size));
    const clsCTGExpert::Thresholds& t = x.GetThresholds();
    FUZZ_CHECK(t.nMinAcHeight >= 1 && t.nMinDcHeight >= 1);
    FUZZ_CHECK(t.nUCOffset >= 0 && t.nUCOffset <= 254 && t.nMinUCHeight > t.nUCOffset);
    FUZZ_CHECK(t.nFMAccDelay >= 0 && t.fMinGoodRate >= 0.0F);
    for (int32_t standard = 0; standard <= 3; ++standard) {
        x.SetGradeStandard(standard);
        Span s;
        const int32_t r = x.Analyse(s.fhr, s.ua, kDots);
        FUZZ_CHECK(r == 0 || r == -1);
        FUZZ_CHECK(x.bAnalyseOK == (r == 0));
        for (const clsCTGPeak* p : x.CTGPeakList) {
            FUZZ_CHECK(p->nStart >= 0 && p->nStart < kDots);
            FUZZ_CHECK(p->nMidValPtr >= 0 && p->nMidValPtr < kDots);
        }
        for (int32_t col = 0; col < 6; ++col)
            for (int32_t row = 0; row < 6; ++row) (void)x.GetGradeItem(col, row);
    }
    env.ClearLog();
    return 0;
}
