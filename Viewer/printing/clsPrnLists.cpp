/*
 * Prints lists of records as ruled tables with rows of fixed height, fetching the data through
 * virtual calls that two small classes answer from the store they point to. A setter binds the
 * store and the exam details first; InitPageList then turns paper size and print settings into
 * rows per page, record step, first record and page count. PrintMain relies on those stored
 * numbers and on gPrnRpt->CurrentPage, so the paging has to be worked out again when paper,
 * settings or data change.
 */
#include "Viewer/printing/clsPrnLists.h"

#include <algorithm>
#include <numeric>

#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/PrintTarget.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/ListTexts.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"

namespace {

// PrintMain puts 36 of these 41 mm above the table (26 + kBlock); the other 5 stay free below it
// for the foot, which starts 2 mm under the table.
constexpr float kHead = 41;   // title, exam block and the gaps above the table
constexpr float kBlock = 10;  // the exam block's room in kHead
constexpr float kRow = 6;     // every row, the header row too
constexpr int32_t kBand = prn::RGB(232, 232, 232);

}  // namespace

void PrnListDocument::InitPaper() {
    gPrnRpt->nDirection = 1;
}

void PrnListDocument::InitPageList(QStringList& cbo) {
    InitPaper();
    gPrnRpt->SetupPaper();
    const int32_t nCount = Count();
    const bool bFit = gPrnAttr->nFitTrendForOnePage != 0;
    const bool bAll = gPrnAttr->nContents == 1;
    // An exam block of more lines than its 10 mm moves the table down and takes its rows.
    m_fBlockOverrun = m_exam != nullptr
                          ? mdlApp::MatInfoOverrun(static_cast<float>(gPrnRpt->nPrintWidth), kBlock, *m_exam)
                          : 0;
    // Rounds down to whole rows after taking off one header row: 277 mm without overrun gives (277
    // - 41 - 6) / 6 = 38. At least 1, as the divisions below need it.
    m_nRows = std::max<int32_t>(
        1, static_cast<int32_t>((static_cast<float>(gPrnRpt->nPrintHeight) - kHead - m_fBlockOverrun - kRow) /
                                kRow));
    // Fitting 100 records into 38 rows takes step 3, so a page spans 114 records.
    m_nStep = bFit ? std::max(1, mdlFunLib::CeilEx(static_cast<double>(nCount) / m_nRows)) : 1;
    const int32_t nPerPage = m_nRows * m_nStep;
    m_nFirst = bAll || bFit ? 0 : std::max(0, nSelectStart);
    // Near the end of the list the single page moves back to stay full: 50 records, 38 per page
    // and a start at 30 give 12.
    if (gPrnAttr->nContents == 0 && nCount - m_nFirst < nPerPage) m_nFirst = std::max(0, nCount - nPerPage);
    const int32_t nCovered = gPrnAttr->nContents == 0 ? nPerPage : nCount;
    // Rounds up, so 100 records at 38 per page make 3 pages; an empty list still gets one.
    gPrnRpt->TotalPages = std::max(1, nCovered / nPerPage + (nCovered % nPerPage != 0 ? 1 : 0));
    for (int32_t i = 1; i <= gPrnRpt->TotalPages; ++i) cbo << QString::number(i);
}

void PrnListDocument::PrintMain(const QString&) {
    const auto left = static_cast<float>(gPrnRpt->nPrintLeft);
    const auto top = static_cast<float>(gPrnRpt->nPrintTop);
    const auto width = static_cast<float>(gPrnRpt->nPrintWidth);
    const float fTable = static_cast<float>(m_nRows) * kRow + kRow;
    // The table starts below the exam block's last line.
    float fBlock = kBlock + m_fBlockOverrun;
    if (m_exam != nullptr) {
        mdlApp::PrnTitle(*m_exam, Title(), top + 20);
        // The block's result can only push the table further down, never above the room already
        // reserved.
        fBlock = std::max(fBlock, mdlApp::PrnMatInfo({left, top + 26, width, kBlock}, *m_exam));
    }
    const float fTableTop = top + 26 + fBlock;
    PrintTable({left, fTableTop, width, fTable}, m_nFirst + (gPrnRpt->CurrentPage - 1) * m_nRows * m_nStep);
    mdlApp::PrnPageFoot(fTableTop + fTable + 2);
}

