/*
 * Draws a recording on paper as sections of grid, traces, event marks and time scale under a
 * legend line. Init must run before any drawing: it picks palette and line widths and turns paper
 * width, paper style and chart speed into the geometry the drawing methods read. SetCTG supplies
 * the data, nShowPtr and nEndPtr choose the dots, and PrintMain goes down the page section by
 * section. Positions are millimetres, with the rows in m_geo counted from a section's top.
 * PrnBaseline and PrnCTGPeakList draw over the first section, so they need the same x and y0 as
 * PrintMain.
 */
#include "Viewer/printing/clsPrnCTG.h"

#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <span>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PrintTarget.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/recording/ChartTrace.h"
#include "Viewer/recording/PeakMark.h"
#include "Viewer/recording/VitalSigns.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsEventList.h"
#include "common/funlib/Text.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "common/vb/Date.h"
#include "common/vb/Format.h"

// Resources of a static library are registered by name, outside any namespace.
static void InitPrintIcons() {
    Q_INIT_RESOURCE(PrintIcons);
}

namespace {

// The picture of an event mark by its number (scripts/gen_print_icons.py); null when there is none.
QImage MarkPicture(int nIcon) {
    // Built on the first call, so the resource is registered before an icon is read and each
    // picture is converted once.
    static const std::map<int, QImage> pictures = [] {
        InitPrintIcons();
        std::map<int, QImage> m;
        for (const int n : {201, 202, 203, 204, 205, 206, 207, 208, 210})
            m[n] = QImage(QStringLiteral(":/print/%1.xpm").arg(n))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return m;
    }();
    const auto it = pictures.find(nIcon);
    return it == pictures.end() ? QImage() : it->second;
}

constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = prn::RGB(255, 255, 255);
constexpr int32_t kRed = prn::RGB(255, 0, 0);
// Height of the legend line above the sections.
constexpr float kLegend = 5;

constexpr std::array<const char*, kPrnTraceCount> kTraceNames{"FHR1", "FHR2", "UA", "AFM", "MHR", "MSpO2"};

// The upper end is included when a step lands on it: 60, 210, 30 gives 60, 90, 120, 150, 180, 210.
// The step must be positive, or the loop does not end.
std::vector<int32_t> Steps(int32_t from, int32_t to, int32_t step) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; i += step) v.push_back(i);
    return v;
}

int32_t RoundEven(double x) {
    return static_cast<int32_t>(vb::RoundHalfEven(x));
}

}  // namespace

clsPrnCTG::clsPrnCTG() {
    TimeFont.Init(0, conFontName, 9, false, false, false, false, true);
    TextFont.Init(0, conFontName, 9, false, false, false, false, false);
    SmallFont.Init(0, conFontName, 7, false, false, false, false, false);
}

// Only the addresses are kept, so both objects must live until printing is over or another call
// replaces them.
void clsPrnCTG::SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList) {
    m_ctg = &NewCTG;
    m_events = &NewEventList;
}

void clsPrnCTG::InitPaper() {
    // The option counts from 0 and the report's direction from 1: portrait 0 becomes 1, landscape
    // 1 becomes 2.
    gPrnRpt->nDirection = gPrnAttr->nCTGDirection == 0 ? 1 : 2;
}

// Reads the print palette, not the screen's, so the answer holds only after SetPrintColors has
// filled it. MHR takes the MECG entry.
int32_t clsPrnCTG::TraceColor(PrnTrace t) const {
    const clsGUIAttr& p = *gPrnGUIAttr;
    switch (t) {
        case PrnTrace::FHR1:
            return p.nFHR1Col;
        case PrnTrace::FHR2:
            return p.nFHR2Col;
        case PrnTrace::UA:
            return p.nUACol;
        case PrnTrace::AFM:
            return p.nAFMCol;
        case PrnTrace::MHR:
            return p.nMECGCol;
        case PrnTrace::MSpO2:
            return p.nSpO2Col;
    }
    return kBlack;
}

