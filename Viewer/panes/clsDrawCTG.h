#pragma once
// The CTG chart renderer: draws a recording the way it looks on chart paper, the fetal heart rate
// area on top and the uterine activity area below, with the paper grid, scale labels, time scale,
// traces, event marks and the analysis overlays. One per chart (the CTG pane, the overview, the
// scoring report); it is bound to a recording's stores and draws onto the picture passed with each
// call, so it needs no window.
//
// Settings are read from gCTGAttr, gGUIAttr, gMOMAttr, gAppAttr and gAppEx at each use; gCTGAttr and
// gGUIAttr must exist, the others may be missing (maternal traces off, the date as yyyy-mm-dd, no
// demo mode).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Viewer/panes/ChartPicture.h"
#include "Viewer/recording/ChartTrace.h"

class clsCTG;
class clsEventList;
class clsExamInfo;
class cltCTGPeak;
class QFontMetricsF;

// The paper of the chart for one picture, as DrawCTGInit computes it. Heights are in pixels after
// the computation (in cm while the paper style is set), rows are pixels from the picture's top.
struct CTGGeometry {
    float fTopMargin = 0, fFHRHeight = 0, fGapHeight = 0, fUAHeight = 0, fBottomMargin = 0;
    float fTotalCm = 10.6f;
    int32_t nFHRMax = 0, nFHRMin = 0, nBPMPerCm = 30;
    int32_t nUAMax = 100, nUAMin = 0, nAFMMax = 100, nAFMMin = 0;
    float fPixPerCm = 1, fPixPerBPM = 0, fPixPerUA = 0;
    float fFHRTop = 0, fFHRBottom = 0, fUATop = 0, fUABottom = 0;
    int32_t nSafeTopY = 0, nSafeBottomY = 0;
    float fPixPerCmX = 0, fPixPerMin = 0, fPixPerDot = 1;
    float fLabelScale = 1;
    // Grid: bpm between thin lines, values with bold lines, values labelled; the same for UA;
    // mm of paper between thin and between bold vertical lines.
    int32_t nThinFHRStep = 0;
    std::vector<int32_t> nBoldFHR, nFHRLabel;
    int32_t nThinUAStep = 0;
    std::vector<int32_t> nBoldUA, nUALabel;
    int32_t nThinTimeStep = 0, nBoldTimeStep = 0;
    // Rows of the event icons and the minute labels.
    float fFMovRow = 0, fEventRow = 0, fTopEventRow = 0, fUAEventRow = 0, fTimeTextRow = 0;
};

// One text of the time scale: a minute label (printed, or skipped because it would overlap the one
// before) or a line of the name and date block printed every ten minutes.
struct TimeScaleText {
    double x = 0, y = 0;
    QString sText;
    bool bMinute = true;
    bool bPrinted = true;
};

// An event mark drawn on the chart that the user can point at (notes only).
struct ChartMark {
    int32_t nIndex = 0;  // index in the event list
    int32_t nX = 0, nY = 0;
};

class clsDrawCTG {
public:
    clsDrawCTG();

    int32_t nShowPtr = 0;  // dot at the chart's left edge
    int32_t nEndPtr = -1;  // -1: up to the end of the store; else drawing stops before this dot

