// Long- and short-term variability, the accelerations after fetal-movement marks, the scoring
// step, the copies of the two work traces and the centre and median helpers of the analyser.
#include <algorithm>
#include <array>
#include <cmath>

#include "Viewer/analysis/clsCTGExpert.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

constexpr uint8_t kNoValue = 255;

int32_t Dps() {
    return std::max(conCTGDotPerSecond, 1);
}

}  // namespace

void clsCTGExpert::GetLTV(std::span<const uint8_t> FHRBuf, int32_t n) {
    clsCTGExpInfo& r = CTGExpInfo;
    const int32_t h = 30 * Dps();
    const int32_t dpm = 2 * h;
    auto good = [&](int32_t i) { return m_bFHRGood[static_cast<size_t>(i)] != 0; };

    // W(i): mean of the usable dots i-h..i+h-1; the first and last h dots have none.
    m_W.assign(static_cast<size_t>(n), kNoValue);
    int64_t sum = 0;
    int32_t cnt = 0;
    for (int32_t i = 0; i < std::min(2 * h, n); ++i)
        if (good(i)) sum += FHRBuf[i], ++cnt;
    for (int32_t i = h; i <= n - 1 - h; ++i) {
        m_W[static_cast<size_t>(i)] =
            cnt > 0 ? static_cast<uint8_t>(vb::CLng(static_cast<double>(sum) / cnt)) : kNoValue;
        if (good(i - h)) sum -= FHRBuf[i - h], --cnt;
        if (i + h <= n - 1 && good(i + h)) sum += FHRBuf[i + h], ++cnt;
    }
    auto W = [&](int32_t i) { return m_W[static_cast<size_t>(i)]; };

    // Rises above the moving mean that come back to it without a gap.
    std::vector<int32_t> rises;
    int32_t i = h;
    while (i <= n - 1 - h) {
        if (!(FHRBuf[i] > W(i) && good(i))) {
            ++i;
            continue;
        }
        int32_t t = i;
        bool bSpoiled = false;
        do {
            ++t;
            if (t > n - 1 - h || !good(t)) {
                bSpoiled = true;
                break;
            }
        } while (FHRBuf[t] > W(t));
        if (!bSpoiled) rises.push_back(i);
        i = t;
    }

    // The minute holding the most rises after its first one. A fresh analysis starts without a
    // window, so one that finds none never shows the window of an earlier span.
    r.nVAStart = -1;
    int32_t nBest = 0;
    for (size_t k = 0; k < rises.size(); ++k) {
        int32_t nCount = 0;
        for (size_t j = k + 1; j < rises.size() && rises[j] < rises[k] + dpm; ++j) ++nCount;
        if (nCount > nBest) {
            nBest = nCount;
            r.nVAStart = rises[k];
        }
    }
    r.nLTVFreq = nBest;

    // Amplitude around the mean over that minute, kept to the dots where the mean exists.
    int32_t up = 0, down = 0;
    if (r.nVAStart != -1) {
        for (int32_t t = r.nVAStart; t <= std::min(r.nVAStart + dpm - 1, n - 1 - h); ++t) {
            if (!good(t)) continue;
            if (FHRBuf[t] > W(t)) up = std::max(up, FHRBuf[t] - W(t));
            if (FHRBuf[t] < W(t)) down = std::max(down, W(t) - FHRBuf[t]);
        }
    }
    r.nLTVRange = up + down;
}

void clsCTGExpert::GetSTV(std::span<const uint8_t> FHRBuf, int32_t n) {
    // Beat-to-beat change sampled every 3.75 seconds; a dot that is not usable breaks the chain.
    const float fStep = 3.75F * static_cast<float>(Dps());
    float p = 0.0F;
    float fPrevInterval = -1.0F;
    int32_t nPrevRate = -1;
    double fSumBpm = 0.0, fSumMs = 0.0;
    int32_t nCount = 0;
    while (p < static_cast<float>(n - 1)) {
        const int32_t d = vb::CLng(static_cast<double>(p));
        if (m_bFHRGood[static_cast<size_t>(d)]) {
            // Usable dots are never 0, so the interval is finite.
            const float fInterval = 60000.0F / static_cast<float>(FHRBuf[d]);
            if (fPrevInterval > 0.0F) {
                fSumBpm += std::abs(FHRBuf[d] - nPrevRate);
                fSumMs += std::abs(static_cast<double>(fInterval) - static_cast<double>(fPrevInterval));
                ++nCount;
            }
            fPrevInterval = fInterval;
            nPrevRate = FHRBuf[d];
        } else {
            fPrevInterval = -1.0F;
            nPrevRate = -1;
        }
        p += fStep;
    }
    CTGExpInfo.fSTVbpm = static_cast<float>(fSumBpm / std::max(nCount, 1));
    CTGExpInfo.fSTVms = static_cast<float>(fSumMs / std::max(nCount, 1));
}