void clsPrnCTG::SetPrintColors() {
    const clsGUIAttr& s = *gGUIAttr;
    clsGUIAttr& p = *gPrnGUIAttr;
    // Colour needs a white screen background: the screen palette is chosen against it, and colours
    // meant for a dark background would vanish on paper.
    if (gPrnAttr->nPrnColor != 0 && s.nBackColor == kWhite) {
        p.nThinGridCol = s.nThinGridCol;
        p.nBoldGridCol = s.nBoldGridCol;
        p.nScaleTextCol = s.nScaleTextCol;
        p.nFHRSafeCol = s.nFHRSafeCol;
        p.nTimeTextCol = s.nTimeTextCol;
        p.nFHR1Col = s.nFHR1Col;
        p.nFHR2Col = s.nFHR2Col;
        p.nUACol = s.nUACol;
        p.nAFMCol = s.nAFMCol;
        p.nMECGCol = s.nMECGCol;
        p.nSpO2Col = s.nSpO2Col;
        m_nWidth.fill(3);
        m_nOverlayColor = kRed;
        m_nOverlayWidth = 3;
    } else {
        struct Grey {
            int32_t nGrid, nSafe, nThin, nMedium, nThick;
        };
        static constexpr std::array<Grey, 3> kGreys{
            {{prn::RGB(160, 160, 160), prn::RGB(232, 232, 232), 1, 3, 6},
             {prn::RGB(128, 128, 128), prn::RGB(224, 224, 224), 2, 4, 8},
             {prn::RGB(96, 96, 96), prn::RGB(216, 216, 216), 3, 5, 10}}};
        // Clamped because it indexes the three rows: a stored 5 takes the last row, -1 the first.
        const Grey& g = kGreys[static_cast<size_t>(std::clamp(gPrnAttr->nBWThickness, 0, 2))];
        p.nThinGridCol = p.nBoldGridCol = p.nScaleTextCol = g.nGrid;
        p.nFHRSafeCol = g.nSafe;
        p.nTimeTextCol = p.nFHR1Col = p.nFHR2Col = p.nUACol = p.nAFMCol = p.nMECGCol = p.nSpO2Col = kBlack;
        // FHR2 is told from FHR1 by its heavier line.
        m_nWidth = {g.nMedium, g.nThick, g.nMedium, g.nMedium, g.nThin, g.nThin};
        m_nOverlayColor = kBlack;
        m_nOverlayWidth = g.nThick;
    }
    // A font carries its colour from Init, and the time text colour is settled only now, so the
    // constructor's black fonts are built again.
    TimeFont.Init(p.nTimeTextCol, conFontName, 9, false, false, false, false, true);
    TextFont.Init(p.nTimeTextCol, conFontName, 9, false, false, false, false, false);
    SmallFont.Init(p.nTimeTextCol, conFontName, 7, false, false, false, false, false);
}

void clsPrnCTG::Init(float nCutHeight) {
    SetPrintColors();
    const int32_t nNominal = gPrnAttr->nCTGWidthPerSect * 10;
    // A section is not made wider than the printable area. With 20 cm chosen and 180 mm printable,
    // nNominal is 200, the section 180 and fScale 0.9.
    nCTGWidthPerSect = std::min(gPrnRpt->nPrintWidth, nNominal);
    m_geo.fScale = static_cast<float>(nCTGWidthPerSect) / static_cast<float>(nNominal);
    // Needs fScale from the line above and yields fMMPerDot and fSectHeight, by which the lines
    // below divide.
    PrnCTGInit();
    // The scale cancels out, so a narrowed section still holds the same time: 20 cm at 3 cm/min is
    // 200 / 30 = 6.67 minutes at any fScale.
    m_geo.nDotPerSect = RoundEven(static_cast<double>(nCTGWidthPerSect) / m_geo.fMMPerDot);
    m_geo.nSectPerPage = 1;
    if (nCutHeight > 0) {
        // With 250 mm printable, 20 mm cut and sections 102 mm high, 225 / 102 = 2.2 gives two
        // sections. One is kept even when none fits, and a cut height of 0 or less also gives one.
        const double fFree = static_cast<double>(gPrnRpt->nPrintHeight) - nCutHeight - kLegend;
        m_geo.nSectPerPage = std::max(1, static_cast<int32_t>(std::floor(fFree / m_geo.fSectHeight)));
    }
    nCTGCountPerPage = m_geo.nSectPerPage * m_geo.nDotPerSect;
    fTotalCTGHeight = m_geo.fSectHeight * static_cast<float>(m_geo.nSectPerPage) + kLegend;
}

// Sets the heights for full scale. PrnCTGInit multiplies two of them by fScale in place, so they
// must be set afresh each time or the scale would be applied twice.
void clsPrnCTG::SetPaperStyle() {
    PrnCTGGeometry& g = m_geo;
    g.fTopMargin = 2;
    g.fGap = 5;
    g.fUAHeight = 40;
    g.fBottomMargin = 5;
    switch (gCTGAttr->nPaperStyle) {
        case 0:  // InitPaperUSA210
            g.nFHRMax = 210, g.nFHRMin = 60, g.nBPMPerCm = conBPMPerCmUSA, g.fFHRHeight = 50;
            break;
        case 1:  // InitPaperUSA240
            g.nFHRMax = 240, g.nFHRMin = 30, g.nBPMPerCm = conBPMPerCmUSA, g.fFHRHeight = 70;
            break;
        default:  // InitPaperEurope
            g.nFHRMax = 210, g.nFHRMin = 50, g.nBPMPerCm = conBPMPerCmEurope, g.fFHRHeight = 80;
            break;
    }
    // The gap and margins stay: a style 0 section at full scale is then 2 + 50 + 5 + 0 + 5 = 62 mm
    // high. The drawing methods test the same setting before they use the UA rows.
    if (gCTGAttr->nShowUAArea == 0) g.fUAHeight = 0;
}

