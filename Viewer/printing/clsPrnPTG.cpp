/*
 * Prints a partogram on a single page, stacking title, exam block, chart, record table and page
 * foot from the top down, each placed by the height of what stands above it. SetPTGList hands over
 * the data, InitPageList then fixes the paper, the table height and the exam block's overrun, and
 * PrintMain draws from these stored values, so both come before it. The chart and the table draw
 * in millimetres through the shared gPrnRpt, where the font set last applies to the texts that
 * follow.
 */
#include "Viewer/printing/clsPrnPTG.h"

#include <algorithm>

#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/PrintTarget.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsPTG.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"

namespace {

constexpr float kChartHeight = 80;
constexpr float kBlock = 10;  // the exam block's room between the title and the chart
constexpr float kRow = 6;
constexpr int32_t kBlack = 0;
constexpr int32_t kGrid = prn::RGB(192, 192, 192);
constexpr int32_t kRed = prn::RGB(255, 0, 0);
constexpr int32_t kBlue = prn::RGB(0, 0, 255);
constexpr int32_t kBand = prn::RGB(232, 232, 232);

// Changes the current font of gPrnRpt, so it has to run before the PrintText calls it is meant
// for.
void Font(int32_t nColor, bool bTransparent, bool bBold = false, int32_t nSize = 9) {
    clsPrnFont f;
    f.Init(nColor, conFontName, nSize, bBold, false, false, false, bTransparent);
    gPrnRpt->SetPrnFont(f);
}

void Box(float x0, float y0, float x1, float y1) {
    gPrnRpt->PrintLine(x0, y0, x1, y1, kBlack, 1, 0, true);
}

// A single-precision number as its shortest text (3.05, not 3.0499999523).
QString Number(float v) {
    return vb::GeneralNumber(QString::number(v, 'g', 7).toDouble());
}

}  // namespace

// Keeps only the addresses: both objects must outlive the printing.
void clsPrnPTG::SetPTGList(const cltPTG& NewPTGList, const clsExamInfo& NewExamInfo) {
    PTGList = &NewPTGList;
    ExamInfo = &NewExamInfo;
}

void clsPrnPTG::InitPaper() {
    gPrnRpt->nDirection = 1;
}

void clsPrnPTG::InitPageList(QStringList& cbo) {
    InitPaper();
    // Has to follow InitPaper, whose nDirection it reads, and precede the overrun below, which
    // needs the new nPrintWidth.
    gPrnRpt->SetupPaper();
    nMaxRows = conMaxPartogramCount;
    // One row more than the records, for the header: 20 records give 21 x 6 = 126 mm.
    fTableHeight = static_cast<float>(nMaxRows + 1) * kRow;
    // An exam block of more lines than its 10 mm moves the chart and the table down.
    m_fBlockOverrun = ExamInfo != nullptr ? mdlApp::MatInfoOverrun(static_cast<float>(gPrnRpt->nPrintWidth),
                                                                   kBlock, *ExamInfo)
                                          : 0;
    gPrnRpt->TotalPages = 1;
    cbo << QStringLiteral("1");
}

float clsPrnPTG::ContentTop(float fTop, float fHeight) const {
    // The 101 mm hold the title row (6), the block (10), the chart (80), the gap above the foot
    // (2) and 3 more for the foot. A print area 287 mm high with a 126 mm table and no overrun
    // leaves 60 mm free.
    return mdlApp::TitleRow(fTop, fHeight - 101 - m_fBlockOverrun - fTableHeight,
                            QStringLiteral("clsPrnPTG.PrintMain"), true);
}

void clsPrnPTG::PrintMain(const QString&) {
    const auto L = static_cast<float>(gPrnRpt->nPrintLeft);
    const auto W = static_cast<float>(gPrnRpt->nPrintWidth);
    const float Y0 =
        ContentTop(static_cast<float>(gPrnRpt->nPrintTop), static_cast<float>(gPrnRpt->nPrintHeight));
    // The chart starts below the exam block's last line.
    float fBlock = kBlock + m_fBlockOverrun;
    if (ExamInfo != nullptr) {
        mdlApp::PrnTitle(*ExamInfo, LangStr(248), Y0);
        // The larger of the reserved and the returned height counts, so a short block never pulls
        // the chart up.
        fBlock = std::max(fBlock, mdlApp::PrnMatInfo({L, Y0 + 6, W, kBlock}, *ExamInfo));
    }
    const float fChartTop = Y0 + 6 + fBlock;
    PrintChart({L, fChartTop, W, kChartHeight});
    PrintTable({L, fChartTop + kChartHeight, W, fTableHeight});
    mdlApp::PrnPageFoot(fChartTop + kChartHeight + fTableHeight + 2);
}

