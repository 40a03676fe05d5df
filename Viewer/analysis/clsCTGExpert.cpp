// Creation, settings, thresholds, the order of the analysis, usable dots, baselines, UA smoothing
// and the detection and classing of peaks. Variability, fetal-movement accelerations and scoring
// are in clsCTGExpert_Var.cpp.
#include "Viewer/analysis/clsCTGExpert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "Viewer/recording/clsEventList.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Ini.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

clsCTGExpert* gCTGExpert = nullptr;

namespace {

constexpr uint8_t kNoValue = 255;

int32_t Dps() {
    return std::max(conCTGDotPerSecond, 1);
}

// Keeps an index inside a buffer of nSize bytes.
int32_t Inside(int32_t i, size_t nSize) {
    return std::clamp<int32_t>(i, 0, static_cast<int32_t>(std::min<size_t>(nSize, INT32_MAX)) - 1);
}

}  // namespace

QString clsCTGExpert::ConfigFile() {
    return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("CTGExpert.cfg"));
}

clsCTGExpert::clsCTGExpert()
    : m_KREBS(std::make_unique<clsStdKREBS>()),
      m_Fischer(std::make_unique<clsStdFischer>()),
      m_FischerEx(std::make_unique<clsStdFischerEx>()),
      m_NST(std::make_unique<clsStdNST>()) {
    ReadThresholds(ConfigFile());
    // The scoring table's column headings: the item, the points each condition gives, the measured
    // value and the points given.
    m_sGradeHead = {QStringLiteral("Item"), QStringLiteral("0"),      QStringLiteral("1"),
                    QStringLiteral("2"),    QStringLiteral("Result"), QStringLiteral("Score")};
    LoadAttr();
}

clsCTGExpert::~clsCTGExpert() = default;

std::span<const attr::Key<clsCTGExpert>> clsCTGExpert::Keys() {
    using C = clsCTGExpert;
    static const attr::Key<C> keys[] = {
        {"CTGExper", "nGradeStandard", "2", attr::LongProperty<C>{&C::GradeStandard, &C::SetGradeStandard},
         attr::Range{0, 3}},
        {"CTGExper", "nEnabled", "0", &C::nEnabled},
        {"CTGExper", "nDiagnoseStyle", "0", &C::nDiagnoseStyle},
    };
    return keys;
}

void clsCTGExpert::ReadThresholds(const QString& sFile) {
    const Thresholds d;
    auto read = [&](const char* key, const QString& def) {
        return mdlFunLib::ReadIni(sFile, QStringLiteral("Arithmetic"), QString::fromLatin1(key), def);
    };
    auto readLong = [&](const char* key, int32_t def) {
        return vb::ValLong(read(key, QString::number(def)));
    };
    Thresholds t;
    t.fMinGoodRate = static_cast<float>(vb::Val(read("fMinGoodRate", QStringLiteral("0.9"))));
    t.nMinAcKeep = readLong("nMinAcKeep", d.nMinAcKeep);
    t.nMinAcHeight = readLong("nMinAcHeight", d.nMinAcHeight);
    t.nMinDcKeep = readLong("nMinDcKeep", d.nMinDcKeep);
    t.nMinDcHeight = readLong("nMinDcHeight", d.nMinDcHeight);
    t.nMinUCKeep = readLong("nMinUCKeep", d.nMinUCKeep);
    t.nMinUCHeight = readLong("nMinUCHeight", d.nMinUCHeight);
    t.nUCOffset = readLong("nUCOffset", d.nUCOffset);
    t.nPADelay = readLong("nPADelay", d.nPADelay);
    t.nEDDelay = readLong("nEDDelay", d.nEDDelay);
    t.nLDDelay = readLong("nLDDelay", d.nLDDelay);
    t.nMaxMVDKeep = readLong("nMaxMVDKeep", d.nMaxMVDKeep);
    t.nMaxMVDHeight = readLong("nMaxMVDHeight", d.nMaxMVDHeight);
    t.nMinPDKeep = readLong("nMinPDKeep", d.nMinPDKeep);
    t.nFMAccDelay = readLong("nFMAccDelay", d.nFMAccDelay);
    // A dot that starts a candidate must lie inside it, or the scan would measure a peak that ends
    // before it starts; the search after a fetal-movement mark cannot run backward. A rate that is
    // no number (nan) must not let every span through.
    t.nMinAcHeight = std::max(t.nMinAcHeight, 1);
    t.nMinDcHeight = std::max(t.nMinDcHeight, 1);
    // UA is a byte: an offset beyond 254 already rules out every contraction.
    t.nUCOffset = std::clamp(t.nUCOffset, 0, 254);
    if (t.nMinUCHeight <= t.nUCOffset) t.nMinUCHeight = t.nUCOffset + 1;
    t.nFMAccDelay = std::max(t.nFMAccDelay, 0);
    if (!(t.fMinGoodRate >= 0.0F)) t.fMinGoodRate = d.fMinGoodRate;
    m_t = t;

    m_KREBS->Init(sFile);
    m_Fischer->Init(sFile);
    m_FischerEx->Init(sFile);
    m_NST->Init(sFile);
    // A standard already chosen shows the texts just rebuilt.
    if (nGradeItemCount > 0 && Standard(m_nGradeStandard))
        Standard(m_nGradeStandard)->GetGradeBuf(m_sGradeItem);
}