void clsPrnCTG::InitGrid() {
    PrnCTGGeometry& g = m_geo;
    g.nUAThinStep = 10;
    g.UALabels = Steps(0, 100, 20);
    switch (gCTGAttr->nPaperStyle) {
        case 0:
            g.nFHRThinStep = 10;
            g.FHRBold = Steps(60, 210, 30);
            g.FHRLabels = g.FHRBold;
            g.UABold = Steps(0, 100, 20);
            break;
        case 1:
            g.nFHRThinStep = 10;
            g.FHRBold = Steps(30, 240, 30);
            g.FHRLabels = g.FHRBold;
            g.UABold = Steps(0, 100, 20);
            break;
        default:
            g.nFHRThinStep = 5;
            // Here the bold lines mark only two values, so the labels need a list of their own;
            // the other styles label their bold lines.
            g.FHRBold = {120, 160};
            g.FHRLabels = Steps(60, 200, 20);
            g.UABold = {20};
            break;
    }
    g.nVThinStep = 5;
    // Bold vertical lines stand one minute apart, in unscaled millimetres: 30 at 3 cm/min.
    g.nVBoldStep = gCTGAttr->nCmPerMin * 10;
}

void clsPrnCTG::PrnCTGInit() {
    SetPaperStyle();
    PrnCTGGeometry& g = m_geo;
    // Only the two curve areas shrink; the margins and the gap, where marks and time text go, keep
    // their size. Style 0 at scale 0.9 gives 2 + 45 + 5 + 36 + 5 = 93 mm.
    g.fFHRHeight *= g.fScale;
    g.fUAHeight *= g.fScale;
    g.fSectHeight = g.fTopMargin + g.fFHRHeight + g.fGap + g.fUAHeight + g.fBottomMargin;
    // At 30 bpm per cm and scale 0.9, one bpm is 10 / 30 * 0.9 = 0.3 mm.
    g.fMMPerBPM = 10.0F / static_cast<float>(g.nBPMPerCm) * g.fScale;
    g.fUAMMPerUnit = g.fUAHeight / 100.0F;
    g.fFHRTop = g.fTopMargin;
    g.fFHRBottom = g.fTopMargin + g.fFHRHeight;
    g.fSafeTop = g.fFHRTop + g.fMMPerBPM * static_cast<float>(g.nFHRMax - conMaxSafeFHR);
    g.fSafeBottom = g.fFHRTop + g.fMMPerBPM * static_cast<float>(g.nFHRMax - conMinSafeFHR);
    g.fUATop = g.fFHRBottom + g.fGap;
    g.fUABottom = g.fUATop + g.fUAHeight;
    // Sits 60 bpm above the FHR area's lower edge; tied to fMMPerBPM, the row keeps its place on
    // the rate scale when the section shrinks.
    g.fFMovRow = g.fFHRBottom - g.fMMPerBPM * 60;
    g.fEventRow = g.fFHRBottom + 0.5F;
    g.fTimeTextRow = g.fUABottom + 0.5F;
    g.fUAEventRow = g.fUABottom - 3;
    g.fTopEventRow = g.fTopMargin + 0.5F;
    g.fMaxJump = g.fMMPerBPM * static_cast<float>(conMaxJumpFHR);
    g.fMMPerMin = g.fScale * static_cast<float>(gCTGAttr->nCmPerMin) * 10;
    g.fMMPerDot = g.fMMPerMin / static_cast<float>(60 * conCTGDotPerSecond);
    InitGrid();
}

// Returns 0 for a value outside the paper's range. No drawable value gives 0, since fFHRTop is 2,
// so callers test for y above 0. With a maximum of 210 and 0.3 mm per bpm, 180 lies at 2 + 0.3 *
// 30 = 11.
float clsPrnCTG::FHRToY(int32_t v) const {
    if (v < m_geo.nFHRMin || v > m_geo.nFHRMax) return 0;
    return m_geo.fFHRTop + m_geo.fMMPerBPM * static_cast<float>(m_geo.nFHRMax - v);
}

float clsPrnCTG::UAToY(int32_t v) const {
    if (v < conMinUA || v > conMaxUA) return 0;
    // A value above 100 that passed the check lies on the area's top edge instead of running up
    // into the gap.
    return m_geo.fUATop + m_geo.fUAMMPerUnit * static_cast<float>(100 - std::min(v, 100));
}

