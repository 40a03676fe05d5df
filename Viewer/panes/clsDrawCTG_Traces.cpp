// Drawing a chart: the six traces (whole or only the columns recorded since the last call), the
// event marks with their icons, notes and vital signs, and the overlays of the scoring report.
#include <QFontMetricsF>
#include <algorithm>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/panes/ChartPaint.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/PeakMark.h"
#include "Viewer/recording/VitalSigns.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsEventList.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/Text.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

using mdlFunLib::ColorOf;
using mdlFunLib::DrawLine;

namespace {

// The icon, its size and row of an event kind; kinds without an icon have number 0.
struct EventIcon {
    int nIcon = 0;
    int w = 16, h = 16;
    // Null for kinds without an icon, so nIcon has to be tested before this is followed.
    float CTGGeometry::*row = nullptr;
    bool bText = false;
};

// The loaded kinds form a range and derive their icon number from the ID, so they are tested
// before the switch.
EventIcon IconOfEvent(int32_t nID) {
    if (nID >= clsEventList::kMarkLoadedFirst && nID <= clsEventList::kMarkLoadedLast)
        return {100 + nID, 16, 16, &CTGGeometry::fEventRow, false};
    switch (nID) {
        case clsEventList::kMarkEvent:
            return {101, 16, 16, &CTGGeometry::fUAEventRow, false};
        case clsEventList::kMarkFetalMovement:
            return {102, 10, 20, &CTGGeometry::fFMovRow, false};
        case clsEventList::kMarkText:
            return {103, 16, 16, &CTGGeometry::fEventRow, true};
        case clsEventList::kMarkMonitor:
            return {104, 16, 16, &CTGGeometry::fTopEventRow, false};
        case clsEventList::kMarkRecordStart:
            return {110, 16, 16, &CTGGeometry::fTopEventRow, false};
        case clsEventList::kMarkBedMove:
            return {111, 16, 16, &CTGGeometry::fEventRow, true};
        default:
            return {};
    }
}

// Indexes m_nLastY, which keeps a row per trace between calls. It is not the channel number, which
// picks the buffer in m_buf; DrawCTG passes both.
enum Slot { kFHR1 = 0, kFHR2, kAFM, kUA, kMHR, kMSpO2 };

bool On(int32_t nSwitch) {
    return nSwitch != 0;
}

}  // namespace

// nLastY carries the end of this trace from one call to the next, so new columns join the old
// ones. The result is the column count by which DrawCTG advances m_nDrawnWidth after the last
// trace.
int32_t clsDrawCTG::DrawTraceLine(const ChartPicture& picCTG, std::span<const uint8_t> buf,
                                  const chart::ValueScale& scale, const chart::TraceRules& rules,
                                  int32_t nColor, int32_t& nLastY) const {
    QPainter& p = picCTG.Painter();
    p.setPen(chart::SolidPen(nColor));
    // Two pixels thick: rows y and y - 1. A point after a gap or a jump shows only once the next
    // column joins it.
    return chart::WalkTrace(buf, scale, rules, m_g.fPixPerDot, m_nDrawnWidth, vb::CLng(picCTG.ScaleWidth()),
                            nLastY, [&p](const chart::TraceColumn& c) {
                                if (c.y == 0 || !c.bJoined) return;
                                DrawLine(p, c.x - 1, c.nPrevY, c.x, c.y);
                                DrawLine(p, c.x - 1, c.nPrevY - 1, c.x, c.y - 1);
                            });
}

// Resizes before taking the pointers, as a resize can move the data. The position of a buffer in
// GetBuf's arguments is the channel number DrawCTG uses to read it back.
bool clsDrawCTG::ReadSpan(int32_t s, int32_t n) {
    for (auto& b : m_buf) b.resize(static_cast<size_t>(n));
    return m_ctg->GetBuf(m_buf[0].data(), m_buf[1].data(), m_buf[2].data(), m_buf[3].data(), m_buf[4].data(),
                         m_buf[5].data(), n, s) != 0;
}