void clsCTGExpert::GetFMAccInfo(std::span<const uint8_t> FHRBuf, int32_t n) {
    const int32_t b = CTGExpInfo.nFHRBaseline;
    auto above = [&](int32_t q) { return m_bFHRGood[static_cast<size_t>(q)] != 0 && FHRBuf[q] > b; };
    int64_t nSumKeep = 0, nSumHeight = 0;
    for (const int32_t f : m_nFMovOffset) {
        // The search window is kept inside the span; the last dot is never usable.
        const int32_t qEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{f} + m_t.nFMAccDelay, n - 1));
        int32_t q = std::max(f, 0);
        while (q <= qEnd && !above(q)) ++q;
        if (q > qEnd) continue;
        int32_t nKeep = 0, nHeight = 0;
        for (; q < n && above(q); ++q) {
            ++nKeep;
            nHeight = std::max(nHeight, FHRBuf[q] - b);
        }
        nSumKeep += nKeep;
        nSumHeight += nHeight;
    }
    const double nDiv = std::max(CTGExpInfo.nFMovCount, 1);
    m_nFMAccKeep = vb::CLng(static_cast<double>(nSumKeep) / nDiv);
    m_nFMAccHeight = vb::CLng(static_cast<double>(nSumHeight) / nDiv);
}

int32_t clsCTGExpert::DoGrade() {
    const clsCTGExpInfo& r = CTGExpInfo;
    int32_t mask = 0;
    for (const clsCTGPeak* p : CTGPeakList) mask |= p->nStyleEx;
    int32_t nTotal = 0;
    switch (m_nGradeStandard) {
        case 0:
            nTotal = m_KREBS->Grade(r.nFHRBaseline, r.nLTVRange, r.nLTVFreq, r.nAccCount, r.nDecCount,
                                    r.nFMovCount);
            break;
        case 1:
            nTotal = m_Fischer->Grade(r.nFHRBaseline, r.nLTVRange, r.nLTVFreq, mask, mask, r.nAccCount,
                                      r.nDecCount);
            break;
        case 2:
            nTotal =
                m_FischerEx->Grade(r.nFHRBaseline, r.nLTVRange, r.nLTVFreq, r.nAccCount, mask, r.nDecCount);
            break;
        case 3:
            nTotal = m_NST->Grade(r.nFHRBaseline, r.nLTVRange, m_nFMAccKeep, m_nFMAccHeight, r.nFMovCount);
            break;
        default:
            break;
    }
    if (clsGradeStd* std = Standard(m_nGradeStandard)) std->GetGradeBuf(m_sGradeItem);
    for (int32_t k = 0; k < clsGradeStd::kRows; ++k) {
        CTGExpInfo.SetResult(k, m_sGradeItem[4][static_cast<size_t>(k)]);
        CTGExpInfo.SetGrade(k, vb::ValLong(m_sGradeItem[5][static_cast<size_t>(k)]));
    }
    CTGExpInfo.tDoGrade = mdlFunLib::Now();
    return nTotal;
}

namespace {

bool CopyTrace(const std::vector<uint8_t>& src, std::span<uint8_t> dst, int32_t nLen) {
    if (nLen < 0 || static_cast<size_t>(nLen) > src.size() || static_cast<size_t>(nLen) > dst.size())
        return false;
    std::copy_n(src.begin(), nLen, dst.begin());
    return true;
}

}  // namespace

bool clsCTGExpert::GetFHRTrace(std::span<uint8_t> NewTraceBuf, int32_t nLen) const {
    return CopyTrace(m_W, NewTraceBuf, nLen);
}

bool clsCTGExpert::GetUATrace(std::span<uint8_t> NewTraceBuf, int32_t nLen) const {
    return CopyTrace(m_UA, NewTraceBuf, nLen);
}

uint8_t clsCTGExpert::GetCentroid(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo, int32_t nLower,
                                  int32_t nUpper) {
    std::array<int64_t, 256> count{};
    const int32_t nLast = static_cast<int32_t>(std::min<size_t>(Buf.size(), INT32_MAX)) - 1;
    for (int32_t i = std::max(nFrom, 0); i <= std::min(nTo, nLast); ++i) ++count[Buf[i]];
    // Centre of mass of lo..hi, and whether any value lies there.
    auto centre = [&](int32_t lo, int32_t hi, bool* any) {
        int64_t sum = 0, total = 0;
        for (int32_t v = std::max(lo, 0); v <= std::min(hi, 255); ++v)
            sum += v * count[static_cast<size_t>(v)], total += count[static_cast<size_t>(v)];
        *any = total > 0;
        return vb::CLng(static_cast<double>(sum) / static_cast<double>(std::max<int64_t>(total, 1)));
    };
    bool any = false;
    const int32_t c = centre(nLower, nUpper, &any);
    const int32_t c2 = centre(std::max(nLower, c - 10), std::min(nUpper, c + 10), &any);
    return any ? static_cast<uint8_t>(std::clamp(c2, 0, 255)) : kNoValue;
}

uint8_t clsCTGExpert::SortBuf(std::span<uint8_t> Buf, int32_t nCount) {
    const auto n =
        static_cast<int32_t>(std::min<int64_t>(std::max(nCount, 0), static_cast<int64_t>(Buf.size())));
    if (n == 0) return kNoValue;
    // Bubble sort carrying the smallest remaining byte down to position k on pass k.
    for (int32_t k = 0; k < n - 1; ++k) {
        bool bSwapped = false;
        for (int32_t j = n - 2; j >= k; --j)
            if (Buf[j + 1] < Buf[j]) std::swap(Buf[j], Buf[j + 1]), bSwapped = true;
        if (!bSwapped) break;
    }
    return Buf[vb::CLng((n - 1) / 2.0)];
}