// AFM uses just the top tenth of the UA area: at 0.4 mm per unit, 100 lies on the top edge and 0
// lies 100 * 0.1 * 0.4 = 4 mm below it.
float clsPrnCTG::AFMToY(int32_t v) const {
    if (v < conMinAFM || v > conMaxAFM) return 0;
    return m_geo.fUATop + static_cast<float>(100 - v) * 0.1F * m_geo.fUAMMPerUnit;
}

int32_t clsPrnCTG::MMToDot(float d) const {
    return vb::CLng(static_cast<double>(d) / m_geo.fMMPerDot);
}

// With 5000 dots recorded, an nEndPtr of -1 or 9000 gives 5000, while 1799 stays 1799. Without a
// recording the count is 0.
int32_t clsPrnCTG::EndDot() const {
    const int32_t nCount = m_ctg != nullptr ? m_ctg->Count() : 0;
    return nEndPtr == -1 ? nCount : std::min(nEndPtr, nCount);
}

void clsPrnCTG::PrintMain(float x, float y0) {
    // The legend names the traces drawn anywhere on this page, and only those.
    m_bDrawn.fill(false);
    const int32_t nEnd = EndDot();
    PrnRect r{x, y0 + kLegend, static_cast<float>(nCTGWidthPerSect), m_geo.fSectHeight};
    int32_t p = nShowPtr;
    for (int32_t i = 0; i < m_geo.nSectPerPage; ++i) {
        PrintSection(r, p);
        r.top += m_geo.fSectHeight;
        p += m_geo.nDotPerSect;
        // Tested after drawing, so even an empty recording gets one section with its grid; later
        // sections that would start at or past the end are left out.
        if (p >= nEnd) break;
    }
    // Printed last although it stands on top, because PrintLine sets m_bDrawn while the sections
    // are drawn.
    PrintLegend(x, y0);
}

// PrintLegend takes these texts by position: three fixed ones first, then one for each drawn trace
// in PrnTrace order. Changing the order or the count here means changing it there.
QStringList clsPrnCTG::LegendTexts() const {
    QStringList s;
    s << QString::number(gCTGAttr->nCmPerMin) + QStringLiteral("cm/min");
    s << LangStr(361) + QStringLiteral(" ") +
             (gCTGAttr->nFHR2Offset > 0 ? QStringLiteral("+") : QStringLiteral("-")) +
             QString::number(std::abs(gCTGAttr->nFHR2Offset));
    s << LangStr(234) + QStringLiteral("=") + vb::FormatNumber(m_geo.fScale, QStringLiteral("0%"));
    for (int i = 0; i < kPrnTraceCount; ++i) {
        if (!m_bDrawn[static_cast<size_t>(i)]) continue;
        const clsBioValue* b =
            gBioValueList != nullptr ? gBioValueList->Item(kTraceNames[static_cast<size_t>(i)]) : nullptr;
        s << (b != nullptr ? b->ShowCaption(false)
                           : QString::fromLatin1(kTraceNames[static_cast<size_t>(i)]));
    }
    return s;
}

void clsPrnCTG::PrintLegend(float x, float y0) {
    const QStringList texts = LegendTexts();
    float px = x + 0.5F;
    gPrnRpt->SetPrnFont(TextFont);
    for (int i = 0; i < 3; ++i) {
        gPrnRpt->PrintText(texts[i], px, y0, 0, 0);
        px += gPrnRpt->GetTextWidth(texts[i]) + 4;
    }
    gPrnRpt->SetPrnFont(SmallFont);
    // k counts captions and i counts traces, and they part when a trace was not drawn: with only
    // FHR1 and UA on the page, i is 0 and 2 while k is 3 and 4.
    int k = 3;
    for (int i = 0; i < kPrnTraceCount; ++i) {
        if (!m_bDrawn[static_cast<size_t>(i)]) continue;
        const auto t = static_cast<PrnTrace>(i);
        PrintLegendItem(px, y0, texts[k++], TraceColor(t), TraceWidth(t));
    }
}

// The line under the caption shows the trace's own colour and width, which makes it the key to the
// chart. x is moved on by the caption's width and 4 mm for the next item.
void clsPrnCTG::PrintLegendItem(float& x, float y0, const QString& sCaption, int32_t nColor, int32_t nWidth) {
    const float w = gPrnRpt->GetTextWidth(sCaption);
    gPrnRpt->PrintText(sCaption, x, y0, 0, 0);
    gPrnRpt->PrintLine(x, y0 + 3.2F, x + w, y0 + 3.2F, nColor, nWidth);
    x += w + 4;
}