clsGradeStd* clsCTGExpert::Standard(int32_t nStandard) const {
    switch (nStandard) {
        case 0:
            return m_KREBS.get();
        case 1:
            return m_Fischer.get();
        case 2:
            return m_FischerEx.get();
        case 3:
            return m_NST.get();
        default:
            return nullptr;
    }
}

void clsCTGExpert::SetGradeStandard(int32_t nValue) {
    m_nGradeStandard = nValue;
    clsGradeStd* std = Standard(nValue);
    if (!std) return;
    nGradeItemCount = nValue == 0 ? 6 : 5;
    std->GetGradeBuf(m_sGradeItem);
}

QString clsCTGExpert::GetGradeHead(int32_t nCol) const {
    if (nCol < 0 || nCol >= clsGradeStd::kCols) return QString();
    return m_sGradeHead[static_cast<size_t>(nCol)];
}

QString clsCTGExpert::GetGradeItem(int32_t nCol, int32_t nRow) const {
    if (nCol < 0 || nCol >= clsGradeStd::kCols || nRow < 0 || nRow >= clsGradeStd::kRows) return QString();
    return m_sGradeItem[static_cast<size_t>(nCol)][static_cast<size_t>(nRow)];
}

void clsCTGExpert::Reset() {
    bAnalyseOK = false;
    CTGPeakList.Clear();
}

int32_t clsCTGExpert::Analyse(std::span<const uint8_t> FHRBuf, std::span<uint8_t> UABuf, int32_t nDotCount) {
    Reset();
    // The moving mean needs a full minute of dots and the smoothing nine; a span beyond either
    // buffer would read past it.
    const int32_t nMin = std::max(conCTGDotPerMinute, 9);
    if (nDotCount < nMin || static_cast<size_t>(nDotCount) > FHRBuf.size() ||
        static_cast<size_t>(nDotCount) > UABuf.size()) {
        mdlFunLib::LogError(
            QStringLiteral("clsCTGExpert.Analyse"),
            QStringLiteral("Span of %1 dots cannot be analysed (at least %2, buffers %3 and %4)")
                .arg(nDotCount)
                .arg(nMin)
                .arg(FHRBuf.size())
                .arg(UABuf.size()),
            0);
        return -1;
    }
    const int32_t n = nDotCount;
    CTGExpInfo.nTimeLen = n / Dps();
    CTGExpInfo.fFHRGoodRate = GetFHRGoodRate(FHRBuf, n);
    if (CTGExpInfo.fFHRGoodRate < m_t.fMinGoodRate) return -1;
    CTGExpInfo.fUAGoodRate = GetUAGoodRate(UABuf, n);
    AnalysePeak(FHRBuf, UABuf, n);
    GetLTV(FHRBuf, n);
    GetSTV(FHRBuf, n);
    GetFMAccInfo(FHRBuf, n);
    CTGExpInfo.nTotalGrade = DoGrade();
    bAnalyseOK = true;
    return 0;
}

