// The renderer's state, its binding, the paper geometry with its grid tables, and the conversions
// between pixels, dots and rows.
#include "Viewer/panes/clsDrawCTG.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/recording/clsCTG.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

// from, from + step, ... up to `to`.
std::vector<int32_t> Steps(int32_t from, int32_t to, int32_t step) {
    // step must be above 0, or the loop does not end. `to` is included only when a step lands on
    // it: 60 to 210 by 30 ends with 210.
    std::vector<int32_t> v;
    for (int32_t x = from; x <= to; x += step) v.push_back(x);
    return v;
}

int32_t DotsPerSecond() {
    // The fallback of 1 keeps the divisions by this value defined.
    return conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1;
}

}  // namespace

clsDrawCTG::clsDrawCTG() {
    m_g.nBPMPerCm = conBPMPerCmUSA;
    Reset();
}

// Leaves the paper geometry alone, so rebinding a recording needs no new DrawCTGInit for the same
// picture.
void clsDrawCTG::Reset() {
    nShowPtr = 0;
    nEndPtr = -1;
    m_marks.clear();
    m_nDrawnWidth = 0;
    m_nLastY.fill(0);
}

void clsDrawCTG::SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList,
                        const clsExamInfo& NewExamInfo) {
    // Only addresses are kept, so the three stores must outlive their use here.
    m_ctg = &NewCTG;
    m_events = &NewEventList;
    m_exam = &NewExamInfo;
    Reset();
}

// --- paper styles ---

void clsDrawCTG::SetPaperStyle() {
    m_g.nUAMax = 100;
    m_g.nUAMin = 0;
    m_g.nAFMMax = 100;
    m_g.nAFMMin = 0;
    switch (gCTGAttr->nPaperStyle) {
        case 0:
            InitPaperUSA210();
            break;
        case 1:
            InitPaperUSA240();
            break;
        default:
            InitPaperEurope();
            break;
    }
    // Without the UA area its height goes to the rest: the first paper shrinks from 10.6 to 5.8 cm
    // in total, so each centimetre gets more pixels.
    if (gCTGAttr->nShowUAArea == 0) {
        m_g.fUAHeight = 0;
        m_g.fBottomMargin = 0;
    }
}

void clsDrawCTG::InitPaperUSA210() {
    // Range, height and nBPMPerCm belong together: 150 bpm over 5 cm is 30 per cm. If one changes
    // alone, nFHRMin no longer falls on the area's bottom edge.
    m_g.nFHRMax = 210;
    m_g.nFHRMin = 60;
    m_g.nBPMPerCm = conBPMPerCmUSA;
    m_g.fTopMargin = 0.3f;
    m_g.fFHRHeight = 5;
    m_g.fGapHeight = 0.5f;
    m_g.fUAHeight = 4;
    m_g.fBottomMargin = 0.8f;
}

void clsDrawCTG::InitPaperUSA240() {
    // Fills in the shared margins and UA height first; the lines below must come after it to
    // override the range and height.
    InitPaperUSA210();
    m_g.nFHRMax = 240;
    m_g.nFHRMin = 30;
    m_g.fFHRHeight = 7;
}

void clsDrawCTG::InitPaperEurope() {
    InitPaperUSA210();
    m_g.nFHRMax = 210;
    m_g.nFHRMin = 50;
    m_g.nBPMPerCm = conBPMPerCmEurope;
    m_g.fFHRHeight = 8;
}

// --- geometry ---

void clsDrawCTG::DrawCTGInit(const ChartPicture& picCTG, int32_t nFixTimeLen) {
    // The grid tables are chosen from the new pixels per bpm, so they are left as they were when
    // the geometry was.
    if (InitGeometry(picCTG, nFixTimeLen)) InitGrid();
}

void clsDrawCTG::DrawFullCTGInit(const ChartPicture& picCTG, int32_t nFixTimeLen) {
    // The overview prints its time labels at their plain size and draws no grid.
    if (InitGeometry(picCTG, nFixTimeLen)) m_g.fLabelScale = 1;
}

