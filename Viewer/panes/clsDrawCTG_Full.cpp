// The overview's drawing: one section of two hours of trace, compressed, with the time labels
// every ten minutes, the fetal traces and the marks of the monitor's events and recording starts.
#include <algorithm>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/panes/ChartPaint.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "common/forms/TextDraw.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

using mdlFunLib::ColorOf;

// Paints in layers: paper, safe band, time labels, traces, then icons. The caller sets nShowPtr
// and has the geometry computed beforehand.
void clsDrawCTG::DrawFullCTG(const ChartPicture& picCTG) {
    const int32_t s = nShowPtr;
    const CTGGeometry& g = m_g;
    const double w = picCTG.ScaleWidth();
    QPainter& p = picCTG.Painter();
    p.save();
    p.fillRect(QRectF(0, 0, w, picCTG.ScaleHeight()), ColorOf(gGUIAttr->nBackColor));
    if (gCTGAttr->nShowSafeFHR != 0)
        p.fillRect(QRect(QPoint(0, g.nSafeTopY), QPoint(vb::CLng(w), g.nSafeBottomY)),
                   ColorOf(gGUIAttr->nFHRSafeCol));
    p.restore();
    DrawTimeScale(picCTG, s, 10);

    // The paper and time labels are already drawn, so an empty recording still shows a blank
    // section.
    if (!m_ctg || m_ctg->Count() == 0 || s < 0) return;
    // The last section may be only partly filled: 1200 dots of width from dot 4800 of 5000 give n
    // = 200. A start at or past the end gives 0 or less and stops.
    const int32_t n = std::min(PixelToDot(vb::CLng(w)), m_ctg->Count() - s);
    if (n <= 0) return;
    // Fills m_buf, which the trace lambda below reads, so it has to come first.
    if (!ReadSpan(s, n)) return;

    const clsCTGAttr& a = *gCTGAttr;
    const clsGUIAttr& c = *gGUIAttr;
    // Every section draws from its first column: nothing is drawn incrementally here.
    m_nDrawnWidth = 0;
    const chart::TraceRules plain;
    const chart::TraceRules heart{0, true, conMaxJumpFHR};
    const chart::TraceRules heart2{a.nFHR2Offset, true, conMaxJumpFHR};
    p.save();
    const auto trace = [&](bool bOn, int channel, const chart::ValueScale& scale,
                           const chart::TraceRules& rules, int32_t nColor) {
        if (!bOn) return;
        // A fresh 0 means no previous point, so no line joins this trace to an earlier section,
        // and the m_nLastY rows stay untouched.
        int32_t nLastY = 0;
        (void)DrawTraceLine(picCTG, std::span<const uint8_t>(m_buf[static_cast<size_t>(channel)]), scale,
                            rules, nColor, nLastY);
    };
    // A hidden UA area has height 0, which would flatten both traces onto one row.
    if (a.nShowUAArea != 0) {
        trace(a.nShowUA != 0, clsCTG::UA, UAScale(), plain, c.nUACol);
        trace(a.nShowAFM != 0, clsCTG::AFM, AFMScale(), plain, c.nAFMCol);
    }
    // FHR2 goes first so that FHR1 lies on top where they cross.
    trace(a.nShowFHR2 != 0, clsCTG::FHR2, FHRScale(), heart2, c.nFHR2Col);
    trace(a.nShowFHR1 != 0, clsCTG::FHR1, FHRScale(), heart, c.nFHR1Col);
    p.restore();
    DrawFullEvents(picCTG, s, n);
}

void clsDrawCTG::DrawFullEvents(const ChartPicture& picCTG, int32_t s, int32_t n) const {
    if (!m_events) return;
    QPainter& p = picCTG.Painter();
    const int32_t nRow = vb::CLng(m_g.fTopEventRow);
    // Starts at the index FindAfter gives for s; a negative index skips the loop.
    for (int32_t i = m_events->FindAfter(s); i >= 0 && i < m_events->Count(); ++i) {
        int32_t nID = 0, nDotPtr = 0;
        vb::Date tTime = vb::kNullDate;
        QString sText;
        // Stopping at the first event past the span relies on the list being ordered by dot. With
        // s = 1000 and n = 500, dot 1499 is still drawn and 1500 ends the loop.
        if (m_events->GetData(i, nID, tTime, nDotPtr, sText) == 0 || nDotPtr > s + n - 1) break;
        if (nID == clsEventList::kMarkMonitor || nID == clsEventList::kMarkRecordStart)
            chart::PaintIcon(p, nID == clsEventList::kMarkMonitor ? 104 : 110, DotToPixel(nDotPtr - s), nRow,
                             16, 16);
    }
}
