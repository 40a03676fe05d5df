// The paper: background, safe band, grid lines, scale labels, the time scale with its name and
// date block, and the demo watermark.
#include <QFont>
#include <QFontMetricsF>
#include <cmath>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/panes/ChartPaint.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/TextDraw.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

using mdlFunLib::ColorOf;
using mdlFunLib::DrawLine;

namespace {

QString DateFormat() {
    return gAppAttr && !gAppAttr->sDateFormat.isEmpty() ? gAppAttr->sDateFormat
                                                        : QStringLiteral("yyyy-mm-dd");
}

}  // namespace

// Prints only in run mode 1. DrawBackground calls this straight after its fill, so the safe band
// and the grid paint over the grey text.
void clsDrawCTG::DrawDemoInfo(const ChartPicture& picCTG) const {
    if (!gAppEx || gAppEx->nRunMode != 1) return;
    QPainter& p = picCTG.Painter();
    p.save();
    p.setFont(chart::ChartFont(m_g.fLabelScale * 96));
    p.setPen(QColor(192, 192, 192));
    mdlFunLib::PrintTextAt(p, LangStr(11), picCTG.ScaleWidth() / 2, picCTG.ScaleHeight() / 2, 2, 1);
    p.restore();
}

// nDot is the dot at the left edge and x0 its pixel on the continuous paper; the grid and the
// labels subtract x0 to scroll with the trace. Layers go from back to front, so a step moved up
// can vanish under a later one.
void clsDrawCTG::DrawBackground(const ChartPicture& picCTG, int32_t nDot) const {
    const CTGGeometry& g = m_g;
    const int32_t x0 = DotToPixel(nDot);
    const double w = picCTG.ScaleWidth();
    const int32_t nWidth = vb::CLng(w);
    QPainter& p = picCTG.Painter();
    p.save();
    p.fillRect(QRectF(0, 0, w, picCTG.ScaleHeight()), ColorOf(gGUIAttr->nBackColor));
    DrawDemoInfo(picCTG);

    if (gCTGAttr->nShowSafeFHR != 0)
        p.fillRect(QRect(QPoint(0, g.nSafeTopY), QPoint(nWidth, g.nSafeBottomY)),
                   ColorOf(gGUIAttr->nFHRSafeCol));
    p.setPen(chart::SolidPen(gGUIAttr->nThinGridCol));
    DrawLine(p, 0, vb::CLng(g.fFHRBottom), nWidth, vb::CLng(g.fFHRBottom));
    if (gCTGAttr->nShowUAArea != 0) DrawLine(p, 0, vb::CLng(g.fUATop), nWidth, vb::CLng(g.fUATop));

    if (gCTGAttr->nShowGrid != 0) {
        DrawGrid(picCTG, x0);
        DrawScaleLabels(picCTG, x0);
    }
    p.restore();
    DrawTimeScale(picCTG, nDot, 1);
}