void clsPrnPTG::PrintChart(const PrnRect& box) {
    using partogram::kHours;
    using partogram::kRows;
    // The margins hold the scales and the legend. A box of 190 x 80 mm leaves a grid of 150 x 50
    // mm: with 24 hours and 10 rows, 6.25 mm per hour and 5 mm per row.
    const float GX = box.left + 20, GY = box.top + 15, GW = box.width - 40, GH = box.height - 30;
    m_grid.rect = QRectF(GX, GY, GW, GH);
    // Item counts from 1. The first record's time is the chart's hour 0, and the curves below
    // convert their times through this grid, so it must be filled before them.
    m_grid.tFirst = PTGList != nullptr && PTGList->Count() > 0 ? PTGList->Item(1)->tTime : vb::kNullDate;
    fUnitY = GH / kRows;
    fUnitX = GW / kHours;

    for (int k = 0; k <= kRows; ++k) {
        const float y = GY + static_cast<float>(k) * fUnitY;
        gPrnRpt->PrintLine(GX, y, GX + GW, y, kGrid, 1);
    }
    for (int k = 0; k <= kHours; ++k) {
        const float x = GX + static_cast<float>(k) * fUnitX;
        gPrnRpt->PrintLine(x, GY, x, GY + GH, kGrid, 1);
    }

    Font(kBlack, false);
    for (int k = 0; k < kHours; k += 2)
        gPrnRpt->PrintText(QString::number(k) + QStringLiteral(":00"), GX + static_cast<float>(k) * fUnitX,
                           GY + GH + 1, 0, 0);
    for (int j = 0; j < kRows; ++j) {
        const float y = GY + static_cast<float>(j) * fUnitY;
        gPrnRpt->PrintText(QString::number(kRows - j), GX - 2, y, 1, 1);
        // Both scales share the grid lines: the top line reads kRows on the left and 5 on the
        // right, and each line below is one less on both. The bottom line gets no label.
        gPrnRpt->PrintText(QString::number(5 - j), GX + GW + 2, y, 0, 1);
    }

    const float yLegend = (box.top + GY) / 2;
    Font(kRed, false);
    gPrnRpt->PrintText(LangStr(491) + QStringLiteral(" : O"), GX, yLegend, 0, 1);
    Font(kBlue, false);
    gPrnRpt->PrintText(LangStr(492) + QStringLiteral(" : X"), GX + GW, yLegend, 1, 1);
    Font(kBlack, false);
    // The printed scale against real size: 5 mm for 1 cm of dilatation is 0.5, shown as 50%.
    gPrnRpt->PrintText(LangStr(234) + u'=' + vb::FormatNumber(fUnitY / 10, QStringLiteral("0%")), GX + GW / 2,
                       box.top + box.height - 5, 2, 1);

    if (PTGList != nullptr && PTGList->Count() > 0) {
        auto curve = [&](int32_t nColor, const QString& sMark, auto toY) {
            Font(nColor, true);
            float px = 0, py = 0;
            int i = 0;
            for (const clsPTG* r : *PTGList) {
                // The first record sits on the left edge without a conversion; there is also no
                // line to draw to it yet.
                const auto x = static_cast<float>(i == 0 ? GX : m_grid.TimeToX(r->tTime));
                const auto y = static_cast<float>(toY(*r));
                if (i > 0) gPrnRpt->PrintLine(px, py, x, y, nColor, 1);
                gPrnRpt->PrintText(sMark, x, y, 2, 1);
                px = x;
                py = y;
                ++i;
            }
        };
        curve(kRed, QStringLiteral("O"),
              [&](const clsPTG& r) { return m_grid.DilatationToY(r.fDilatation); });
        curve(kBlue, QStringLiteral("X"), [&](const clsPTG& r) { return m_grid.StationToY(r.fStation); });
        if (const auto lines = partogram::AlertActionLines(*PTGList, m_grid)) {
            for (const QLineF& l : {lines->alert, lines->action})
                gPrnRpt->PrintLine(static_cast<float>(l.x1()), static_cast<float>(l.y1()),
                                   static_cast<float>(l.x2()), static_cast<float>(l.y2()), kBlack, 1);
        }
    }
    Box(box.left, box.top, box.left + box.width, box.top + box.height);
}

void clsPrnPTG::PrintTable(const PrnRect& box) {
    const int32_t nRecords = PTGList != nullptr ? static_cast<int32_t>(PTGList->Count()) : 0;
    const int32_t R = std::min(nMaxRows, nRecords);
    // Without records not even the header or the frame is printed, though PrintMain still keeps
    // the table's height free above the foot.
    if (R < 1) return;
    Font(kBlack, true);
    const float c = box.width / 10;
    // Column widths in tenths of the table; they must add up to 10 for the last column to end at
    // the right edge. At 190 mm a unit is 19 mm, so the first column is 38 mm wide.
    static constexpr int kWidths[] = {2, 1, 1, 1, 1, 1, 2, 1};
    float x[9] = {box.left};
    for (int k = 0; k < 8; ++k) x[k + 1] = x[k] + c * static_cast<float>(kWidths[k]);
    const float right = box.left + box.width;

    Box(box.left, box.top, right, box.top + kRow);
    const QString headers[] = {LangStr(490), LangStr(491), LangStr(492), LangStr(493),
                               LangStr(494), LangStr(495), LangStr(496), LangStr(497)};
    for (int k = 0; k < 8; ++k) gPrnRpt->PrintText(headers[k], (x[k] + x[k + 1]) / 2, box.top + 1, 2, 0);

    for (int32_t j = 1; j <= R; ++j) {
        const clsPTG* r = PTGList->Item(j);
        const float yr = box.top + kRow * static_cast<float>(j);
        // Odd rows get a filled band. It goes down before the row's texts, and the column lines
        // and the frame follow after the loop, as the fill would cover them.
        if (j % 2 == 1) gPrnRpt->PrintLine(box.left, yr, right, yr + kRow, kBand, 1, 0, true, true);
        if (r == nullptr) continue;
        const QString cells[] = {r->ShowTime(),
                                 Number(r->fDilatation),
                                 Number(r->fStation),
                                 r->sBP,
                                 QString::number(r->nFHR),
                                 r->sContraction,
                                 r->sRemarks,
                                 r->sDoctor};
        for (int k = 0; k < 8; ++k) gPrnRpt->PrintText(cells[k], x[k] + 2, yr + 1, 0, 0);
    }
    for (int k = 1; k <= 7; ++k) gPrnRpt->PrintLine(x[k], box.top, x[k], box.top + box.height, kBlack, 1);
    // The frame spans the full table height, so unused rows stay as blank space inside it.
    Box(box.left, box.top, right, box.top + box.height);
}