// For a picture 1060 pixels high, the first paper gives 100 pixels per cm, an FHR area from row 30
// to 530 and a UA area from 580 to 980.
bool clsDrawCTG::InitGeometry(const ChartPicture& picCTG, int32_t nFixTimeLen) {
    const double fHeight = picCTG.ScaleHeight();
    // Tested before SetPaperStyle, which would otherwise leave centimetres in fields that drawing
    // reads as pixels.
    if (fHeight == 0) return false;
    CTGGeometry& g = m_g;
    SetPaperStyle();
    g.fTotalCm = g.fTopMargin + g.fFHRHeight + g.fGapHeight + g.fUAHeight + g.fBottomMargin;
    g.fPixPerCm = static_cast<float>(fHeight / g.fTotalCm);
    // fTotalCm and fPixPerCm are already taken from the centimetre values, so the heights can now
    // be turned into pixels in place.
    for (float* f : {&g.fTopMargin, &g.fFHRHeight, &g.fGapHeight, &g.fUAHeight, &g.fBottomMargin})
        *f *= g.fPixPerCm;
    g.fPixPerBPM = g.nBPMPerCm != 0 ? g.fPixPerCm / static_cast<float>(g.nBPMPerCm) : 0;
    g.fPixPerUA = g.fUAHeight / 100;

    g.fFHRTop = g.fTopMargin;
    g.fFHRBottom = g.fTopMargin + g.fFHRHeight;
    // Rows grow downwards, so a rate's row is its distance below nFHRMax, measured from the area's
    // top.
    g.nSafeTopY = vb::CLng(g.fFHRTop + static_cast<double>(g.fPixPerBPM) * (g.nFHRMax - conMaxSafeFHR));
    g.nSafeBottomY = vb::CLng(g.fFHRTop + static_cast<double>(g.fPixPerBPM) * (g.nFHRMax - conMinSafeFHR));
    g.fUATop = g.fFHRBottom + g.fGapHeight;
    g.fUABottom = g.fUATop + g.fUAHeight;

    // Lies 60 bpm above the bottom of the scale: at 120 bpm on the first paper, 90 on the second
    // and 110 on the European one.
    g.fFMovRow = g.fFHRBottom - 60 * g.fPixPerBPM;
    g.fEventRow = g.fFHRBottom + 1;
    g.fTimeTextRow = g.fUABottom + 1;
    g.fUAEventRow = g.fUABottom - 16;
    g.fTopEventRow = g.fFHRTop + 1;

    const int32_t nCmPerMin = gCTGAttr->nCmPerMin;
    if (nFixTimeLen == 0) {
        // Paper squares stay square.
        g.fPixPerCmX = g.fPixPerCm;
        g.fPixPerMin = g.fPixPerCmX * static_cast<float>(nCmPerMin);
    } else {
        // Fits the time span to the width: 600 seconds across 1200 pixels is 120 pixels per
        // minute. Horizontal centimetres then differ from vertical ones.
        g.fPixPerMin = static_cast<float>(picCTG.ScaleWidth() / (nFixTimeLen / 60.0));
        g.fPixPerCmX = nCmPerMin != 0 ? g.fPixPerMin / static_cast<float>(nCmPerMin) : 0;
    }
    g.fPixPerDot = g.fPixPerMin / static_cast<float>(DotsPerSecond() * 60);
    // Ten bpm of height, limited to 1 to 8 pixels, give a scale from 0.125 to 1: 4 pixels give
    // 0.5, and anything from 8 up gives full size.
    g.fLabelScale = std::min(std::max(g.fPixPerBPM * 10, 1.0f), 8.0f) / 8;
    return true;
}

// --- grid tables, by style and by the density d in pixels per 10 bpm ---

void clsDrawCTG::InitGrid() {
    // Steps are in millimetres, so ten times the centimetres per minute puts a bold line on every
    // minute.
    m_g.nBoldTimeStep = gCTGAttr->nCmPerMin * 10;
    const int32_t d = vb::CLng(static_cast<double>(m_g.fPixPerBPM) * 10);
    switch (gCTGAttr->nPaperStyle) {
        case 0:
            InitGridUSA210(d);
            break;
        case 1:
            InitGridUSA240(d);
            break;
        default:
            InitGridEurope(d);
            break;
    }
}

void clsDrawCTG::InitGridUSA210(int32_t d) {
    InitGridUSA(d, {60, 110, 160, 210}, 25);
}

void clsDrawCTG::InitGridUSA240(int32_t d) {
    InitGridUSA(d, {30, 100, 170, 240}, 35);
}