void PrnListDocument::PrintTable(const PrnRect& box, int32_t nFirst) {
    const int32_t nCount = Count();
    if (nCount <= 0) return;
    // The last page may be short: from record 76 of 100 at step 1, 24 rows remain.
    const int32_t n = std::min(m_nRows, mdlFunLib::CeilEx(static_cast<double>(nCount - nFirst) / m_nStep));
    if (n < 1) return;
    mdlApp::SetBodyFont(true);

    const std::vector<int> weights = ColumnWeights();
    // Weights 2, 1, 1, 2, 1, 2 add up to 9, so a 180 mm box has 20 mm per unit and its first
    // column is 40 mm wide.
    const float unit = box.width / static_cast<float>(std::accumulate(weights.begin(), weights.end(), 0));
    std::vector<float> edges{box.left};
    for (int w : weights) edges.push_back(edges.back() + unit * static_cast<float>(w));
    auto cellCentre = [&](size_t k) { return (edges[k] + edges[k + 1]) / 2; };

    const float right = box.left + box.width;
    gPrnRpt->PrintLine(box.left, box.top, right, box.top + kRow, 0, 1, 0, true);
    const QStringList headers = Headers();
    for (size_t k = 0; k < weights.size(); ++k)
        gPrnRpt->PrintText(headers.value(static_cast<qsizetype>(k)), cellCentre(k), box.top + 1, 2, 0);

    for (int32_t i = 0; i < n; ++i) {
        const float yr = box.top + kRow + kRow * static_cast<float>(i);
        // The band goes down before the row's text and the column rules, which would otherwise be
        // covered.
        if (i % 2 == 0) gPrnRpt->PrintLine(box.left, yr, right, yr + kRow, kBand, 1, 0, true, true);
        const QStringList cells = Cells(nFirst + i * m_nStep);
        for (size_t k = 0; k < weights.size(); ++k)
            gPrnRpt->PrintText(cells.value(static_cast<qsizetype>(k)), cellCentre(k), yr + 1, 2, 0);
    }

    // Inner edges only, as the frame draws the outer two; the rules run the full box height even
    // on a short page.
    for (size_t k = 1; k + 1 < edges.size(); ++k)
        gPrnRpt->PrintLine(edges[k], box.top, edges[k], box.top + box.height, 0, 1);
    gPrnRpt->PrintLine(box.left, box.top, right, box.top + box.height, 0, 1, 0, true);
}

// --- the trend list ---

void clsPrnMVSList::SetMVSList(const clsMVSTrend& NewMVSList, const clsExamInfo& NewExamInfo) {
    // Only addresses are kept, so both objects must outlive their use here.
    m_list = &NewMVSList;
    m_exam = &NewExamInfo;
}

int32_t clsPrnMVSList::Count() const {
    return m_list != nullptr ? m_list->Count() : 0;
}

QString clsPrnMVSList::Title() const {
    return LangStr(242);
}

QStringList clsPrnMVSList::Headers() const {
    return listtext::MVSHeaders();
}

QStringList clsPrnMVSList::Cells(int32_t nRecord) const {
    return m_list != nullptr ? listtext::MVSRow(*m_list, nRecord) : QStringList();
}

// --- the NIBP list ---

void clsPrnNIBPList::SetNIBPList(const clsNIBPList& NewNIBPList, const clsExamInfo& NewExamInfo) {
    m_list = &NewNIBPList;
    m_exam = &NewExamInfo;
}

int32_t clsPrnNIBPList::Count() const {
    // With no list bound the count is 0, which gives one page without a table.
    return m_list != nullptr ? m_list->Count() : 0;
}

QString clsPrnNIBPList::Title() const {
    return LangStr(243);
}

QStringList clsPrnNIBPList::Headers() const {
    return listtext::NIBPHeaders();
}

QStringList clsPrnNIBPList::Cells(int32_t nRecord) const {
    return m_list != nullptr ? listtext::NIBPRow(*m_list, nRecord) : QStringList();
}
