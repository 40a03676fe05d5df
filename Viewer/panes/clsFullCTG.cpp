/*
 * Shows two neighbouring sections of a long recording one above the other, with the stretch
 * visible in the main chart inverted. One FullDrawCTG serves both sections: Draw sets its nShowPtr
 * for each in turn. Init has to run before SetDevice and Resize, which use the widgets it stores.
 * Resize only raises bFullCTGRedraw and TaskRun later does the drawing; a click goes the other way
 * and moves the main chart.
 */
#include "Viewer/panes/clsFullCTG.h"

#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsCTGPic.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

// Seconds across a section.
constexpr int32_t kSectionSeconds = 7200;

}  // namespace

namespace fullctg {

// Sections are half open, a to b - 1. With 1000 dots a section, p = 900 and L = 200 mark dot 900
// to the right edge in the first and the left edge to dot 1100 in the second.
SectionMark MarkOf(const clsDrawCTG& draw, int32_t a, int32_t nSectLen, int32_t p, int32_t L, double fWidth) {
    SectionMark m;
    const int32_t b = a + nSectLen;
    m.nLeft = 0;
    m.nRight = vb::CLng(fWidth);
    if (a <= p && p < b) {
        m.nLeft = draw.DotToPixel(p - a);
        m.bMarked = true;
    }
    if (a <= p + L && p + L < b) {
        m.nRight = draw.DotToPixel(p + L - a);
        m.bMarked = true;
    }
    return m;
}

// The end is limited before the start: d = 950, L = 200 and nCount = 1000 centre to 850 and come
// back to 800. A recording shorter than L goes negative and ends at 0.
int32_t ClickShowPtr(int32_t d, int32_t L, int32_t nCount, bool bCentre) {
    if (bCentre) d = vb::CLng(d - L / 2.0);
    if (d + L >= nCount) d = nCount - L;
    return std::max(0, d);
}

}  // namespace fullctg

clsFullCTG::clsFullCTG() : nFullCTGSectLen(2 * conCTGDotPerHour), nFullCTGTime(mdlFunLib::TickCount()) {}

void clsFullCTG::Init(QWidget* picFullCTG, PanePicture* sect0, PanePicture* sect1, QScrollBar* vsbFullCTG,
                      clsCTGPic* ctgPic) {
    m_picFullCTG = picFullCTG;
    m_sect = {sect0, sect1};
    m_vsb = vsbFullCTG;
    m_ctgPic = ctgPic;
    nFullCTGSectLen = 2 * conCTGDotPerHour;
    m_vsb->setSingleStep(1);
    m_vsb->setPageStep(3);
    // Two sections show at once, so with 24 in all the last position is 22.
    const int32_t nMax =
        nFullCTGSectLen > 0 ? vb::CLng(static_cast<double>(conMaxCTGDot) / nFullCTGSectLen - 2) : 0;
    m_vsb->setRange(0, std::max(0, nMax));
    nFullCTGTime = mdlFunLib::TickCount();
    bFullCTGRedraw = false;
}

void clsFullCTG::SetDevice(clsDevice* NewDevice) {
    m_device = NewDevice;
    FullDrawCTG.SetCTG(m_device->CTG, m_device->EventList, m_device->ExamInfo);
    QPainter p(&m_sect[0]->Image());
    FullDrawCTG.DrawFullCTGInit(ChartPicture(p), kSectionSeconds);
}

void clsFullCTG::Resize() {
    const int32_t w = vb::CLng(static_cast<double>(m_picFullCTG->width() - m_vsb->width()));
    const int32_t h = m_picFullCTG->height();
    m_sect[0]->setGeometry(0, 0, w, h / 2);
    m_sect[1]->setGeometry(0, h / 2, w, h / 2);
    m_vsb->setGeometry(w, 0, m_vsb->width(), h);
    {
        // The first section's picture sets the scale for both, as they get the same size.
        QPainter p(&m_sect[0]->Image());
        FullDrawCTG.DrawFullCTGInit(ChartPicture(p), kSectionSeconds);
    }
    bFullCTGRedraw = true;
}

void clsFullCTG::Draw() {
    const int32_t v = m_vsb->value();
    const int32_t p = m_ctgPic ? m_ctgPic->ShowPtr() : 0;
    const int32_t L = m_ctgPic ? m_ctgPic->ShowLen() : 0;
    for (int i = 0; i < 2; ++i) {
        PanePicture* sect = m_sect[static_cast<size_t>(i)];
        QPainter painter(&sect->Image());
        const ChartPicture pic(painter);
        const int32_t a = (v + i) * nFullCTGSectLen;
        FullDrawCTG.nShowPtr = a;
        FullDrawCTG.DrawFullCTG(pic);
        const fullctg::SectionMark m =
            fullctg::MarkOf(FullDrawCTG, a, nFullCTGSectLen, p, L, pic.ScaleWidth());
        if (m.bMarked) {
            // White combined by exclusive or inverts the colours beneath, so the trace stays
            // readable; this has to follow the drawing.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(QPoint(m.nLeft, 0), QPoint(m.nRight, vb::CLng(pic.ScaleHeight()))),
                             Qt::white);
        }
        sect->update();
    }
}

void clsFullCTG::MouseDown(int nIndex, Qt::MouseButton button, double x) {
    if (button != Qt::LeftButton || !m_device || !m_ctgPic) return;
    const int32_t d = FullDrawCTG.PixelToDot(vb::CLng(x)) + (m_vsb->value() + nIndex) * nFullCTGSectLen;
    m_ctgPic->SetShowPtr(fullctg::ClickShowPtr(d, m_ctgPic->ShowLen(), m_device->CTG.Count(),
                                               gCTGAttr && gCTGAttr->nSelectPos != 0));
}

void clsFullCTG::TaskRun(int32_t nNow) {
    // While the pane is hidden the flag stays set, so the redraw follows once it is shown;
    // otherwise the flag is looked at no more than every 500 ms.
    if (!m_picFullCTG || !m_picFullCTG->isVisible() || mdlFunLib::TickDiff(nNow, nFullCTGTime) < 500) return;
    nFullCTGTime = nNow;
    if (bFullCTGRedraw) {
        bFullCTGRedraw = false;
        Draw();
    }
}