void clsDrawCTG::InitGridUSA(int32_t d, std::vector<int32_t> nCoarse, int32_t nCoarseStep) {
    CTGGeometry& g = m_g;
    // At this density 30 bpm take about 10 pixels or less, so the wider table is used.
    if (d <= 3) {
        g.nBoldFHR = g.nFHRLabel = std::move(nCoarse);
        g.nThinFHRStep = nCoarseStep;
        g.nBoldUA = g.nUALabel = {0, 50, 100};
        g.nThinUAStep = 25;
        g.nThinTimeStep = 10;
        return;
    }
    // Every 30 bpm across the whole scale.
    g.nBoldFHR = g.nFHRLabel = Steps(g.nFHRMin, g.nFHRMax, 30);
    g.nBoldUA = g.nUALabel = Steps(0, 100, 20);
    // Below 7 the thin steps equal the bold ones, so they add no further horizontal positions;
    // from 7 on, lines come every 10 bpm and every 5 mm.
    const bool bFine = d >= 7;
    g.nThinFHRStep = bFine ? 10 : 30;
    g.nThinUAStep = bFine ? 10 : 20;
    g.nThinTimeStep = bFine ? 5 : 10;
}

void clsDrawCTG::InitGridEurope(int32_t d) {
    CTGGeometry& g = m_g;
    // The bold lines stay at the normal band's edges whatever the safe-band constants say.
    g.nBoldFHR = {120, 160};
    g.nBoldUA = {20};
    // Labels are chosen apart from the bold lines here, and get closer once ten bpm take 6 pixels
    // or more.
    if (d <= 5) {
        g.nFHRLabel = {80, 120, 160, 200};
        g.nThinFHRStep = 10;
        g.nUALabel = {0, 50, 100};
        g.nThinUAStep = 25;
        g.nThinTimeStep = 10;
        return;
    }
    g.nFHRLabel = Steps(60, 200, 20);
    g.nUALabel = Steps(0, 100, 20);
    const bool bFine = d >= 11;
    g.nThinFHRStep = bFine ? 5 : 10;
    g.nThinUAStep = bFine ? 10 : 20;
    g.nThinTimeStep = bFine ? 5 : 10;
}

// --- rows and dots ---

chart::ValueScale clsDrawCTG::FHRScale() const {
    return {m_g.nFHRMin, m_g.nFHRMax, m_g.nFHRMax, m_g.fFHRTop, m_g.fPixPerBPM};
}

chart::ValueScale clsDrawCTG::UAScale() const {
    return {m_g.nUAMin, m_g.nUAMax, m_g.nUAMax, m_g.fUATop, m_g.fPixPerUA};
}

// In a UA area 400 pixels high, AFM 0 lies 40 pixels below the top edge.
chart::ValueScale clsDrawCTG::AFMScale() const {
    // The top tenth of the UA area, 100 at its top edge.
    return {m_g.nAFMMin, m_g.nAFMMax, m_g.nUAMax, m_g.fUATop, 0.1 * m_g.fPixPerUA};
}

// An end beyond the store is cut to its count, and without a recording the end is 0.
int32_t clsDrawCTG::EndDot() const {
    const int32_t n = m_ctg ? m_ctg->Count() : 0;
    return nEndPtr == -1 ? n : std::min(nEndPtr, n);
}

int32_t clsDrawCTG::GetDotPtr(int32_t x, int32_t /*y*/) const {
    const int64_t dot = static_cast<int64_t>(PixelToDot(x)) + nShowPtr;
    const int32_t perSecond = DotsPerSecond();
    // Rounding with floor aligns negative dots downwards too, where integer division would go
    // towards zero: at 2 dots per second, 7 gives 6 and -1 gives -2. The 64-bit sum cannot
    // overflow before the clamp.
    const auto whole = static_cast<int64_t>(std::floor(static_cast<double>(dot) / perSecond)) * perSecond;
    return static_cast<int32_t>(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

// Only the column counts, and only marks of the current drawing are known. A note 8 pixels away
// refuses, one 9 pixels away does not.
bool clsDrawCTG::Mark_Enable(int32_t x, int32_t /*y*/) const {
    return std::none_of(m_marks.begin(), m_marks.end(),
                        [x](const ChartMark& m) { return std::abs(static_cast<int64_t>(x) - m.nX) < 9; });
}

int32_t clsDrawCTG::Mark_GetIndex(int32_t x, int32_t y) const {
    // Squares of notes 9 pixels apart still overlap, so a point between them goes to the one that
    // comes first in m_marks.
    for (const ChartMark& m : m_marks)
        if (std::abs(static_cast<int64_t>(x) - m.nX) <= 8 && std::abs(static_cast<int64_t>(y) - m.nY) <= 8)
            return m.nIndex;
    return -1;
}