void clsDrawCTG::DrawGrid(const ChartPicture& picCTG, int32_t x0) const {
    const CTGGeometry& g = m_g;
    QPainter& p = picCTG.Painter();
    const int32_t nWidth = vb::CLng(picCTG.ScaleWidth());
    const QPen thin = gCTGAttr->nGridStyle == 0 ? chart::SolidPen(gGUIAttr->nThinGridCol)
                                                : chart::DottedPen(gGUIAttr->nThinGridCol);
    const QPen bold = chart::SolidPen(gGUIAttr->nBoldGridCol);
    const bool bUA = gCTGAttr->nShowUAArea != 0;

    // Horizontal lines of one area: thin ones every step, bold ones doubled upward.
    const auto across = [&](double fBottom, double fPixPerUnit, int32_t nMin, int32_t nMax, int32_t nStep,
                            const std::vector<int32_t>& bolds) {
        // nMin sits on fBottom and larger values lie higher: with fBottom 300, 2 pixels per unit
        // and nMin 50, the value 80 lands on row 300 - 2 * 30 = 240.
        const auto row = [&](int32_t v) { return vb::CLng(fBottom - fPixPerUnit * (v - nMin)); };
        p.setPen(thin);
        // With a step of zero or less v would never pass nMax, so such a step means no thin lines.
        if (nStep > 0)
            for (int32_t v = nMin; v <= nMax; v += nStep) DrawLine(p, 0, row(v), nWidth, row(v));
        p.setPen(bold);
        for (const int32_t v : bolds) {
            DrawLine(p, 0, row(v), nWidth, row(v));
            DrawLine(p, 0, row(v) - 1, nWidth, row(v) - 1);
        }
    };
    across(g.fFHRBottom, g.fPixPerBPM, g.nFHRMin, g.nFHRMax, g.nThinFHRStep, g.nBoldFHR);
    if (bUA) across(g.fUABottom, g.fPixPerUA, 0, 100, g.nThinUAStep, g.nBoldUA);

    // Vertical lines on the continuous paper from the start of the recording, so the grid scrolls
    // with the trace; every minute of paper a bold one.
    const double l = static_cast<double>(g.fPixPerCmX) / 10 * g.nThinTimeStep;
    // The step is in millimetres of paper: 40 pixels per centimetre and a step of 5 give l = 20.
    // The loop below divides by l and ends only because l is positive.
    if (!(l > 0)) return;
    const int32_t fhrTop = vb::CLng(g.fFHRTop), fhrBottom = vb::CLng(g.fFHRBottom);
    const int32_t uaTop = vb::CLng(g.fUATop), uaBottom = vb::CLng(g.fUABottom);
    // k counts thin steps from the start of the recording. The floor picks the line at or just
    // left of the edge: x0 = 250 and l = 20 give k = 12 and t = -10, then 10, 30 and so on.
    for (auto k = static_cast<int64_t>(std::floor(x0 / l));; ++k) {
        const int32_t t = vb::CLng(l * static_cast<double>(k) - x0);
        if (t >= picCTG.ScaleWidth()) break;
        // With a thin step of 5 and a bold step of 30 each sixth k is bold. Testing k, not the
        // screen position, keeps the same lines bold while scrolling; the first test avoids a
        // remainder by zero.
        const bool bBold = g.nBoldTimeStep > 0 && (k * g.nThinTimeStep) % g.nBoldTimeStep == 0;
        const auto segment = [&](int32_t top, int32_t bottom) {
            p.setPen(thin);
            DrawLine(p, t, top, t, bottom);
            if (!bBold) return;
            p.setPen(bold);
            DrawLine(p, t, top, t, bottom);
            DrawLine(p, t - 1, top, t - 1, bottom);
        };
        segment(fhrTop, fhrBottom);
        if (bUA) segment(uaTop, uaBottom);
    }
}

// Leaves its font and pen set on the painter; DrawBackground calls it between save and restore.
void clsDrawCTG::DrawScaleLabels(const ChartPicture& picCTG, int32_t x0) const {
    const CTGGeometry& g = m_g;
    // A column of labels 4 cm past every 9 cm of paper from the start of the recording.
    const double P = 9.0 * g.fPixPerCmX;
    if (!(P > 0)) return;
    QPainter& p = picCTG.Painter();
    p.setFont(chart::ChartFont(vb::CLng(std::max(g.fLabelScale * 8.0, 6.0))));
    p.setPen(ColorOf(gGUIAttr->nScaleTextCol));
    const QColor back = ColorOf(gGUIAttr->nBackColor);
    const bool bUA = gCTGAttr->nShowUAArea != 0;
    // At 40 pixels per centimetre P is 360; x0 = 500 gives u = 1 and x = 160 + 360 - 500 = 20, and
    // the next column stands at 380.
    for (auto u = static_cast<int64_t>(std::floor(x0 / P));; ++u) {
        const int32_t x = vb::CLng(4.0 / 9 * P + P * static_cast<double>(u) - x0);
        // Runs 4 cm past the right edge, so a label whose anchor is outside but whose text reaches
        // in is still painted.
        if (x >= picCTG.ScaleWidth() + 4.0 / 9 * P) break;
        for (const int32_t v : g.nFHRLabel)
            chart::PrintOpaque(p, QString::number(v), x,
                               vb::CLng(g.fFHRBottom - g.fPixPerBPM * (v - g.nFHRMin)), 2, 1, back);
        if (bUA)
            for (const int32_t v : g.nUALabel)
                chart::PrintOpaque(p, QString::number(v), x, vb::CLng(g.fUABottom - g.fPixPerUA * v), 2, 1,
                                   back);
    }
}