void clsPrnCTG::PrintSection(const PrnRect& r, int32_t nFrom) {
    PrintBackground(r, nFrom);
    const int32_t nEnd = EndDot();
    if (nEnd <= 0 || m_ctg == nullptr) return;
    // The last section may be short: with 600 dots per section, 1000 recorded and nFrom 600, n is
    // 400. The background is already drawn at full width.
    const int32_t n = std::min(m_geo.nDotPerSect, nEnd - nFrom);
    if (n <= 0) return;
    const auto un = static_cast<size_t>(n);
    std::vector<uint8_t> fhr1(un), fhr2(un), ua(un), afm(un), mhr(un), spo2(un);
    m_ctg->GetBuf(fhr1.data(), fhr2.data(), ua.data(), afm.data(), mhr.data(), spo2.data(), n, nFrom);
    if (gCTGAttr->nShowUAArea != 0) {
        if (gCTGAttr->nShowUA != 0) PrintLine(r, ua.data(), n, PrnTrace::UA, 0);
        if (gMOMAttr != nullptr && gMOMAttr->nShowMSpO2 != 0)
            PrintLine(r, spo2.data(), n, PrnTrace::MSpO2, 0);
        if (gCTGAttr->nShowAFM != 0) PrintLine(r, afm.data(), n, PrnTrace::AFM, 0);
    }
    if (gMOMAttr != nullptr && gMOMAttr->nShowMHR != 0) PrintLine(r, mhr.data(), n, PrnTrace::MHR, 0);
    if (gCTGAttr->nShowFHR2 != 0) PrintLine(r, fhr2.data(), n, PrnTrace::FHR2, gCTGAttr->nFHR2Offset);
    // Drawn after the other traces, so FHR1 stays on top where they cross.
    if (gCTGAttr->nShowFHR1 != 0) PrintLine(r, fhr1.data(), n, PrnTrace::FHR1, 0);
    PrintEvents(r, nFrom, nFrom + n - 1);
}

namespace {

// How an event is marked: its picture, size and row, and whether its text is printed beside it.
struct EventMark {
    int nIcon = 0;
    float w = 3, h = 3;
    // A pointer to member, because the row's height depends on paper and scale; PrintEvents looks
    // it up in m_geo when it draws.
    float PrnCTGGeometry::*row = &PrnCTGGeometry::fEventRow;
    bool bText = false;
};

EventMark MarkOf(int32_t nID) {
    if (nID >= clsEventList::kMarkLoadedFirst && nID <= clsEventList::kMarkLoadedLast)
        return {200 + nID, 3, 3, &PrnCTGGeometry::fEventRow};
    switch (nID) {
        case clsEventList::kMarkEvent:
            return {201, 3, 3, &PrnCTGGeometry::fUAEventRow};
        case clsEventList::kMarkFetalMovement:
            return {202, 1.875F, 5, &PrnCTGGeometry::fFMovRow};
        case clsEventList::kMarkText:
            return {203, 3, 3, &PrnCTGGeometry::fEventRow, true};
        case clsEventList::kMarkMonitor:
            return {204, 3, 3, &PrnCTGGeometry::fTopEventRow};
        case clsEventList::kMarkRecordStart:
            return {210, 3, 3, &PrnCTGGeometry::fTopEventRow};
        default:
            // Picture number 0 makes PrintEvents pass over an event that has no mark.
            return {};
    }
}

}  // namespace

// Goes through the events from nFrom to nLast and draws each by its kind: a bed move as text,
// vital signs as blocks of lines in the UA area, the others as a picture with text beside it where
// MarkOf asks for it.
void clsPrnCTG::PrintEvents(const PrnRect& r, int32_t nFrom, int32_t nLast) {
    if (m_events == nullptr) return;
    const float fRight = r.left + r.width;
    const float fTextRow = r.top + m_geo.fUATop + 0.5F;
    const bool bUA = gCTGAttr->nShowUAArea != 0;
    int32_t nLastCodeDot = -1;
    float fCodeRow = fTextRow;
    // Prints s beside x: to its right when it fits before the edge, else ending at x.
    auto beside = [&](const QString& s, float x, float fLeftX, float y) {
        if (fLeftX + gPrnRpt->GetTextWidth(s) < fRight)
            gPrnRpt->PrintText(s, fLeftX, y, 0, 0);
        else
            gPrnRpt->PrintText(s, x, y, 1, 0);
    };
    int32_t d = m_events->FindAfter(nFrom);
    if (d < 0) return;
    for (; d < m_events->Count(); ++d) {
        int32_t nID = 0, nDot = 0;
        vb::Date t = vb::kNullDate;
        QString sText;
        // Stopping at the first event past nLast relies on the list being in dot order.
        if (m_events->GetData(d, nID, t, nDot, sText) == 0 || nDot > nLast) break;
        const float x = r.left + DotToMM(nDot - nFrom);
        if (nID == clsEventList::kMarkBedMove) {
            const QString s = mdlFunLib::TrimEx(sText);
            if (s.isEmpty()) continue;
            gPrnRpt->SetPrnFont(TextFont);
            beside(s, x, x, r.top + m_geo.fEventRow);
        } else if (nID == clsEventList::kMarkVitalText || nID == clsEventList::kMarkVitalCodes) {
            if (!bUA) continue;
            if (nID == clsEventList::kMarkVitalText) {
                float y = fTextRow;
                PrintVitalLines(r, x + 1, y, chart::VitalValueLines(sText));
            } else {
                // Code blocks at one dot are stacked: PrintVitalLines moves fCodeRow down 4 mm for
                // each printed line, so a second block starts below the first. A new dot starts at
                // the top row again.
                if (nDot != nLastCodeDot) {
                    fCodeRow = fTextRow;
                    nLastCodeDot = nDot;
                }
                PrintVitalLines(r, x + 1, fCodeRow, chart::VitalCodeLines(sText));
            }
        } else if (const EventMark m = MarkOf(nID); m.nIcon != 0) {
            const float y = r.top + m_geo.*m.row;
            const QImage icon = MarkPicture(m.nIcon);
            if (!icon.isNull()) gPrnRpt->PrintPicture(icon, x, y, m.w, m.h);
            const QString s = m.bText ? mdlFunLib::TrimEx(sText) : QString();
            // In the chart font current now: the time scale's, or TextFont after a text mark.
            if (!s.isEmpty()) beside(s, x, x + m.w, y);
        }
    }
}

