#pragma once
// The printed CTG chart: a span of a recording's CTG channels as a column of chart strips
// (sections) under a one-line legend, placed in millimetres on gPrnRpt so the preview and the
// printout share every position. Each section is a complete chart: FHR area with its bpm scale,
// optional UA area, grid anchored to the recording's first dot, safe band, time scale, frame, and
// the traces of the dots it covers. The documents bind the data (SetCTG), page it with Init and
// nCTGCountPerPage, and print a page with PrintMain.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/clsPrnRpt.h"

class clsCTG;
class clsEventList;
class cltCTGPeak;

// The section geometry and palette Init works out; read by the tests and the overlays.
struct PrnCTGGeometry {
    float fScale = 1;
    float fTopMargin = 0, fFHRHeight = 0, fGap = 0, fUAHeight = 0, fBottomMargin = 0;
    float fSectHeight = 0;
    int32_t nFHRMax = 210, nFHRMin = 60, nBPMPerCm = 30;
    float fMMPerBPM = 0, fUAMMPerUnit = 0, fMMPerMin = 0, fMMPerDot = 0, fMaxJump = 0;
    // Positions inside a section, mm from its top edge.
    float fFHRTop = 0, fFHRBottom = 0, fSafeTop = 0, fSafeBottom = 0, fUATop = 0, fUABottom = 0;
    float fFMovRow = 0, fEventRow = 0, fTimeTextRow = 0, fUAEventRow = 0, fTopEventRow = 0;
    int32_t nDotPerSect = 0;
    int32_t nSectPerPage = 1;
    // Grid: thin steps and the bold and label values, vertical steps in unscaled mm.
    int32_t nFHRThinStep = 10, nUAThinStep = 10;
    std::vector<int32_t> FHRBold, FHRLabels, UABold, UALabels;
    int32_t nVThinStep = 5, nVBoldStep = 10;
};

// The traces in legend order; their print colours, widths and drawn flags are indexed by it.
enum class PrnTrace { FHR1, FHR2, UA, AFM, MHR, MSpO2 };
inline constexpr int kPrnTraceCount = 6;

class clsPrnCTG {
public:
    clsPrnCTG();
    clsPrnCTG(const clsPrnCTG&) = delete;
    clsPrnCTG& operator=(const clsPrnCTG&) = delete;

    int32_t nShowPtr = 0;
    int32_t nEndPtr = -1;
    float fTotalCTGHeight = 0;
    int32_t nCTGWidthPerSect = 0;
    int32_t nCTGCountPerPage = 0;

    void SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList);
    // Palette, geometry and paging for the current paper; nCutHeight is what the document's own
    // blocks take of a page, 0 or less: one section per page.
    void Init(float nCutHeight);
    // gPrnRpt->nDirection from the CTG direction setting.
    void InitPaper();
    // One page of CTG with its top-left corner at (x, y0): the legend, the sections below it.
    void PrintMain(float x, float y0);
    void PrnCTGInit();
    // The analysis overlays over the first section of the page printed at (x, y0): the FHR and
    // UA baselines (one off its scale is left out) and the peaks' marks with their descriptions.
    void PrnBaseline(float x, float y0, int32_t nFHRBaseline, int32_t nUABaseline);
    void PrnCTGPeakList(float x, float y0, const cltCTGPeak& CTGPeakList);

    [[nodiscard]] const PrnCTGGeometry& Geometry() const { return m_geo; }
    [[nodiscard]] int32_t TraceColor(PrnTrace t) const;
    [[nodiscard]] int32_t TraceWidth(PrnTrace t) const { return m_nWidth[Index(t)]; }
    [[nodiscard]] bool Drawn(PrnTrace t) const { return m_bDrawn[Index(t)]; }
    [[nodiscard]] int32_t OverlayColor() const { return m_nOverlayColor; }
    [[nodiscard]] int32_t OverlayWidth() const { return m_nOverlayWidth; }
    // The legend's texts in print order (speed, FHR2 offset, scale, the drawn traces' captions).
    [[nodiscard]] QStringList LegendTexts() const;

    // Value to position, mm from the section's top edge; 0: off the scale.
    [[nodiscard]] float FHRToY(int32_t v) const;
    [[nodiscard]] float UAToY(int32_t v) const;
    [[nodiscard]] float AFMToY(int32_t v) const;
    [[nodiscard]] float DotToMM(int32_t n) const { return static_cast<float>(n) * m_geo.fMMPerDot; }
    [[nodiscard]] int32_t MMToDot(float d) const;

private:
    static int Index(PrnTrace t) { return static_cast<int>(t); }
    void SetPrintColors();
    void SetPaperStyle();
    void InitGrid();
    [[nodiscard]] int32_t EndDot() const;
    void PrintLegend(float x, float y0);
    void PrintLegendItem(float& x, float y0, const QString& sCaption, int32_t nColor, int32_t nWidth);
    void PrintSection(const PrnRect& r, int32_t nFrom);
    void PrintBackground(const PrnRect& r, int32_t nFrom);
    void PrintTimeScale(const PrnRect& r, int32_t nFrom);
    // The marks of the events on dots nFrom..nLast.
    void PrintEvents(const PrnRect& r, int32_t nFrom, int32_t nLast);
    // Lines of a vital-sign block from (x, y) down, 4 mm apart, kept inside the section; y ends
    // below the last line.
    void PrintVitalLines(const PrnRect& r, float x, float& y, const QStringList& lines);
    // One trace of n dots, one polyline per continuous piece (chart::TracePieces): the heart rates
    // shifted by nOffset bpm and broken at a jump, as on the screen.
    void PrintLine(const PrnRect& r, const uint8_t* buf, int32_t n, PrnTrace t, int32_t nOffset);

    const clsCTG* m_ctg = nullptr;
    const clsEventList* m_events = nullptr;
    PrnCTGGeometry m_geo;
    std::array<int32_t, kPrnTraceCount> m_nWidth{3, 3, 3, 3, 3, 3};
    std::array<bool, kPrnTraceCount> m_bDrawn{};
    int32_t m_nOverlayColor = 0;
    int32_t m_nOverlayWidth = 3;
    clsPrnFont TimeFont, TextFont, SmallFont;
};