float clsCTGExpert::GetFHRGoodRate(std::span<const uint8_t> FHRBuf, int32_t n) {
    // A rate of 0 is no heart rate: treated like a missing value, it can neither start a peak nor
    // be divided by in the beat-to-beat measure.
    auto valid = [&](int32_t i) { return FHRBuf[i] != kNoValue && FHRBuf[i] != 0; };
    m_bFHRGood.assign(static_cast<size_t>(n), 0);
    int32_t nGood = 0;
    for (int32_t i = 1; i <= n - 2; ++i) {
        if (!valid(i - 1) || !valid(i) || !valid(i + 1)) continue;
        if (std::abs(FHRBuf[i - 1] - FHRBuf[i]) >= conMaxJumpFHR) continue;
        if (std::abs(FHRBuf[i + 1] - FHRBuf[i]) >= conMaxJumpFHR) continue;
        m_bFHRGood[static_cast<size_t>(i)] = 1;
        ++nGood;
    }
    return static_cast<float>(nGood) / static_cast<float>(n);
}

float clsCTGExpert::GetUAGoodRate(std::span<const uint8_t> UABuf, int32_t n) {
    m_bUAGood.assign(static_cast<size_t>(n), 0);
    int32_t nGood = 0;
    for (int32_t i = 1; i <= n - 2; ++i) {
        if (UABuf[i] == kNoValue) continue;
        m_bUAGood[static_cast<size_t>(i)] = 1;
        ++nGood;
    }
    return static_cast<float>(nGood) / static_cast<float>(n);
}

uint8_t clsCTGExpert::GetFrequent(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo, int32_t nLower,
                                  int32_t nUpper) {
    std::array<int32_t, 256> count{};
    if (!Buf.empty())
        for (int32_t i = Inside(nFrom, Buf.size()); i <= Inside(nTo, Buf.size()); ++i) ++count[Buf[i]];
    const int32_t lo = std::clamp(nLower, 0, 255), hi = std::clamp(nUpper, 0, 255);
    int32_t best = lo;
    for (int32_t v = lo + 1; v <= hi; ++v)
        if (count[static_cast<size_t>(v)] > count[static_cast<size_t>(best)]) best = v;
    return static_cast<uint8_t>(best);
}

namespace {

// Each dot of from..to becomes the mean of the values that are not 255 among the nine unsmoothed
// dots around it (255 when all nine are); the first and last four keep their values.
void SmoothUA(std::span<uint8_t> Buf, int32_t nFrom, int32_t nTo) {
    if (nTo - nFrom + 1 < 9) return;
    std::array<uint8_t, 9> window{};
    for (int32_t k = 0; k < 9; ++k) window[static_cast<size_t>(k)] = Buf[nFrom + k];
    int32_t slot = 8;
    for (int32_t c = nFrom + 4; c <= nTo - 4; ++c) {
        window[static_cast<size_t>(slot)] = Buf[c + 4];
        slot = (slot + 1) % 9;
        int32_t sum = 0, cnt = 0;
        for (uint8_t v : window)
            if (v != kNoValue) sum += v, ++cnt;
        Buf[c] = cnt > 0 ? static_cast<uint8_t>(vb::CLng(static_cast<double>(sum) / cnt)) : kNoValue;
    }
}

}  // namespace