void clsPrnCTG::PrintVitalLines(const PrnRect& r, float x, float& y, const QStringList& lines) {
    gPrnRpt->SetPrnFont(TextFont);
    const clsBioValue* nibp = gBioValueList != nullptr ? gBioValueList->Item("NIBP") : nullptr;
    // The widest line a block can have keeps every block inside the section.
    const float w = gPrnRpt->GetTextWidth((nibp != nullptr ? nibp->ShowCaption(false) : QString()) +
                                          QStringLiteral(" : 99.9/99.9(99.9) kPa "));
    // Near the right edge the block moves left and no longer stands at its dot: with the edge at
    // 200 and w 45, x is at most 155.
    x = std::min(x, r.left + r.width - w);
    for (const QString& s : lines) {
        if (s.isEmpty()) continue;
        gPrnRpt->PrintText(s, x, y, 0, 0);
        y += 4;
    }
}

void clsPrnCTG::PrintLine(const PrnRect& r, const uint8_t* buf, int32_t n, PrnTrace t, int32_t nOffset) {
    const bool bHeart = t == PrnTrace::FHR1 || t == PrnTrace::FHR2 || t == PrnTrace::MHR;
    const bool bAFM = t == PrnTrace::AFM;
    // The screen chart's rule: a heart rate is shifted by its offset and broken at a jump.
    const chart::TraceRules rules{bHeart ? nOffset : 0, bHeart, conMaxJumpFHR};
    // MSpO2 has no range of its own here; it takes the limits and the scale of UA.
    const int32_t nMin = bHeart ? m_geo.nFHRMin : bAFM ? conMinAFM : conMinUA;
    const int32_t nMax = bHeart ? m_geo.nFHRMax : bAFM ? conMaxAFM : conMaxUA;
    const int32_t nColor = TraceColor(t);
    const int32_t nWidth = TraceWidth(t);
    // Kept outside the callback so that one piece after another can reuse the memory.
    std::vector<float> xs, ys;
    chart::TracePieces(std::span<const uint8_t>(buf, static_cast<size_t>(n)), nMin, nMax, rules,
                       [&](int32_t first, int32_t count) {
                           xs.resize(static_cast<size_t>(count));
                           ys.resize(static_cast<size_t>(count));
                           for (int32_t k = 0; k < count; ++k) {
                               // The buffer holds the value without its offset, so the offset
                               // given to TracePieces in rules is added again for the position:
                               // 140 with an offset of 20 is drawn at 160.
                               const int32_t v = buf[first + k];
                               const auto uk = static_cast<size_t>(k);
                               xs[uk] = r.left + DotToMM(first + k);
                               ys[uk] = r.top + (bHeart ? FHRToY(v + nOffset) : bAFM ? AFMToY(v) : UAToY(v));
                           }
                           gPrnRpt->PrintPolyline(xs.data(), ys.data(), count, nColor, nWidth);
                           // Set only when a piece is drawn, so a trace that is switched on but
                           // yields no piece stays out of the legend.
                           m_bDrawn[static_cast<size_t>(Index(t))] = true;
                       });
}