// With bDrawAll the paper, the traces and the events are painted anew; without it only columns
// past m_nDrawnWidth are added to the picture as it stands. A change of nShowPtr or of the scale
// therefore needs a full drawing.
void clsDrawCTG::DrawCTG(const ChartPicture& picCTG, bool bDrawAll) {
    const int32_t s = nShowPtr;
    if (bDrawAll) DrawBackground(picCTG, s);
    const int32_t end = EndDot();
    if (end <= 0 || s < 0) return;
    // Limited by the width and by what is recorded: room for 600 dots, s = 700 and end = 1000
    // leave n = 300.
    const int32_t n = std::min(PixelToDot(vb::CLng(picCTG.ScaleWidth())), end - s);
    if (n <= 0) return;
    // Cleared before any trace is drawn, so that the walk starts at the left edge with no earlier
    // point to join.
    if (bDrawAll) {
        m_nDrawnWidth = 0;
        m_nLastY.fill(0);
    }
    if (!ReadSpan(s, n)) return;

    const clsCTGAttr& a = *gCTGAttr;
    const clsGUIAttr& c = *gGUIAttr;
    const bool bUAArea = On(a.nShowUAArea);
    const bool bMHR = gMOMAttr && On(gMOMAttr->nShowMHR);
    const bool bMSpO2 = gMOMAttr && On(gMOMAttr->nShowMSpO2);
    const auto ch = [this](int i) { return std::span<const uint8_t>(m_buf[static_cast<size_t>(i)]); };
    const chart::TraceRules plain;
    const chart::TraceRules heart{0, true, conMaxJumpFHR};
    const chart::TraceRules heart2{a.nFHR2Offset, true, conMaxJumpFHR};

    QPainter& p = picCTG.Painter();
    p.save();
    // The largest column count of the traces drawn. It is added to m_nDrawnWidth only after the
    // last trace, since each one reads that member as its own starting point.
    int32_t nColumns = 0;
    const auto trace = [&](bool bOn, int channel, const chart::ValueScale& scale,
                           const chart::TraceRules& rules, int32_t nColor, Slot slot) {
        if (!bOn) return;
        nColumns = std::max(nColumns, DrawTraceLine(picCTG, ch(channel), scale, rules, nColor,
                                                    m_nLastY[static_cast<size_t>(slot)]));
    };
    // Later traces cover earlier ones: the first fetal heart rate lies on top.
    trace(bUAArea && On(a.nShowUA), clsCTG::UA, UAScale(), plain, c.nUACol, kUA);
    trace(bUAArea && bMSpO2, clsCTG::MSpO2, UAScale(), plain, c.nSpO2Col, kMSpO2);
    trace(bUAArea && On(a.nShowAFM), clsCTG::AFM, AFMScale(), plain, c.nAFMCol, kAFM);
    trace(bMHR, clsCTG::MHR, FHRScale(), heart, c.nMECGCol, kMHR);
    trace(On(a.nShowFHR2), clsCTG::FHR2, FHRScale(), heart2, c.nFHR2Col, kFHR2);
    trace(On(a.nShowFHR1), clsCTG::FHR1, FHRScale(), heart, c.nFHR1Col, kFHR1);
    p.restore();

    // Events are painted and m_marks rebuilt only in a full drawing, up to the last dot shown; a
    // new event appears with the next one.
    if (bDrawAll) DrawEvents(picCTG, s, s + n - 1);
    m_nDrawnWidth += nColumns;
}

// Moves y on by one row per line, which lets DrawEvents continue a list where the last mark ended.
void clsDrawCTG::DrawVitalLines(const ChartPicture& picCTG, double x, double& y,
                                const QStringList& lines) const {
    QPainter& p = picCTG.Painter();
    const int32_t h0 = vb::CLng(QFontMetricsF(p.font(), p.device()).height());
    for (const QString& s : lines) {
        mdlFunLib::PrintTextAt(p, s, x, y, 0, 0);
        y += h0;
    }
}

void clsDrawCTG::DrawEvents(const ChartPicture& picCTG, int32_t s, int32_t e) {
    m_marks.clear();
    if (!m_events) return;
    QPainter& p = picCTG.Painter();
    p.save();
    p.setFont(chart::ChartFont(m_g.fLabelScale * 8));
    p.setPen(ColorOf(gGUIAttr->nTimeTextCol));
    const int32_t h0 = vb::CLng(QFontMetricsF(p.font(), p.device()).height());
    const bool bUAArea = On(gCTGAttr->nShowUAArea);
    // The vital signs start below the name and date lines of the time scale.
    const double fVitalRow = (On(gCTGAttr->nShowName) ? 3 : 2) * h0 + m_g.fUATop + 1;
    int32_t nLastCodeDot = -1;
    double fCodeRow = fVitalRow;

    // The loop stops at the first event beyond e, which relies on the list being in dot order. A
    // negative index from FindAfter skips it entirely.
    for (int32_t i = m_events->FindAfter(s); i >= 0 && i < m_events->Count(); ++i) {
        int32_t nID = 0, nDotPtr = 0;
        vb::Date tTime = vb::kNullDate;
        QString sText;
        m_events->GetData(i, nID, tTime, nDotPtr, sText);
        if (nDotPtr > e) break;
        const int32_t x = DotToPixel(nDotPtr - s);
        if (nID == clsEventList::kMarkVitalText) {
            if (!bUAArea) continue;
            // A local row: each mark of this kind starts at the top and leaves fCodeRow alone.
            double y = fVitalRow;
            DrawVitalLines(picCTG, x, y, chart::VitalValueLines(sText));
            continue;
        }
        if (nID == clsEventList::kMarkVitalCodes) {
            if (!bUAArea) continue;
            // Several code marks at one dot continue one list.
            if (nDotPtr != nLastCodeDot) {
                // With marks at dots 500, 500 and 620 the second goes on below the first and the
                // third starts again at fVitalRow.
                fCodeRow = fVitalRow;
                nLastCodeDot = nDotPtr;
            }
            DrawVitalLines(picCTG, x, fCodeRow, chart::VitalCodeLines(sText));
            continue;
        }
        const EventIcon icon = IconOfEvent(nID);
        if (icon.nIcon == 0) continue;
        const float fRow = m_g.*icon.row;
        chart::PaintIcon(p, icon.nIcon, x, vb::CLng(fRow), icon.w, icon.h);
        // Bed moves print their text too, but only notes enter m_marks, with their list index and
        // the centre of their icon.
        if (icon.bText)
            mdlFunLib::PrintTextAt(p, mdlFunLib::TrimEx(sText), x + icon.w, fRow + icon.h / 2.0, 0, 1);
        // Only notes can be pointed at, edited or block a new note.
        if (nID == clsEventList::kMarkText)
            m_marks.push_back({i, vb::CLng(x + icon.w / 2.0), vb::CLng(fRow + icon.h / 2.0)});
    }
    p.restore();
}