// Only computes texts and positions; DrawTimeScale paints them. x counts from the left edge, where
// nDot lies, and time labels that would overlap stay in the list with bPrinted false.
std::vector<TimeScaleText> clsDrawCTG::TimeScaleTexts(const QFontMetricsF& fm, double fScaleWidth,
                                                      int32_t nDot, int32_t nStep) const {
    std::vector<TimeScaleText> texts;
    const CTGGeometry& g = m_g;
    if (!(g.fPixPerMin > 0)) return texts;
    const double x0 = DotToPixel(nDot);
    const int64_t end = EndDot();
    const int32_t h = vb::CLng(fm.height());
    const double yL = g.fTimeTextRow + h / 4.0;
    const int32_t nStyle = gCTGAttr->nTimeScaleStyle;
    const bool bBlock = nStep == 1 && gCTGAttr->nShowUAArea != 0;
    const QString sDateFormat = DateFormat();
    const int32_t ev = m_events ? m_events->GetNewlyEventIndex(nDot) : 0;

    bool bFirst = true;
    double nextFree = -1;
    // CLng rounds to the nearest minute, so a label up to half a minute left of the edge is kept:
    // at 100 pixels per minute x0 = 130 starts with minute 1 at x = -30, x0 = 170 with minute 2 at
    // x = 30. The max keeps a step of zero from looping on the spot.
    for (int64_t m = vb::CLng(x0 / g.fPixPerMin);; m += std::max(nStep, 1)) {
        const int64_t d = conCTGDotPerMinute * m;
        const double x = g.fPixPerMin * static_cast<double>(m) - x0;
        if (d >= end || x >= fScaleWidth) break;
        const auto dot = static_cast<int32_t>(d);
        const vb::Date t = m_events ? m_events->GetRealTime(dot, ev) : vb::kNullDate;
        const bool bTime = t != vb::kNullDate;
        QString sLabel;
        if (nStyle == 0) {
            // Style 0 shows clock times only, so without a time the list ends here; other styles
            // go on with minutes such as 5'.
            if (!bTime) break;
            sLabel = vb::FormatDate(t, QStringLiteral("hh:mm:ss"));
        } else {
            sLabel = QString::number(m) + u'\'';
        }
        // Only the first label carries the date, and in style 1 the clock time. The flag drops
        // even without a time, so a later label does not take this over.
        if (bFirst) {
            bFirst = false;
            if (bTime) {
                if (nStyle == 1)
                    sLabel += QStringLiteral("   ") + vb::FormatDate(t, QStringLiteral("hh:mm:ss"));
                sLabel += QStringLiteral("   ") + vb::FormatDate(t, sDateFormat);
            }
        }
        // nextFree is 5 pixels past the last printed label: one at x = 10 and 60 wide sets it to
        // 75, so a label at 70 is withheld and one at 130 printed.
        const bool bPrint = nextFree < 0 || nextFree < x;
        if (bPrint) nextFree = x + fm.horizontalAdvance(sLabel) + 5;
        texts.push_back({x, yL, sLabel, true, bPrint});

        if (bBlock && m % 10 == 0) {
            double y = g.fUATop + 1;
            const auto line = [&](const QString& s) {
                texts.push_back({x, y, s, false, true});
                y += h;
            };
            // Without the name the date moves up a row. DrawEvents counts on these rows, 3 with
            // the name and 2 without, to place the vital signs below.
            if (gCTGAttr->nShowName != 0)
                line(LangStr(311) + QStringLiteral(" : ") + (m_exam ? m_exam->sName : QString()));
            if (bTime) {
                line(LangStr(127) + QStringLiteral(" : ") + vb::FormatDate(t, sDateFormat));
                line(LangStr(128) + QStringLiteral(" : ") + vb::FormatDate(t, QStringLiteral("hh:mm")));
            }
        }
    }
    return texts;
}

void clsDrawCTG::DrawTimeScale(const ChartPicture& picCTG, int32_t nDot, int32_t nStep) const {
    QPainter& p = picCTG.Painter();
    p.save();
    p.setFont(chart::ChartFont(m_g.fLabelScale * 8));
    p.setPen(ColorOf(gGUIAttr->nTimeTextCol));
    const QFontMetricsF fm(p.font(), p.device());
    for (const TimeScaleText& t : TimeScaleTexts(fm, picCTG.ScaleWidth(), nDot, nStep))
        if (t.bPrinted) mdlFunLib::PrintTextAt(p, t.sText, t.x, t.y, 0, 0);
    p.restore();
}