void clsPrnCTG::PrintBackground(const PrnRect& r, int32_t nFrom) {
    const PrnCTGGeometry& g = m_geo;
    const clsGUIAttr& p = *gPrnGUIAttr;
    const float fRight = r.left + r.width;
    const float xFrom = DotToMM(nFrom);
    const bool bUA = gCTGAttr->nShowUAArea != 0;
    // The safe band comes before the grid, so the grid lines are drawn over it.
    if (gCTGAttr->nShowSafeFHR != 0)
        gPrnRpt->PrintLine(r.left, r.top + g.fSafeTop, fRight, r.top + g.fSafeBottom, p.nFHRSafeCol, 1, 0,
                           true, true);
    if (gCTGAttr->nShowGrid != 0) {
        const int32_t nThin = gCTGAttr->nGridStyle == 0 ? 0 : 2;
        auto hline = [&](float y, int32_t nColor, int32_t nWidth, int32_t nStyle) {
            gPrnRpt->PrintLine(r.left, r.top + y, fRight, r.top + y, nColor, nWidth, nStyle);
        };
        auto fhrY = [&](int32_t v) { return g.fFHRBottom - g.fMMPerBPM * static_cast<float>(v - g.nFHRMin); };
        auto uaY = [&](int32_t v) { return g.fUABottom - g.fUAMMPerUnit * static_cast<float>(v - conMinUA); };
        for (int32_t v = g.nFHRMin; v <= g.nFHRMax; v += g.nFHRThinStep)
            hline(fhrY(v), p.nThinGridCol, 1, nThin);
        for (int32_t v : g.FHRBold) hline(fhrY(v), p.nBoldGridCol, 4, 0);
        if (bUA) {
            for (int32_t v = conMinUA; v <= conMaxUA; v += g.nUAThinStep)
                hline(uaY(v), p.nThinGridCol, 1, nThin);
            for (int32_t v : g.UABold) hline(uaY(v), p.nBoldGridCol, 4, 0);
        }
        // Vertical raster anchored to the recording's first dot, so it runs on across sections.
        const float step = g.fScale * static_cast<float>(g.nVThinStep);
        int32_t k = RoundEven(static_cast<double>(xFrom) / step);
        for (float x = r.left + step * static_cast<float>(k) - xFrom; x < fRight;
             ++k, x = r.left + step * static_cast<float>(k) - xFrom) {
            // Compared in unscaled whole millimetres, where the remainder is exact: at 3 cm/min, k
            // = 6 gives 30 % 30 = 0. The first test also avoids a division by zero.
            const bool bBold = g.nVBoldStep > 0 && (k * g.nVThinStep) % g.nVBoldStep == 0;
            auto vline = [&](float y0, float y1) {
                gPrnRpt->PrintLine(x, r.top + y0, x, r.top + y1, p.nThinGridCol, 1, nThin);
                if (bBold) gPrnRpt->PrintLine(x, r.top + y0, x, r.top + y1, p.nBoldGridCol, 4, 0);
            };
            vline(g.fFHRTop, g.fFHRBottom);
            if (bUA) vline(g.fUATop, g.fUABottom);
        }
        clsPrnFont f;
        f.Init(p.nScaleTextCol, conFontName, 9, false, false, false, false, false);
        gPrnRpt->SetPrnFont(f);
        const float colW = g.fScale * 90;
        // Label columns stand in the middle of each 90 mm stretch counted from the recording's
        // start. At full scale with xFrom 130, j is 1 and x would be 90 + 45 - 130 = 5 mm, too
        // near the edge, so the next column at 95 is taken.
        int32_t j = static_cast<int32_t>(std::floor(xFrom / colW));
        float x = r.left + colW * static_cast<float>(j) + colW / 2 - xFrom;
        if (x < r.left + 10) x = r.left + colW * static_cast<float>(++j) + colW / 2 - xFrom;
        while (x < fRight - 10) {
            for (int32_t v : g.FHRLabels) gPrnRpt->PrintText(QString::number(v), x, r.top + fhrY(v), 2, 1);
            if (bUA)
                for (int32_t v : g.UALabels) gPrnRpt->PrintText(QString::number(v), x, r.top + uaY(v), 2, 1);
            x = r.left + colW * static_cast<float>(++j) + colW / 2 - xFrom;
        }
    }
    PrintTimeScale(r, nFrom);
    // Outside the grid test, so a section has its frame and time scale even with the grid switched
    // off.
    gPrnRpt->PrintLine(r.left, r.top, fRight, r.top + g.fSectHeight, kBlack, 4, 0, true);
}

