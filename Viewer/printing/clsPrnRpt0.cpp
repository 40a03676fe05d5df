#include "Viewer/printing/clsPrnRpt0.h"

#include <algorithm>

#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/mdlDefine.h"

namespace {

// Title line, gap and the exam block's reserved 10 mm above the chart, the gap under it and the
// footer: what a page takes besides the chart and the diagnosis box.
constexpr float kHead = 23;
constexpr float kBlock = 10;
constexpr float kBox = 20;

}  // namespace

void clsPrnRpt0::SetCTG(const clsCTG& NewCTG, const clsExamInfo& NewExamInfo) {
    m_ctg = &NewCTG;
    m_exam = &NewExamInfo;
}

void clsPrnRpt0::InitPaper() {
    gPrnRpt->nDirection = gPrnAttr->nCTGDirection == 0 ? 1 : 2;
}

int32_t clsPrnRpt0::PageCount(int32_t nLen, int32_t nPerPage, int32_t dpm) {
    if (nLen <= 0 || nPerPage <= 0) return 1;
    int32_t n = nLen / nPerPage;
    if (nLen % nPerPage > dpm) ++n;
    return std::max(n, 1);
}

void clsPrnRpt0::InitPageList(QStringList& cbo) {
    InitPaper();
    gPrnRpt->SetupPaper();
    m_fBoxHeight = gPrnAttr->nPrnDiagnose != 0 ? kBox : 0;
    m_fHeadHeight = kHead + m_fBoxHeight;
    gPrnCTG->Init(m_fHeadHeight);
    // An exam block of more lines than its 10 mm pushes the chart down: the sections a page holds
    // are worked out again with the taller head.
    m_fBlockOverrun = m_exam != nullptr ? mdlApp::MatInfoOverrun(
                                              static_cast<float>(gPrnCTG->nCTGWidthPerSect), kBlock, *m_exam)
                                        : 0;
    if (m_fBlockOverrun > 0) {
        m_fHeadHeight += m_fBlockOverrun;
        gPrnCTG->Init(m_fHeadHeight);
    }
    if (gPrnAttr->nContents != 0) {
        m_nFirst = 0;
        m_nLen = m_ctg != nullptr ? m_ctg->Count() : 0;
    } else {
        m_nFirst = std::max(nSelectStart, 0);
        m_nLen = std::max(nSelectLen, 0);
    }
    // The span's end is exclusive: its last dot is printed.
    gPrnCTG->nEndPtr = m_nFirst + m_nLen;
    gPrnRpt->TotalPages = PageCount(m_nLen, gPrnCTG->nCTGCountPerPage, conCTGDotPerMinute);
    for (int32_t p = 1; p <= gPrnRpt->TotalPages; ++p) cbo << QString::number(p);
}

bool clsPrnRpt0::BoxOnPage(int32_t p) const {
    switch (gPrnAttr->nPrnDiagnose) {
        case 1:
            return p == 1;
        case 2:
            return p == gPrnRpt->TotalPages;
        case 3:
            return true;
        default:
            return false;
    }
}

void clsPrnRpt0::PrintMain(const QString&) {
    const auto left = static_cast<float>(gPrnRpt->nPrintLeft);
    const auto width = static_cast<float>(gPrnRpt->nPrintWidth);
    const auto s = static_cast<float>(gPrnCTG->nCTGWidthPerSect);
    const float T = gPrnCTG->fTotalCTGHeight;
    const float Y = mdlApp::TitleRow(static_cast<float>(gPrnRpt->nPrintTop),
                                     static_cast<float>(gPrnRpt->nPrintHeight) - m_fHeadHeight - T,
                                     QStringLiteral("clsPrnRpt0.PrintMain"));
    const float x0 = left + (width - s) / 2;
    const int32_t p = gPrnRpt->CurrentPage;
    // The chart starts below the exam block's last line.
    float fBlock = kBlock + m_fBlockOverrun;
    if (m_exam != nullptr) {
        mdlApp::PrnTitle(*m_exam, LangStr(241), Y);
        fBlock = std::max(fBlock, mdlApp::PrnMatInfo({x0, Y + 6, s, kBlock}, *m_exam));
    }
    gPrnCTG->nShowPtr = m_nFirst + (std::max(p, 1) - 1) * gPrnCTG->nCTGCountPerPage;
    const float fChartTop = Y + 6 + fBlock;
    gPrnCTG->PrintMain(x0, fChartTop);
    float t = fChartTop + T + 2;
    if (m_fBoxHeight > 0 && BoxOnPage(p)) {
        if (m_exam != nullptr) mdlApp::PrnDiagnoses({x0, t, s, kBox}, *m_exam);
        t += kBox;
    }
    mdlApp::PrnPageFoot(t);
}