// --- overlays of the scoring report ---

void clsDrawCTG::DrawBaseline(const ChartPicture& picCTG, int32_t nFHRBaseline, int32_t nUABaseline) const {
    QPainter& p = picCTG.Painter();
    p.save();
    p.setPen(QPen(QColor(255, 0, 0), 2));
    // The lines end with the recording when that comes before the right edge.
    const int32_t xe = std::min(vb::CLng(picCTG.ScaleWidth()), DotToPixel(EndDot() - nShowPtr));
    for (const int32_t y : {FHRToY(nFHRBaseline), UAToY(nUABaseline)})
        if (y > 0) p.drawLine(0, y, xe, y);
    p.restore();
}

void clsDrawCTG::DrawCTGPeakList(const ChartPicture& picCTG, const cltCTGPeak& CTGPeakList) const {
    QPainter& p = picCTG.Painter();
    p.save();
    p.setFont(chart::ChartFont(m_g.fLabelScale * 8));
    p.setPen(ColorOf(gGUIAttr->nTimeTextCol));
    const QColor back = ColorOf(gGUIAttr->nBackColor);
    for (const clsCTGPeak* peak : CTGPeakList) {
        // Half the icon's 16 pixels to the left, so it is centred: a peak at pixel 200 covers 192
        // to 207, and its text starts at 208.
        const int32_t x = DotToPixel(peak->nMidValPtr) - 8;
        int32_t y = peak->nStyle == clsCTGPeak::kContraction ? UAToY(peak->nMidVal) : FHRToY(peak->nMidVal);
        if (y <= 0) continue;
        // Moved up by its full height the icon ends just over the point; otherwise it hangs from
        // it.
        if (chart::PeakMarkAbove(peak->nStyle)) y -= 16;
        p.drawImage(QRect(x, y, 16, 16), chart::PeakPicture(peak->nStyle));
        chart::PrintOpaque(p, peak->ShowInfo(), x + 16, y + 8, 0, 1, back);
    }
    p.restore();
}

// Draws one short level stroke per pixel column, not joined to its neighbours, so a column without
// a positive row leaves a gap. TraceBuf[0] belongs to the left edge, whatever nShowPtr is.
void clsDrawCTG::DrawFHRTrace(const ChartPicture& picCTG, std::span<const uint8_t> TraceBuf) const {
    QPainter& p = picCTG.Painter();
    p.save();
    p.setPen(QPen(QColor(0, 0, 255), 2));
    const int32_t nLast = vb::CLng(picCTG.ScaleWidth() - 1);
    for (int32_t x = 0; x <= nLast; ++x) {
        const int32_t d = PixelToDot(x);
        if (d < 0 || static_cast<size_t>(d) >= TraceBuf.size()) break;
        const int32_t y = FHRToY(TraceBuf[static_cast<size_t>(d)]);
        if (y > 0) p.drawLine(x, y, x + 1, y);
    }
    p.restore();
}

// Unlike the heart rate overlay this joins neighbouring columns, so the first value is read before
// the loop; an empty buffer has to leave before that.
void clsDrawCTG::DrawUATrace(const ChartPicture& picCTG, std::span<const uint8_t> TraceBuf) const {
    if (TraceBuf.empty()) return;
    QPainter& p = picCTG.Painter();
    p.save();
    p.setPen(QPen(QColor(0, 0, 255), 2));
    int32_t y0 = UAToY(TraceBuf[0]);
    const int32_t nLast = vb::CLng(picCTG.ScaleWidth() - 1);
    for (int32_t x = 1; x <= nLast; ++x) {
        const int32_t d = PixelToDot(x);
        if (d < 0 || static_cast<size_t>(d) >= TraceBuf.size()) break;
        const int32_t y = UAToY(TraceBuf[static_cast<size_t>(d)]);
        if (y0 > 0 && y > 0) p.drawLine(x - 1, y0, x, y);
        // Taken over even when it is 0: rows 120, 0, 130, 128 give only the line from 130 to 128
        // and none across the gap.
        y0 = y;
    }
    p.restore();
}