int32_t clsCTGExpert::FindPeak(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo,
                               const std::vector<uint8_t>& bGood, int32_t nStyle, int32_t nMinKeep,
                               int32_t nMinHeight, int32_t nBaseline, int32_t nOffset) {
    const int32_t sign = nStyle == clsCTGPeak::kDeceleration ? -1 : 1;
    auto e = [&](int32_t i) { return (Buf[i] - nBaseline) * sign; };
    auto good = [&](int32_t i) { return bGood[static_cast<size_t>(i)] != 0; };
    int32_t nAdded = 0;
    int32_t i = nFrom + 1;
    while (i <= nTo - 1) {
        if (e(i) < nMinHeight || !good(i)) {
            ++i;
            continue;
        }
        // Both walks stop on a dot at or under the offset; stepping onto a dot that is not usable
        // spoils the candidate. The span's first and last dots are never usable, so the walks
        // stay inside it.
        bool bSpoiled = false;
        int32_t t = i;
        do {
            --t;
            if (!good(t)) {
                bSpoiled = true;
                break;
            }
        } while (e(t) > nOffset);
        const int32_t nFirst = t + 1;
        t = i;
        do {
            ++t;
            if (!good(t)) {
                bSpoiled = true;
                break;
            }
        } while (e(t) > nOffset);
        const int32_t nLast = t - 1;
        i = std::max(nLast + 1, i + 1);
        if (bSpoiled) continue;
        const int32_t nKeep = vb::CLng(static_cast<double>(nLast - nFirst) / Dps());
        if (nKeep < nMinKeep) continue;
        int32_t nMidPtr = nFirst;
        for (int32_t k = nFirst + 1; k <= nLast; ++k)
            if ((Buf[k] - Buf[nMidPtr]) * sign > 0) nMidPtr = k;
        clsCTGPeak* p = CTGPeakList.Add();
        p->nStyle = nStyle;
        p->nStart = nFirst;
        p->nKeep = nKeep;
        p->nMidValPtr = nMidPtr;
        p->nMidVal = Buf[nMidPtr];
        p->nHeight = (Buf[nMidPtr] - nBaseline) * sign;
        ++nAdded;
    }
    return nAdded;
}

void clsCTGExpert::AnalysePeak(std::span<const uint8_t> FHRBuf, std::span<uint8_t> UABuf, int32_t n) {
    clsCTGExpInfo& r = CTGExpInfo;
    r.nFHRBaseline = GetFrequent(FHRBuf, 0, n - 1, conMinFHR, conMaxFHR);
    r.nAccCount = FindPeak(FHRBuf, 0, n - 1, m_bFHRGood, clsCTGPeak::kAcceleration, m_t.nMinAcKeep,
                           m_t.nMinAcHeight, r.nFHRBaseline, 0);
    r.nDecCount = FindPeak(FHRBuf, 0, n - 1, m_bFHRGood, clsCTGPeak::kDeceleration, m_t.nMinDcKeep,
                           m_t.nMinDcHeight, r.nFHRBaseline, 0);
    SmoothUA(UABuf, 0, n - 1);
    m_UA.assign(UABuf.begin(), UABuf.begin() + n);
    r.nUABaseline = GetFrequent(UABuf, 0, n - 1, conMinUA, std::min(conMaxUA, 90));
    r.nUCCount = FindPeak(UABuf, 0, n - 1, m_bUAGood, clsCTGPeak::kContraction, m_t.nMinUCKeep,
                          m_t.nMinUCHeight, r.nUABaseline, m_t.nUCOffset);

    struct Avg {
        int32_t nStyle;
        int32_t* keep;
        int32_t* height;
    };
    for (const Avg& a : {Avg{clsCTGPeak::kAcceleration, &r.nAccKeepAvg, &r.nAccHeightAvg},
                         Avg{clsCTGPeak::kDeceleration, &r.nDecKeepAvg, &r.nDecHeightAvg},
                         Avg{clsCTGPeak::kContraction, &r.nUCKeepAvg, &r.nUCHeightAvg}}) {
        int64_t nKeep = 0, nHeight = 0, nCount = 0;
        for (const clsCTGPeak* p : CTGPeakList)
            if (p->nStyle == a.nStyle) nKeep += p->nKeep, nHeight += p->nHeight, ++nCount;
        *a.keep = vb::CLng(static_cast<double>(nKeep) / static_cast<double>(std::max<int64_t>(nCount, 1)));
        *a.height =
            vb::CLng(static_cast<double>(nHeight) / static_cast<double>(std::max<int64_t>(nCount, 1)));
    }
    r.nUCInterval = r.nUCCount == 0 ? -1 : vb::CLng(static_cast<double>(r.nTimeLen) / 60.0 / r.nUCCount);
    ClassifyPeaks();
}

