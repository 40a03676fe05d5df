#pragma once
// A span of FHR and UA dots drawn by hand, and an analyser with built-in thresholds (no
// CTGExpert.cfg in the test's program folder) and its own settings folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Viewer/analysis/clsCTGExpert.h"
#include "tests/support/TestEnv.h"

namespace analysistest {

struct Span {
    std::vector<uint8_t> fhr, ua;
    explicit Span(int n, uint8_t f = 140, uint8_t u = 10)
        : fhr(static_cast<size_t>(n), f), ua(static_cast<size_t>(n), u) {}
    // Dots from..to, both included.
    Span& Fhr(int from, int to, uint8_t v) {
        std::fill(fhr.begin() + from, fhr.begin() + to + 1, v);
        return *this;
    }
    Span& Ua(int from, int to, uint8_t v) {
        std::fill(ua.begin() + from, ua.begin() + to + 1, v);
        return *this;
    }
    [[nodiscard]] int N() const { return static_cast<int>(fhr.size()); }
};

class AnalyserTest : public ::testing::Test {
protected:
    int Run(Span& s) { return x->Analyse(s.fhr, s.ua, s.N()); }
    // The peaks of one kind, in list order.
    [[nodiscard]] std::vector<clsCTGPeak> Peaks(int32_t nStyle) const {
        std::vector<clsCTGPeak> v;
        for (const clsCTGPeak* p : x->CTGPeakList)
            if (p->nStyle == nStyle) v.push_back(*p);
        return v;
    }

    testsupport::TestEnv env;
    std::unique_ptr<clsCTGExpert> x = std::make_unique<clsCTGExpert>();
};

}  // namespace analysistest