void clsPrnCTG::PrintTimeScale(const PrnRect& r, int32_t nFrom) {
    const PrnCTGGeometry& g = m_geo;
    gPrnRpt->SetPrnFont(TimeFont);
    const float y = r.top + g.fTimeTextRow;
    const int32_t nEnd = EndDot();
    const float xFrom = DotToMM(nFrom);
    // Starts at the first whole minute inside the section: at 30 mm per minute and xFrom 200, 6.67
    // goes up to 7, which lies 210 - 200 = 10 mm from the left edge.
    int32_t m = mdlFunLib::CeilEx(static_cast<double>(xFrom / g.fMMPerMin));
    // Looked up once from the section's start, so every label of the section is timed with the
    // same anchor.
    const int32_t nAnchor = m_events != nullptr ? m_events->GetNewlyEventIndex(nFrom) : 0;
    const int32_t nStyle = gCTGAttr->nTimeScaleStyle;
    const QString sDateFormat = gAppAttr != nullptr ? gAppAttr->sDateFormat : QStringLiteral("yyyy-mm-dd");
    bool bFirst = true;
    float fLastRight = -1;
    for (;; ++m) {
        const int32_t nDot = conCTGDotPerMinute * m;
        const vb::Date t = m_events != nullptr ? m_events->GetRealTime(nDot, nAnchor) : vb::kNullDate;
        const float xm = g.fMMPerMin * static_cast<float>(m) - xFrom;
        if (mdlFunLib::CeilEx(static_cast<double>(xm - r.width)) >= 0 || nDot >= nEnd) break;
        QString s;
        const bool bNull = t == vb::kNullDate;
        if (nStyle == 0) {
            // This style prints clock times alone, so without a time there is nothing to show and
            // the scale ends; the other styles go on with minute numbers.
            if (bNull) break;
            s = vb::FormatDate(t, QStringLiteral("hh:mm:ss"));
        } else {
            s = QString::number(m) + QStringLiteral("'");
        }
        // Only the first label carries the date, and in style 1 the clock time too: 7' is followed
        // by 08:15:00 and the date, the next label is just 8'.
        if (bFirst) {
            bFirst = false;
            if (!bNull) {
                if (nStyle == 1) s += QStringLiteral("   ") + vb::FormatDate(t, QStringLiteral("hh:mm:ss"));
                s += QStringLiteral("   ") + vb::FormatDate(t, sDateFormat);
            }
        }
        const float x = r.left + xm;
        const float w = gPrnRpt->GetTextWidth(s);
        // A label that would start within 5 mm of the previous one, or end within 5 mm of the
        // right edge, is dropped and not moved, so a printed label always starts at its minute. A
        // negative fLastRight means none is printed yet.
        if ((x > fLastRight || fLastRight < 0) && x + w + 5 < r.left + r.width) {
            gPrnRpt->PrintText(s, x, y, 0, 0);
            fLastRight = x + w + 5;
        }
    }
}

void clsPrnCTG::PrnBaseline(float x, float y0, int32_t nFHRBaseline, int32_t nUABaseline) {
    const float top = y0 + kLegend;
    // The lines end with the data: in a section 200 mm wide with 120 mm recorded from nShowPtr,
    // they are 120 mm long.
    const float len = std::min(static_cast<float>(nCTGWidthPerSect), DotToMM(EndDot() - nShowPtr));
    // A baseline outside the paper's range comes back as 0 and gets no line.
    if (const float y = FHRToY(nFHRBaseline); y > 0)
        gPrnRpt->PrintLine(x, top + y, x + len, top + y, m_nOverlayColor, m_nOverlayWidth);
    if (const float y = UAToY(nUABaseline); y > 0)
        gPrnRpt->PrintLine(x, top + y, x + len, top + y, m_nOverlayColor, m_nOverlayWidth);
}

void clsPrnCTG::PrnCTGPeakList(float x, float y0, const cltCTGPeak& CTGPeakList) {
    gPrnRpt->SetPrnFont(TextFont);
    for (int32_t i = 1; i <= CTGPeakList.Count(); ++i) {
        const clsCTGPeak* peak = CTGPeakList.Item(i);
        // nMidValPtr is measured from the section's left edge, so a peak at or past nDotPerSect
        // would fall outside the first section.
        if (peak == nullptr || peak->nMidValPtr >= m_geo.nDotPerSect) continue;
        // Half the 3 mm picture's width, to centre it on the peak.
        const float px = x + DotToMM(peak->nMidValPtr) - 1.5F;
        const float v =
            peak->nStyle == clsCTGPeak::kContraction ? UAToY(peak->nMidVal) : FHRToY(peak->nMidVal);
        if (v <= 0) continue;
        float py = y0 + kLegend + v;
        // Lifted by the picture's full height, so that its lower edge touches the value.
        if (chart::PeakMarkAbove(peak->nStyle)) py -= 3;
        gPrnRpt->PrintPicture(chart::PeakPicture(peak->nStyle), px, py, 3, 3);
        gPrnRpt->PrintText(peak->ShowInfo(), px + 3, py + 1.5F, 0, 1);
    }
}