void clsCTGExpert::ClassifyPeaks() {
    clsCTGExpInfo& r = CTGExpInfo;
    // The list holds the accelerations, then the decelerations, then the contractions.
    std::vector<clsCTGPeak*> acc, dec, uc;
    for (clsCTGPeak* p : CTGPeakList)
        (p->nStyle == clsCTGPeak::kAcceleration   ? acc
         : p->nStyle == clsCTGPeak::kDeceleration ? dec
                                                  : uc)
            .push_back(p);

    for (clsCTGPeak* a : acc) {
        a->nStyleEx = 32;
        for (const clsCTGPeak* u : uc) {
            const int32_t d = u->nStart - a->nStart;
            if (d >= 0 && d <= m_t.nPADelay) {
                a->nStyleEx = 16;
                break;
            }
        }
    }

    r.nEDCount = r.nLDCount = r.nVDCount = r.nMVDCount = r.nSVDCount = r.nPDCount = 0;
    for (clsCTGPeak* d : dec) {
        d->nStyleEx = 2;
        // Lag from the peak of the last contraction that peaks at or before the lowest point.
        int32_t lag = -1;
        for (const clsCTGPeak* u : uc) {
            if (u->nMidValPtr > d->nMidValPtr) break;
            lag = vb::CLng(static_cast<double>(d->nMidValPtr - u->nMidValPtr) / Dps());
        }
        if (lag >= 0 && lag <= m_t.nEDDelay) {
            d->nStyleEx = 64;
            ++r.nEDCount;
        } else if (lag >= int64_t{m_t.nEDDelay} + 1 && lag <= m_t.nLDDelay) {
            d->nStyleEx = 128;
            ++r.nLDCount;
        } else {
            if (d->nHeight > m_t.nMaxMVDHeight || d->nKeep > m_t.nMaxMVDKeep) {
                d->nStyleEx = 1024;
                ++r.nSVDCount;
            } else {
                d->nStyleEx = 512;
                ++r.nMVDCount;
            }
            ++r.nVDCount;
        }
    }
}

int32_t clsCTGExpert::GetFMovInfo(const clsEventList& EventList, int32_t nStartPtr, int32_t nEndPtr) {
    CTGExpInfo.nFMovCount = 0;
    m_nFMovOffset.clear();
    int32_t i = EventList.FindAfter(nStartPtr);
    if (i == -1) return 0;
    for (; i < EventList.Count(); ++i) {
        int32_t nID = 0, nDotPtr = 0;
        vb::Date t = vb::kNullDate;
        QString sText;
        EventList.GetData(i, nID, t, nDotPtr, sText);
        if (nDotPtr > nEndPtr) break;
        if (nID == clsEventList::kMarkFetalMovement) {
            // Marks out of dot order in a damaged file can lie before the span; 64-bit so the
            // difference cannot wrap.
            m_nFMovOffset.push_back(static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{nDotPtr} - nStartPtr, INT32_MIN, INT32_MAX)));
            ++CTGExpInfo.nFMovCount;
        }
    }
    return CTGExpInfo.nFMovCount;
}