    void Reset();
    // Binds the recording (kept by reference, never changed) and resets.
    void SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList, const clsExamInfo& NewExamInfo);
    // The geometry for the picture; nFixTimeLen > 0 fits that many seconds into its width, 0 follows
    // the paper speed. A picture 0 pixels high keeps the previous geometry.
    void DrawCTGInit(const ChartPicture& picCTG, int32_t nFixTimeLen);
    // The overview's geometry: as DrawCTGInit without grid tables, labels at their plain size.
    void DrawFullCTGInit(const ChartPicture& picCTG, int32_t nFixTimeLen);
    // One overview section from nShowPtr: background, safe band, time labels every ten minutes, the
    // fetal traces and the icons of marks 4 and 10; no grid, labels, notes or maternal traces.
    void DrawFullCTG(const ChartPicture& picCTG);
    // The span from nShowPtr: everything (bDrawAll), or only the columns not drawn yet.
    void DrawCTG(const ChartPicture& picCTG, bool bDrawAll);
    // The demo watermark, in demo mode only.
    void DrawDemoInfo(const ChartPicture& picCTG) const;

    [[nodiscard]] int32_t PixelToDot(int32_t nPixle) const {
        return chart::PixelToDot(m_g.fPixPerDot, nPixle);
    }
    [[nodiscard]] int32_t DotToPixel(int32_t nDot) const { return chart::DotToPixel(m_g.fPixPerDot, nDot); }
    // The dot under column x, aligned down to a whole second.
    [[nodiscard]] int32_t GetDotPtr(int32_t x, int32_t y) const;
    // False when a drawn note lies less than 9 pixels from x.
    [[nodiscard]] bool Mark_Enable(int32_t x, int32_t y) const;
    // Event index of the first drawn note within 8 pixels of (x, y) both ways; -1 when none.
    [[nodiscard]] int32_t Mark_GetIndex(int32_t x, int32_t y) const;

    // Overlays of the scoring report, drawn after a full draw.
    void DrawBaseline(const ChartPicture& picCTG, int32_t nFHRBaseline, int32_t nUABaseline) const;
    void DrawCTGPeakList(const ChartPicture& picCTG, const cltCTGPeak& CTGPeakList) const;
    // A per-dot byte trace (index 0 = the first shown dot) in blue; a buffer shorter than the picture
    // is drawn as far as it goes.
    void DrawFHRTrace(const ChartPicture& picCTG, std::span<const uint8_t> TraceBuf) const;
    void DrawUATrace(const ChartPicture& picCTG, std::span<const uint8_t> TraceBuf) const;

    // --- state the panes and tests read ---
    [[nodiscard]] const CTGGeometry& Geometry() const { return m_g; }
    [[nodiscard]] int32_t DrawnWidth() const { return m_nDrawnWidth; }
    [[nodiscard]] const std::vector<ChartMark>& Marks() const { return m_marks; }
    [[nodiscard]] int32_t FHRToY(int32_t v) const { return FHRScale().ToY(v); }
    [[nodiscard]] int32_t UAToY(int32_t v) const { return UAScale().ToY(v); }
    [[nodiscard]] int32_t AFMToY(int32_t v) const { return AFMScale().ToY(v); }
    // The texts DrawTimeScale prints from nDot with labels every nStep minutes, measured by fm.
    [[nodiscard]] std::vector<TimeScaleText> TimeScaleTexts(const QFontMetricsF& fm, double fScaleWidth,
                                                            int32_t nDot, int32_t nStep) const;

    // Background with grid and scale labels, and the time scale (the overview draws its own
    // background and the time scale every ten minutes).
    void DrawBackground(const ChartPicture& picCTG, int32_t nDot) const;
    void DrawTimeScale(const ChartPicture& picCTG, int32_t nDot, int32_t nStep) const;

private:
    // The paper geometry for the picture; false (nothing changed) for a picture 0 pixels high.
    bool InitGeometry(const ChartPicture& picCTG, int32_t nFixTimeLen);
    void DrawFullEvents(const ChartPicture& picCTG, int32_t s, int32_t n) const;
    void SetPaperStyle();
    void InitPaperUSA210();
    void InitPaperUSA240();
    void InitPaperEurope();
    void InitGrid();
    void InitGridUSA210(int32_t d);
    void InitGridUSA240(int32_t d);
    // The two USA papers differ only in their coarse table.
    void InitGridUSA(int32_t d, std::vector<int32_t> nCoarse, int32_t nCoarseStep);
    void InitGridEurope(int32_t d);
    void DrawGrid(const ChartPicture& picCTG, int32_t x0) const;
    void DrawScaleLabels(const ChartPicture& picCTG, int32_t x0) const;

    [[nodiscard]] chart::ValueScale FHRScale() const;
    [[nodiscard]] chart::ValueScale UAScale() const;
    [[nodiscard]] chart::ValueScale AFMScale() const;
    // Reads n dots from dot s into the channel buffers; false when the store has no such span.
    bool ReadSpan(int32_t s, int32_t n);
    // The end of the drawn span: the store count, or nEndPtr when it is smaller.
    [[nodiscard]] int32_t EndDot() const;

    int32_t DrawTraceLine(const ChartPicture& picCTG, std::span<const uint8_t> buf,
                          const chart::ValueScale& scale, const chart::TraceRules& rules, int32_t nColor,
                          int32_t& nLastY) const;
    void DrawEvents(const ChartPicture& picCTG, int32_t s, int32_t e);
    void DrawVitalLines(const ChartPicture& picCTG, double x, double& y, const QStringList& lines) const;

    const clsCTG* m_ctg = nullptr;
    const clsEventList* m_events = nullptr;
    const clsExamInfo* m_exam = nullptr;

    CTGGeometry m_g;
    int32_t m_nDrawnWidth = 0;
    // Last drawn row of FHR1, FHR2, AFM, UA, MHR, MSpO2; 0 = no previous point.
    std::array<int32_t, 6> m_nLastY{};
    std::vector<ChartMark> m_marks;
    // Channel buffers of the last draw, kept so that a draw every second allocates nothing.
    std::array<std::vector<uint8_t>, 6> m_buf;
};
